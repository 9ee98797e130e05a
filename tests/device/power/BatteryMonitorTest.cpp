// Which power device is the keyboard's, what the battery control is told, and the simulated
// keyboard's battery through the same monitor.

#include "app/device/power/BatteryMonitor.h"
#include "tests/device/link/LinkRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace kw::test {
namespace {

// By default a device is at 50 percent with state 2.
PowerDevice Device(std::string path, uint32_t type, std::string model, std::string nativePath,
                   double percentage = 50, uint32_t state = 2) {
    PowerDevice device;
    device.path = std::move(path);
    device.type = type;
    device.model = std::move(model);
    device.nativePath = std::move(nativePath);
    device.percentage = percentage;
    device.state = state;
    return device;
}

// The arguments are passed in KeyboardIdentity's field order: kind, vid, pid, name.
KeyboardIdentity Keyboard(int kind, uint16_t vid, uint16_t pid, std::string name) {
    return KeyboardIdentity{kind, vid, pid, std::move(name)};
}

struct MatchCase {
    const char* name;
    PowerDevice device;
    KeyboardIdentity keyboard;
    int score;
};

const uint32_t kKeyboard = PowerDevice::kTypeKeyboard;
const uint32_t kMouse = 5;

// The cases give these scores. A kernel HID battery path that names the keyboard's vid and pid in
// hex, in any letter case, scores 3. A model equal to the name apart from letter case scores 2. A
// model that ends with the name as a separate word after others scores 1. A non-keyboard type,
// another product id, extra or glued characters, an empty name or zero ids all score 0.
TEST(BatteryMatch, WhichDeviceIsTheKeyboards) {
    const MatchCase cases[] = {
        {"the kernel's HID battery names the ids",
         Device("/d/1", kKeyboard, "", "hid-0003:1209:0002.0007-battery"), Keyboard(1, 0x1209, 0x0002, "K1"),
         3},
        {"ids with hex letters, upper case in the path",
         Device("/d/1", kKeyboard, "", "hid-0003:1EA7:0B07.0004-battery"), Keyboard(1, 0x1ea7, 0x0b07, ""),
         3},
        {"the same ids on a mouse are not taken",
         Device("/d/1", kMouse, "K1", "hid-0003:1209:0002.0007-battery"), Keyboard(1, 0x1209, 0x0002, "K1"),
         0},
        {"another product id of the same maker",
         Device("/d/1", kKeyboard, "", "hid-0003:1209:0020.0007-battery"), Keyboard(1, 0x1209, 0x0002, ""),
         0},
        {"Bluetooth: the address in the path, the name as model",
         Device("/d/1", kKeyboard, "keywright k1", "/org/bluez/hci0/dev_AA_BB_CC_DD_EE_FF"),
         Keyboard(2, 0x1209, 0x0003, "Keywright K1"), 2},
        {"the maker before the name", Device("/d/1", kKeyboard, "Maker Keywright K1", "hid-aa:bb-battery"),
         Keyboard(2, 0x1209, 0x0003, "Keywright K1"), 1},
        {"a longer name is another product", Device("/d/1", kKeyboard, "Keywright K10", "hid-aa:bb-battery"),
         Keyboard(2, 0x1209, 0x0003, "Keywright K1"), 0},
        {"a name glued to another word", Device("/d/1", kKeyboard, "XKeywright K1", "hid-aa:bb-battery"),
         Keyboard(2, 0x1209, 0x0003, "Keywright K1"), 0},
        {"no name matches no empty model", Device("/d/1", kKeyboard, "", "hid-aa:bb-battery"),
         Keyboard(2, 0x1209, 0x0003, ""), 0},
        {"unknown ids do not match zeros", Device("/d/1", kKeyboard, "", "hid-0003:0000:0000.0001-battery"),
         Keyboard(1, 0, 0, ""), 0},
        {"Chinese product names", Device("/d/1", kKeyboard, "键盘 K1", "/org/bluez/hci0/dev_AA"),
         Keyboard(2, 0x1209, 0x0003, "键盘 K1"), 2},
    };
    for (const MatchCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(BatteryMonitor::MatchScore(c.device, c.keyboard), c.score);
    }
}

// Levels round to the nearest integer, so 79.4 gives 79 and 79.6 gives 80. They are then held
// within 0 to 100; NaN gives 0 and each infinity gives the matching end.
TEST(BatteryMatch, LevelsAreRoundedIntoTheControlsRange) {
    const std::pair<double, int> cases[] = {{0, 0},       {-5, 0},       {79.4, 79}, {79.6, 80},
                                            {100, 100},   {150, 100},    {NAN, 0},   {INFINITY, 100},
                                            {1e300, 100}, {-INFINITY, 0}};
    for (const auto& [percentage, level] : cases) {
        SCOPED_TRACE(percentage);
        EXPECT_EQ(BatteryMonitor::ClampLevel(percentage), level);
    }
}

// A monitor whose readings are kept in order.
class BatteryMonitorTest : public ::testing::Test {
protected:
    BatteryReading Last() const { return readings.empty() ? BatteryReading{} : readings.back(); }

