// The key handler's macro queue on the device link: the worker pass plays what a macro key queued.

#include "app/keys/LinkMacroQueue.h"
#include "tests/device/link/LinkRig.h"

#include <gtest/gtest.h>

namespace kw::test {
namespace {

TEST(LinkMacroQueue, AQueuedMacroStaysQueuedWhileThePassPlaysIt) {
    LinkRig rig;
    rig.Connect(Cable201());
    LinkMacroQueue queue(rig.link);
    std::vector<int> played;
    bool emptyWhilePlaying = true;
    rig.link.SetMacroPlayer([&](int macroId) {
        played.push_back(macroId);
        emptyWhilePlaying = queue.Empty();
    });
    EXPECT_TRUE(queue.Empty());
    queue.Post(7);
    EXPECT_FALSE(queue.Empty());
    EXPECT_EQ(rig.link.PendingMacros(), 1u);
    rig.link.RunPass();
    EXPECT_EQ(played, std::vector<int>{7});
    EXPECT_FALSE(emptyWhilePlaying) << "a macro key pressed meanwhile must not queue another";
    EXPECT_TRUE(queue.Empty());
}

} // namespace
} // namespace kw::test
