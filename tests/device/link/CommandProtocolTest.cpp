// The frames of the device queries and the factory reset, byte for byte as the simulated keyboard
// received and decoded them, with their pacing, for both protocol families, wired and wireless.

#include "tests/device/link/LinkRig.h"

#include "app/device/link/CommandFrames.h"

#include <gtest/gtest.h>

namespace kw::test {
namespace {

// A keyboard of a device type that belongs to no protocol family.
ModeEntry Familyless() {
    // Device type 300 is the first value that FamilyOf places in no family, as the table below
    // shows.
    return test::Mode(300, 0, 0x1209, 0x0005, L"VID_1209&PID_0005&MI_02");
}

using namespace std::chrono_literals;
using Kind = SimReport::Kind;

// The expected frame that the simulated keyboard received.
struct Frame {
    Kind kind;
    std::vector<uint8_t> head;       // leading bytes; the rest of the report is 0
    std::chrono::milliseconds after; // time since the previous frame (the first: since the job started)
};

std::vector<uint8_t> Padded(const Frame& frame) {
    std::vector<uint8_t> bytes = frame.head;
    // Pads to the full report length of its kind: 65 bytes for output, 8 for feature, and 1 for
    // any other kind, such as the one-byte feature read {7}.
    bytes.resize(frame.kind == Kind::Output ? 65 : frame.kind == Kind::Feature ? 8 : 1, 0);
    return bytes;
}

TEST(CommandProtocol, FamilyAndRangesFollowTheDeviceType) {
    struct Case {
        int deviceType;
        ProtocolFamily family;
        bool customLight; // below 200
        bool fromOne;     // 200 to 299
    };
    // Boundary values: below 200 is family A with the custom light channel, 200 is family A
    // numbered from one, 201 to 299 is family B, and 300 and above is no family.
    const Case cases[] = {
        {0, ProtocolFamily::A, true, false},       {101, ProtocolFamily::A, true, false},
        {199, ProtocolFamily::A, true, false},     {200, ProtocolFamily::A, false, true},
        {201, ProtocolFamily::B, false, true},     {299, ProtocolFamily::B, false, true},
        {300, ProtocolFamily::None, false, false}, {1000, ProtocolFamily::None, false, false},
    };
    HidDeviceManager manager(std::make_shared<SimulatedHid>(std::make_shared<VirtualClock>()),
                             std::make_shared<VirtualClock>());
    VirtualClock clock;
    for (const Case& c : cases) {
        EXPECT_EQ(FamilyOf(c.deviceType), c.family) << c.deviceType;
        EXPECT_EQ(IsFamilyA(c.deviceType), c.family == ProtocolFamily::A) << c.deviceType;
        EXPECT_EQ(IsFamilyB(c.deviceType), c.family == ProtocolFamily::B) << c.deviceType;
        EXPECT_EQ(HasCustomLightChannel(c.deviceType), c.customLight) << c.deviceType;
        EXPECT_EQ(NumbersDirectionsFromOne(c.deviceType), c.fromOne) << c.deviceType;
        // A null protocol counts as no family.
        const auto protocol = KeyboardProtocol::ForDeviceType(c.deviceType, manager, clock);
        EXPECT_EQ(protocol ? protocol->Family() : ProtocolFamily::None, c.family) << c.deviceType;
    }
}

TEST(CommandProtocol, FrameBuilders) {
    // Byte 0 is report id 0, then the command, 40, and 0x01B4 written low byte first. The payload
    // starts at byte 5, so of 70 bytes only 60 fit, and byte 64 is the last one.
    const OutputReport part = MakeOutputPart(0x8D, 40, 0x01B4, std::vector<uint8_t>(70, 0xEE));
    EXPECT_EQ(part[0], 0);
    EXPECT_EQ(part[1], 0x8D);
    EXPECT_EQ(part[2], 40);
    EXPECT_EQ(part[3], 0xB4);
    EXPECT_EQ(part[4], 0x01);
    EXPECT_EQ(part[5], 0xEE);
    EXPECT_EQ(part[64], 0xEE) << "payload beyond the report is cut";
    // The command byte follows four fixed leading bytes, then the parameters, then zeros.
    const OutputPayload wireless = MakeWirelessCommand(0xAA, {1, 2});
    EXPECT_EQ(std::vector<uint8_t>(wireless.begin(), wireless.begin() + 8),
              (std::vector<uint8_t>{0xBB, 0xAA, 0x99, 0x88, 0xAA, 1, 2, 0}));
    // Byte 0 is 7 and byte 1 is the command, which leaves room for six parameters in the 8-byte
    // report.
    const FeatureReport feature = MakeFeatureCommand(0xFA, {1, 2, 3, 4, 5, 6, 7, 8});
    EXPECT_EQ(feature, (FeatureReport{7, 0xFA, 1, 2, 3, 4, 5, 6})) << "parameters beyond byte 7 are cut";
}

TEST(CommandProtocol, JobsSendTheFramesOfTheirFamilyAndConnection) {
    struct Case {
        const char* name;
        ModeEntry plugged;
        int deviceType;
        int job;
        std::vector<Frame> frames;
        int resets; // decoded factory resets afterwards
    };
    // Both wireless reset frames as received, with output report id 0 in front. The second one
    // follows 1600 ms after the first.
    const std::vector<uint8_t> wirelessFirst = {0,    0xBB, 0xAA, 0x99, 0x88, 0xAA,
                                                0xAA, 0xAA, 0xAA, 0xAA, 0xAA};
    const std::vector<uint8_t> wirelessSecond = {0, 0xBB, 0xAA, 0x99, 0x88};
    const Case cases[] = {
        {"B cable version",
         Cable201(),
         201,
         13,
         {{Kind::Feature, {7, 0xFD}, 16ms}, {Kind::FeatureRead, {7}, 16ms}},
         0},
        {"B receiver version",
         Receiver201(),
         201,
         13,
         {{Kind::Feature, {7, 0xFD}, 16ms}, {Kind::FeatureRead, {7}, 16ms}},
         0},
        {"A cable version",
         Cable101(),
         101,
         13,
         {{Kind::Feature, {7, 0xFD}, 16ms}, {Kind::FeatureRead, {7}, 16ms}},
         0},
        {"B cable reset", Cable201(), 201, 10, {{Kind::Feature, {7, 0xF0, 0xAA}, 16ms}}, 1},
        {"B receiver reset",
         Receiver201(),
         201,
         10,
         {{Kind::Output, wirelessFirst, 0ms}, {Kind::Output, wirelessSecond, 1600ms}},
         1},
        {"B Bluetooth reset",
         Bluetooth201(),
         201,
         10,
         {{Kind::Output, wirelessFirst, 0ms}, {Kind::Output, wirelessSecond, 1600ms}},
         1},
        {"A cable reset", Cable101(), 101, 10, {{Kind::Output, {0, 0xFF, 0xFE, 0xAA, 0xFF}, 0ms}}, 1},
        {"no family", Familyless(), 300, 10, {}, 0},
    };
    // Each case gets a fresh rig, so reports, firmware state and window calls never carry over
    // between cases.
    for (const Case& c : cases) {
        // A model of device type 300 beside the product's: the connected model becomes current.
        std::vector<ModeEntry> modes = ProductModes();
        modes.push_back(Familyless());
        LinkRig rig(modes);
        rig.link.SetDeviceType(c.deviceType);
        auto keyboard = rig.Connect(c.plugged);
        keyboard->ClearReports();
        // Frame times are measured on the virtual clock, so the first expected delay counts from
        // the moment the job is posted.
        const auto start = rig.clock->Now();
        rig.link.PostJob(c.job);
        rig.link.RunPass();
        const auto reports = keyboard->Reports();
        ASSERT_EQ(reports.size(), c.frames.size()) << c.name;
        auto previous = start;
        for (size_t i = 0; i < reports.size(); ++i) {
            EXPECT_EQ(reports[i].kind, c.frames[i].kind) << c.name << " frame " << i;
            EXPECT_EQ(reports[i].bytes, Padded(c.frames[i])) << c.name << " frame " << i;
            // Feature frames are paced 16 ms apart; output frames go out at once, or after the
            // 1600 ms wireless gap.
            EXPECT_EQ(reports[i].time - previous, c.frames[i].after) << c.name << " frame " << i;
            EXPECT_FALSE(reports[i].secondary) << c.name;
            previous = reports[i].time;
        }
        const SimFirmwareState state = keyboard->State();
        EXPECT_EQ(state.factoryResets, c.resets) << c.name;
        EXPECT_EQ(state.undecoded, 0) << c.name;
        // A reset always closes the wait dialog, even when it sends nothing, but asks for a
        // refresh only when the device type has a family.
        if (c.job == 10) {
            EXPECT_EQ(rig.window.Count("refresh-after-reset"),
                      FamilyOf(c.deviceType) != ProtocolFamily::None ? 1 : 0)
                << c.name;
            EXPECT_EQ(rig.window.Count("close-wait"), 1) << c.name;
        }
    }
}

TEST(CommandProtocol, FactoryResetClearsWhatTheKeyboardHeld) {
    LinkRig rig;
    auto keyboard = rig.Connect(Cable201());
    std::array<uint8_t, 28> table{};
    // Two slots are given nonzero values, so a reset that left the table alone would be noticed.
    table[1] = 0x04;
    table[14] = 0x05;
    keyboard->SetSlotTable(table);
    DeviceCommands commands(rig.manager, *rig.clock);
    SlotTable read{};
    ASSERT_TRUE(commands.QuerySlots(read));
    EXPECT_EQ(read, table);
    ASSERT_TRUE(KeyboardProtocol::ForDeviceType(201, rig.manager, *rig.clock)->FactoryReset());
    ASSERT_TRUE(commands.QuerySlots(read));
    EXPECT_EQ(read, SlotTable{}) << "all slots free";
}

TEST(CommandProtocol, QuerySlotsWithoutAnswerGivesAnEmptyTableAndFalse) {
    LinkRig rig;
    auto keyboard = rig.Connect(Cable201());
    keyboard->SetNoAnswer(true);
    DeviceCommands commands(rig.manager, *rig.clock);
    // Filling the table with 0x33 first exposes any byte a failed query leaves untouched; the
    // failed query must zero all of them.
    SlotTable read;
    read.fill(0x33);
    EXPECT_FALSE(commands.QuerySlots(read));
    EXPECT_EQ(read, SlotTable{}) << "the request bytes are not mistaken for slot keys";
}

} // namespace
} // namespace kw::test
