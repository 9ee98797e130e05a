// UPower and logind as the program hears them: fake services on a private system-like bus, the
// battery monitor and the sleep watcher on the program's own bus thread, and the simulated keyboard
// behind the link receiving the lighting again after a wake-up.

#include "app/device/power/SystemBus.h"
#include "app/device/power/BatteryMonitor.h"
#include "app/device/power/LogindSleepSource.h"
#include "app/device/power/SleepWatcher.h"
#include "app/device/power/UPowerBatterySource.h"
#include "tests/device/power/PrivateBus.h"
#include "tests/device/protocol/CommandRig.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace kw::test {
namespace {

using namespace std::chrono_literals;

// Readings as they arrive on the bus thread.
class ReadingLog {
public:
    void Add(const BatteryReading& reading) {
        std::lock_guard lock(mutex_);
        readings_.push_back(reading);
        changed_.notify_all();
    }
    // Waits until the latest reading is `wanted`.
    bool WaitFor(const BatteryReading& wanted) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, 5s, [&] { return !readings_.empty() && readings_.back() == wanted; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<BatteryReading> readings_;
};

// Without a bus nothing is watched and nothing waits: tasks run at once with no connection.
TEST(SystemBusAlone, WithoutABusSourcesSayTheyCannotWatch) {
    SystemBus bus;
    EXPECT_FALSE(bus.Start("unix:path=/nonexistent/keywright/bus"));
    EXPECT_FALSE(bus.Problem().empty());
    bool ran = false;
    bus.Run([&](sd_bus* connection) { ran = connection == nullptr; });
    EXPECT_TRUE(ran);

    BatteryMonitor monitor([](const BatteryReading&) {});
    UPowerBatterySource upower(bus);
    EXPECT_FALSE(upower.Watch(&monitor));
    LogindSleepSource logind(bus);
    EXPECT_FALSE(logind.Watch([](bool) {}));
    bus.Stop(); // harmless when never started
}

class SystemBusTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!PrivateBus::Installed()) {
            GTEST_SKIP() << "dbus-daemon is not installed";
        }
        ASSERT_FALSE(daemon.Address().empty()) << "the private bus did not start";
        ASSERT_TRUE(bus.Start(daemon.Address())) << bus.Problem();
    }

    PrivateBus daemon;
    SystemBus bus;
};

PowerDevice KeyboardBattery(double percentage) {
    PowerDevice device;
    device.path = "/org/freedesktop/UPower/devices/keyboard_hid_0003_1209_0002";
    device.type = PowerDevice::kTypeKeyboard;
    device.model = "Keywright K1";
    device.nativePath = "hid-0003:1209:0002.0007-battery";
    device.percentage = percentage;
    device.state = 2;
    return device;
}

TEST_F(SystemBusTest, TheFakeUPowersLevelReachesTheMonitorAndFollowsItsChanges) {
    FakeUPower upower(daemon.Address());
    ASSERT_TRUE(upower.Started());
    PowerDevice mouse = KeyboardBattery(15);
    mouse.path = "/org/freedesktop/UPower/devices/mouse";
    mouse.type = 5;
    upower.Add(mouse);
    upower.Add(KeyboardBattery(72));

    ReadingLog log;
    BatteryMonitor monitor([&](const BatteryReading& reading) { log.Add(reading); });
    monitor.SetKeyboard(KeyboardIdentity{1, 0x1209, 0x0002, "Keywright K1"});
    UPowerBatterySource source(bus);
    ASSERT_TRUE(source.Watch(&monitor));
    EXPECT_TRUE(log.WaitFor({72, false, true})); // listed by EnumerateDevices

    upower.SetLevel(KeyboardBattery(0).path, 68.6, PowerDevice::kStateCharging);
    EXPECT_TRUE(log.WaitFor({69, true, true})); // PropertiesChanged

    upower.Remove(KeyboardBattery(0).path);
    EXPECT_TRUE(log.WaitFor({0, false, false})); // DeviceRemoved

    upower.Add(KeyboardBattery(40));
    EXPECT_TRUE(log.WaitFor({40, false, true})); // DeviceAdded

    source.Watch(nullptr);
    upower.SetLevel(KeyboardBattery(0).path, 12, 2);
    std::this_thread::sleep_for(100ms); // time for the signal to arrive, were it still heard
    bus.Stop();
    bool ranAlone = false;
    bus.Run([&](sd_bus* connection) { ranAlone = connection == nullptr; }); // stopped: at once, no connection
    EXPECT_TRUE(ranAlone);
    EXPECT_EQ(monitor.Reading().level, 40);
}

TEST_F(SystemBusTest, UPowerStartingLaterIsListedThenAndItsDevicesGoWithIt) {
    ReadingLog log;
    BatteryMonitor monitor([&](const BatteryReading& reading) { log.Add(reading); });
    monitor.SetKeyboard(KeyboardIdentity{2, 0x1209, 0x0002, ""});
    UPowerBatterySource source(bus);
    ASSERT_TRUE(source.Watch(&monitor)); // no UPower yet
    {
        FakeUPower upower(daemon.Address());
        ASSERT_TRUE(upower.Started());
        upower.Add(KeyboardBattery(55));
        EXPECT_TRUE(log.WaitFor({55, false, true}));
    }
    EXPECT_TRUE(log.WaitFor({0, false, false}));
}

TEST_F(SystemBusTest, WakingUpSendsTheLightingToTheKeyboardAgain) {
    FakeLogind logind(daemon.Address());
    ASSERT_TRUE(logind.Started());

    // A receiver with its keyboard; job 7 sends one lighting mode.
    CommandRig rig(Receiver201());
    LightRecord row;
    row.mode = 3;
    row.brightness = 2;
    std::atomic<bool> modeSent{true};
    rig.link.SetJobHandler(kJobDownloadLighting, [&](const JobContext& context) {
        KeyboardProtocol::ForDeviceType(context.deviceType, rig.manager, *rig.clock)
            ->SendLightMode(row, 0, modeSent);
    });

    LogindSleepSource source(bus);
    SleepWatcher watcher(source, [&](int code) { rig.link.PostJob(code); });
    ASSERT_TRUE(watcher.Start());

    // Across the suspend the receiver went away and came back: the interfaces opened before are dead.
    logind.PrepareForSleep(true);
    rig.hid->Unplug(rig.keyboard);
    rig.hid->Plug(rig.keyboard);
    rig.keyboard->ClearReports();
    logind.PrepareForSleep(false);

    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (rig.link.PendingJobs() < 2 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(5ms);
    }
    ASSERT_EQ(rig.link.PendingJobs(), 2u)
        << "PrepareForSleep(true) posts nothing, (false) the rescan and job 7";
    while (rig.link.PendingJobs() > 0) {
        rig.link.RunPass();
    }
    const SimCommandLog log = rig.Log();
    ASSERT_EQ(log.lightModesB.size(), 1u);
    EXPECT_EQ(log.lightModesB[0].values[0], 2); // mode 3 travels as 2
    EXPECT_TRUE(log.lightModesB[0].wireless);
    EXPECT_EQ(rig.link.ConnectionKind(), 1);
}

} // namespace
} // namespace kw::test