    std::vector<BatteryReading> readings;
    // The monitor is declared after readings, so the vector its callback fills exists before the
    // monitor does.
    BatteryMonitor monitor{[this](const BatteryReading& reading) { readings.push_back(reading); }};
    // The native path names 1209:0002, so this device scores 3 against keyboards with those ids
    // and reports 64.
    const PowerDevice mine = Device("/d/kbd", kKeyboard, "", "hid-0003:1209:0002.0007-battery", 64);
};

// The device arrives before any keyboard is set. Kinds 1 and 2 show its level. Kind 0, which the
// simulated cable reports below, and kind -1 hide it with level 0.
TEST_F(BatteryMonitorTest, ShownOnlyForWirelessConnections) {
    monitor.OnPowerDevice(mine);
    const std::pair<int, bool> kinds[] = {{1, true}, {0, false}, {2, true}, {-1, false}};
    for (const auto& [kind, shown] : kinds) {
        SCOPED_TRACE(kind);
        monitor.SetKeyboard(Keyboard(kind, 0x1209, 0x0002, ""));
        EXPECT_EQ(monitor.Reading().shown, shown);
        EXPECT_EQ(monitor.Reading().level, shown ? 64 : 0);
    }
}

// The readings are level, charging, shown. 65.2 rounds to 65, the repeated update adds nothing,
// and the non-keyboard device is ignored. State 4 reports 100 as not charging, and removing the
// device hides the control.
TEST_F(BatteryMonitorTest, FollowsChangesAndRemovalReportingEachChangeOnce) {
    monitor.SetKeyboard(Keyboard(1, 0x1209, 0x0002, ""));
    monitor.OnPowerDevice(mine);
    PowerDevice charging = mine;
    charging.percentage = 65.2;
    charging.state = PowerDevice::kStateCharging;
    monitor.OnPowerDevice(charging);
    monitor.OnPowerDevice(charging); // nothing new
    monitor.OnPowerDevice(Device("/d/mouse", kMouse, "", "hid-0003:1209:0002.0008-battery", 10));
    PowerDevice full = charging;
    full.percentage = 100;
    full.state = 4; // fully charged: on the cable, but no longer charging
    monitor.OnPowerDevice(full);
    monitor.OnPowerDeviceGone(mine.path);

    const std::vector<BatteryReading> expected = {
        {0, false, false}, {64, false, true}, {65, true, true}, {100, false, true}, {0, false, false}};
    EXPECT_EQ(readings, expected);
}

// Whatever the arrival order, the id match (score 3, level 90) beats the name match (score 2,
// level 20). The name match is kept, so removing the id match falls back to it.
TEST_F(BatteryMonitorTest, TheBestMatchWinsWhateverTheOrder) {
    const PowerDevice byName = Device("/d/a", kKeyboard, "K1", "/org/bluez/hci0/dev_AA", 20);
    const PowerDevice byIds = Device("/d/b", kKeyboard, "", "hid-0003:1209:0002.0007-battery", 90);
    for (bool idsFirst : {false, true}) {
        SCOPED_TRACE(idsFirst);
        BatteryMonitor fresh([](const BatteryReading&) {});
        fresh.SetKeyboard(Keyboard(1, 0x1209, 0x0002, "K1"));
        fresh.OnPowerDevice(idsFirst ? byIds : byName);
        fresh.OnPowerDevice(idsFirst ? byName : byIds);
        EXPECT_EQ(fresh.Reading().level, 90);
        fresh.OnPowerDeviceGone(byIds.path);
        EXPECT_EQ(fresh.Reading().level, 20); // the name match remains
    }
}

// A device from another maker scores 0 and stays hidden. The matching device with a NaN level
// stays hidden too.
TEST_F(BatteryMonitorTest, AnUnknownLevelOrNoMatchingKeyboardHidesTheControl) {
    monitor.SetKeyboard(Keyboard(1, 0x1209, 0x0002, "K1"));
    monitor.OnPowerDevice(Device("/d/other", kKeyboard, "Other", "hid-0003:046D:C52B.0001-battery", 70));
    EXPECT_FALSE(monitor.Reading().shown);
    PowerDevice unknown = mine;
    unknown.percentage = NAN;
    monitor.OnPowerDevice(unknown);
    EXPECT_FALSE(monitor.Reading().shown);
}

// The simulated keyboard offers its battery to the same monitor.
TEST(SimulatedBattery, ShownForTheConnectedReceiverAndFollowsTheSimulator) {
    LinkRig rig({Receiver201(), Cable201()});
    std::vector<BatteryReading> readings;
    BatteryMonitor monitor([&](const BatteryReading& reading) { readings.push_back(reading); });
    // Watch registers the monitor with the simulator, so battery changes on simulated keyboards
    // reach it.
    ASSERT_TRUE(rig.hid->Watch(&monitor));

    auto receiver = rig.Connect(Receiver201());
    monitor.SetKeyboard(CurrentKeyboard(rig.manager, true, rig.link.ConnectionKind()));
    EXPECT_EQ(rig.link.ConnectionKind(), 1);
    // The receiver reports 80 percent, not charging, before any SetBattery call.
    EXPECT_EQ(monitor.Reading(), (BatteryReading{80, false, true}));

    receiver->SetBattery(35, true);
    EXPECT_EQ(monitor.Reading(), (BatteryReading{35, true, true}));

    rig.hid->Unplug(receiver);
    EXPECT_FALSE(monitor.Reading().shown);

    // On the cable the level is not shown even though the keyboard offers one.
    auto cable = rig.Connect(Cable201());
    monitor.SetKeyboard(CurrentKeyboard(rig.manager, true, rig.link.ConnectionKind()));
    EXPECT_EQ(rig.link.ConnectionKind(), 0);
    EXPECT_FALSE(monitor.Reading().shown);

    // A null watch ends the link, so the later SetBattery reaches no monitor and the last recorded
    // reading stays hidden.
    rig.hid->Watch(nullptr);
    cable->SetBattery(10, false);
    EXPECT_FALSE(readings.back().shown); // nothing heard once the watch ended
}

} // namespace
} // namespace kw::test
