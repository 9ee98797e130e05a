// The way to the keyboard as the program builds it: the product's models known to the HID manager
// and the link, and plug events reaching the link only between StartDeviceEvents and
// StopDeviceEvents.

#include "app/device/access/KeyboardAccess.h"

#include <gtest/gtest.h>

namespace kw {
namespace {

class KeyboardAccessTest : public ::testing::Test {
protected:
    KeyboardAccessTest() { catalog.LoadProductDescription(); }

    std::optional<ModeEntry> ModeOf(int deviceType) const {
        for (const ModeEntry& mode : catalog.Modes()) {
            if (mode.device_type == deviceType && mode.mode == 0) {
                return mode;
            }
        }
        return std::nullopt;
    }

    DeviceCatalogView view;
    DeviceCatalog catalog{std::filesystem::path(KW_SOURCE_DIR) / "product", view};
    WorkerWindow window;
};

TEST_F(KeyboardAccessTest, PlugEventsReachTheLinkOnlyWhileStarted) {
    KeyboardAccessOptions options;
    options.simulated = ModeOf(101);
    ASSERT_TRUE(options.simulated);
    KeyboardAccess access(catalog, options, window);
    EXPECT_EQ(access.Link().Modes().size(), catalog.Modes().size());

    access.PlugInSimulated();
    EXPECT_EQ(access.Link().PendingJobs(), 0u) << "nothing is heard before the events start";

    ASSERT_TRUE(access.StartDeviceEvents());
    EXPECT_TRUE(access.StartDeviceEvents()) << "starting twice is harmless";
    auto drain = [&] {
        while (access.Link().PendingJobs() > 0) {
            access.Link().RunPass();
        }
    };
    auto second = access.Simulator()->PlugIn(*ModeOf(201));
    EXPECT_EQ(access.Link().PendingJobs(), 1u) << "an arrival posts job 2";
    drain();
    EXPECT_EQ(access.Link().DeviceType(), 201) << "the current model is connected and stays";
    access.Simulator()->Unplug(second);
    EXPECT_EQ(access.Link().PendingJobs(), 1u) << "a removal posts job 3";
    // The worker's rescan finds the family-A keyboard alone, which becomes current.
    drain();
    EXPECT_EQ(access.Link().DeviceType(), 101);

    access.StopDeviceEvents();
    access.Simulator()->PlugIn(*ModeOf(201));
    EXPECT_EQ(access.Link().PendingJobs(), 0u) << "nothing is heard once stopped";
}

} // namespace
} // namespace kw
