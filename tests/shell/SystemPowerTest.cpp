// The battery control of the main window fed by a fake UPower on a private system-like bus, and the
// wake-up from a fake logind reaching the link's job queue, as the program wires them.

#include "app/shell/system/SystemPower.h"
#include "app/shell/Language.h"
#include "tests/device/link/LinkRig.h"
#include "tests/device/power/PrivateBus.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/controls/BatteryCtrl.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

namespace kw {
namespace {

using namespace std::chrono_literals;

// Fixture that opens the main window offscreen in English on top of a private bus, skipping when
// dbus-daemon is absent; each test starts its own fake service on `daemon.Address()` and its own
// SystemPower against that window.
class SystemPowerTest : public vellum::test::OffscreenUi {
protected:
    void SetUp() override {
        OffscreenUi::SetUp();
        if (!test::PrivateBus::Installed()) {
            GTEST_SKIP() << "dbus-daemon is not installed";
        }
        ASSERT_FALSE(daemon.Address().empty()) << "the private bus did not start";
        SetLanguageId(kLanguageEnglish);
        ASSERT_TRUE(window.Open());
        window.ShowWindow(vellum::SW_SHOWNORMAL);
        Settle();
    }
    void TearDown() override {
        window.DestroyWindow();
        OffscreenUi::TearDown();
    }
    // Runs the window's work until `done` holds; false after five seconds.
    bool SettleUntil(const std::function<bool()>& done) {
        // Example: a condition that first holds after 120 ms returns true on the first check past
        // it; one still false after 5 s returns false.
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        for (;;) {
            // The window's work runs before every check, so a condition that holds after a single
            // pass returns at once without sleeping.
            Settle();
            if (done()) {
                return true;
            }
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            std::this_thread::sleep_for(5ms);
        }
    }
    // The control must also be visible, so a hidden control with the right level does not pass;
    // any charging value other than 1 counts as not charging.
    bool BatteryShows(int level, bool charging) {
        const vellum::BatteryCtrl& battery = *window.Battery();
        return battery.IsVisible() && battery.GetLevel() == level && (battery.GetCharging() == 1) == charging;
    }

    // Members are built in declaration order, so `actions` exists before `window`, which takes it
    // by reference.
    test::PrivateBus daemon;
    MainWindowActions actions;
    KeyboardDlg window{actions};
};

// One keyboard battery as the fake UPower publishes it; later calls name the device by its `path`,
// so `ReceiverBattery(0).path` stands for the same device whatever the level.
PowerDevice ReceiverBattery(double percentage) {
    PowerDevice device;
    device.path = "/org/freedesktop/UPower/devices/keyboard_hid_0003_1209_0002";
    device.type = PowerDevice::kTypeKeyboard;
    device.nativePath = "hid-0003:1209:0002.0003-battery";
    device.percentage = percentage;
    device.state = 2;
    return device;
}

TEST_F(SystemPowerTest, TheFakeUPowersLevelAppearsInTheBatteryControl) {
    test::FakeUPower upower(daemon.Address());
    ASSERT_TRUE(upower.Started());
    // The battery is on the bus before SystemPower starts, so the first level must come from what
    // is already published.
    upower.Add(ReceiverBattery(37));
    test::LinkRig rig({test::Receiver201(), test::Cable201()});
    auto receiver = rig.Connect(test::Receiver201());

    SystemPower power(window, rig.link, rig.manager);
    ASSERT_TRUE(power.Start(daemon.Address()));
    // The battery control appears only after the connection is reported; which link kind was
    // reported decides whether it shows.
    power.ConnectionShown(ConnectionState::Connected, rig.link.ConnectionKind());
    EXPECT_TRUE(SettleUntil([&] { return BatteryShows(37, false); }));

    // Only the path of `ReceiverBattery(0)` is used; the level and state come from this call's
    // arguments.
    upower.SetLevel(ReceiverBattery(0).path, 90, PowerDevice::kStateCharging);
    EXPECT_TRUE(SettleUntil([&] { return BatteryShows(90, true); }));

    // On the cable the control is hidden.
    rig.hid->Unplug(receiver);
    rig.Connect(test::Cable201());
    power.ConnectionShown(ConnectionState::Connected, rig.link.ConnectionKind());
    EXPECT_TRUE(SettleUntil([&] { return !window.Battery()->IsVisible(); }));
}

TEST_F(SystemPowerTest, WakingUpPostsTheRescanAndTheLighting) {
    test::FakeLogind logind(daemon.Address());
    ASSERT_TRUE(logind.Started());
    test::LinkRig rig({test::Receiver201()});
    rig.Connect(test::Receiver201());

    SystemPower power(window, rig.link, rig.manager);
    ASSERT_TRUE(power.Start(daemon.Address()));
    // Passing false announces a wake-up; the jobs reach the link asynchronously, hence the polling
    // below.
    logind.PrepareForSleep(false);
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (rig.link.PendingJobs() < 2 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(5ms);
    }
    // Exactly two: the rescan and the lighting, with no duplicate post.
    EXPECT_EQ(rig.link.PendingJobs(), 2u);

    power.Stop();
    logind.PrepareForSleep(false);
    // Nothing should happen here, so there is no state to poll for and a fixed wait stands in.
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(rig.link.PendingJobs(), 2u); // nothing once stopped
}

} // namespace
} // namespace kw
