// What the wake-up from a suspend posts, heard from an in-memory sleep source.

#include "app/device/power/SleepWatcher.h"
#include "app/device/link/DeviceLink.h"

#include <gtest/gtest.h>

#include <vector>

namespace kw::test {
namespace {

class MemorySleepSource : public SleepSource {
public:
    // Keeps the handler even when available is false and returns available as the result. Send
    // reaches the handler only while one is stored.
    bool Watch(Handler handler) override {
        handler_ = std::move(handler);
        return available;
    }
    void Send(bool sleeping) {
        if (handler_) {
            handler_(sleeping);
        }
    }
    bool Watched() const { return static_cast<bool>(handler_); }

    bool available = true;

private:
    Handler handler_;
};

TEST(SleepWatcher, WakingUpRescansThenSendsTheLighting) {
    MemorySleepSource source;
    std::vector<int> posted;
    SleepWatcher watcher(source, [&](int code) { posted.push_back(code); });
    ASSERT_TRUE(watcher.Start());

    source.Send(true);
    EXPECT_TRUE(posted.empty()); // going to sleep changes nothing
    source.Send(false);
    EXPECT_EQ(posted, (std::vector<int>{kJobDeviceArrival, kJobDownloadLighting}));
    source.Send(false);
    // A second wake-up posts the same two codes again, taking the count from 2 to 4.
    EXPECT_EQ(posted.size(), 4u); // every wake-up

    watcher.Stop();
    EXPECT_FALSE(source.Watched());
    // With the handler gone, Send does nothing, so a wake-up after Stop posts nothing and the
    // count stays 4.
    source.Send(false);
    EXPECT_EQ(posted.size(), 4u);
}

TEST(SleepWatcher, ReportsASourceThatCannotBeHeard) {
    MemorySleepSource source;
    source.available = false;
    SleepWatcher watcher(source, [](int) {});
    // Start passes on the false that Watch returned.
    EXPECT_FALSE(watcher.Start());
}

} // namespace
} // namespace kw::test
