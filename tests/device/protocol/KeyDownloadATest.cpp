// Family-A key download (job 6) against the simulated keyboard: macro slot payloads and their
// parts, preset shortcuts, the key matrix, abandonment on a failed part, and the pacing.

#include "app/device/protocol/KeyDownload.h"
#include "app/device/protocol/StoreDownloadSource.h"
#include "tests/device/protocol/CommandRig.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

namespace kw::test {
namespace {

using Bytes = std::vector<uint8_t>;

// Fixture shared by the family-A tests: each test fills `source` and `matrixIndex`, runs the
// download against the rig's simulated keyboard, then inspects the rig's decoded command log.
class KeyDownloadATest : public ::testing::Test {
protected:
    // Builds a new KeyDownload on every call, so nothing carries over between runs except what the
    // rig and `source` hold. Returns Run's result, which is false once a part and its retry fail
    // (see AFailedMacroPartAbandonsTheRest).
    bool RunDownload() {
        return KeyDownload(rig.manager, *rig.clock).Run(rig.link.DeviceType(), source, matrixIndex);
    }

    // Device type 101 from the rig's link is what selects the family-A path inside Run.
    CommandRig rig{Cable101()};
    MemorySource source;
    // key code -> key index; 0x09 sits beyond the matrix, 0x0A is not on the layout.
    std::map<int, int> matrixIndex{{4, 0}, {5, 1}, {6, 2}, {7, 3}, {8, 179}, {9, 180}};
};

// One macro, one function pointing at it, and the slot payload that must come out.
struct PayloadCase {
    std::string name;
    int playTimes;
    std::vector<MacroItem> items;
    Bytes payload; // as the parts' lengths and offsets put it together
};

TEST_F(KeyDownloadATest, MacroSlotPayloads) {
    // Expected payloads are play count, event count, three bytes per counted event, then the
    // unused tail as zeros, for a length of 3 + 3 × count. Example: count 3 gives 12 bytes, though
    // only two events are encoded. For delay 0x1234, a press gives 0x34 then 0x12|0x80 = 0x92,
    // while a release puts the mark on the first byte: 0x34|0x80 = 0xB4, then 0x12. Play counts
    // are held to 1..255.
    const PayloadCase cases[] = {
        {"press and release with their delay bits",
         2,
         {Press('A', 0x1234), Release('A', 0x1234)},
         {2, 2, 0x04, 0x34, 0x92, 0x04, 0xB4, 0x12, 0}},
        {"a mouse event is counted but not encoded",
         1,
         {Press('B', 10), Item(5, 1, 50), Release('B', 20)},
         {1, 3, 0x05, 10, 0x80, 0x05, 20 | 0x80, 0, 0, 0, 0, 0}},
        {"play count 0 is played once", 0, {Press('C', 0)}, {1, 1, 0x06, 0, 0x80, 0}},
        {"a negative play count is played once", -3, {Press('C', 0)}, {1, 1, 0x06, 0, 0x80, 0}},
        {"play count above 255 is limited", 300, {Release('C', 0)}, {255, 1, 0x06, 0x80, 0, 0}},
        {"a delay beyond 15 bits keeps the mark bits apart",
         1,
         {Press('D', 70000), Release('D', -4)},
         {1, 2, 0x07, 0xFF, 0xFF, 0x07, 0x80, 0x00, 0}},
        {"a macro without events", 1, {}, {1, 0, 0}},
    };
    // Each case runs against a freshly reset source and cleared reports, so the log holds exactly
    // one slot write.
    for (const PayloadCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this reset, the previous case's macro and function would add a second slot
        // write.
        source = MemorySource{};
        source.AddMacro(11, c.playTimes, c.items);
        // Type 3 with value 11 binds key 0x04 to macro 11, which makes the macro the only slot
        // command.
        source.AddFunction(0x04, 3, 11);
        rig.keyboard->ClearReports();
        ASSERT_TRUE(RunDownload());
        const SimCommandLog log = rig.Log();
        ASSERT_EQ(log.slotWrites.size(), 1u);
        // The only macro always lands in slot 0.
        EXPECT_EQ(log.slotWrites[0].slot, 0);
        EXPECT_EQ(log.slotWrites[0].Payload(), c.payload);
    }
}

// Checks how a 177-byte payload is split: parts of at most 59 bytes, with a trailing zero-length
// part when the size divides evenly.
TEST_F(KeyDownloadATest, PayloadOfAnExactMultipleOf59EndsWithAnEmptyPart) {
    std::vector<MacroItem> items;
    for (int i = 0; i < 58; ++i) { // 3 + 3 × 58 = 177 = 3 × 59
        // Even items are presses and odd items are releases, cycling through 'A'..'Z' with delay
        // i.
        items.push_back(Item(i % 2 ? 3 : 2, 'A' + i % 26, i));
    }
    source.AddMacro(11, 1, items);
    source.AddFunction(0x04, 3, 11);
    ASSERT_TRUE(RunDownload());

    const SimCommandLog log = rig.Log();
    ASSERT_EQ(log.slotWrites.size(), 1u);
    const std::vector<SimPart>& parts = log.slotWrites[0].parts;
    // 177 / 59 = 3 full parts, plus the empty fourth part asserted below.
    ASSERT_EQ(parts.size(), 4u);
    const int lengths[] = {59, 59, 59, 0};
    for (size_t i = 0; i < parts.size(); ++i) {
        EXPECT_EQ(parts[i].length, lengths[i]);
        // Part i starts at 59 × i, so the empty part sits at offset 177.
        EXPECT_EQ(parts[i].offset, static_cast<int>(59 * i));
        if (i > 0) {
            // Consecutive macro parts are paced 100 ms apart on the rig's clock.
            EXPECT_EQ(Ms(parts[i].time - parts[i - 1].time), 100) << "part " << i;
        }
    }
    const Bytes payload = log.slotWrites[0].Payload();
    ASSERT_EQ(payload.size(), 177u);
    // Byte 1 is the event count, 58, which fits in a single byte here.
    EXPECT_EQ(payload[1], 58);
    // The last event (item 57, a release of 'F' after 57 ms) ends at byte 2 + 3 × 58 − 1.
    EXPECT_EQ(Bytes(payload.begin() + 173, payload.begin() + 176), (Bytes{0x09, 57 | 0x80, 0x00}));
    // The last of the 3 + 3 × 58 bytes stays zero.
    EXPECT_EQ(payload[176], 0);
}

// Each function of type 7 becomes one command whose second byte is 0x8E. Preset 0 still sends a
// command, but its event bytes are all zero.
TEST_F(KeyDownloadATest, PresetShortcutsAreOneCommandEach) {
    source.AddFunction(0x04, 7, 1);
    source.AddFunction(0x05, 7, 14);
    source.AddFunction(0x06, 7, 0);
    ASSERT_TRUE(RunDownload());

    std::vector<Bytes> sent;
    for (const SimReport& report : rig.keyboard->Reports()) {
        // Keeps only the 0x8E reports and compares their first 26 bytes. Byte 5 climbs 0, 1, 2 in
        // the order the functions were added.
        if (report.bytes[1] == 0x8E) {
            sent.emplace_back(report.bytes.begin(), report.bytes.begin() + 26);
        }
    }
    const std::vector<Bytes> expected = {
        {0x00, 0x8E, 12,   0,    0,    0,    1,    4, 0xE0, 0x64, 0x80, 0x04, 0x64,
         0x80, 0x04, 0x64, 0x00, 0xE0, 0x64, 0x00, 0, 0,    0,    0,    0,    0},
        {0x00, 0x8E, 18,   0,    0,    1,    1,    6,    0xE2, 0x64, 0x80, 0x2C, 0x64,
         0x80, 0x11, 0x64, 0x80, 0x11, 0x64, 0x00, 0x2C, 0x64, 0x00, 0xE2, 0x64, 0x00},
        {0x00, 0x8E, 12, 0, 0, 2, 1, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    };
    EXPECT_EQ(sent, expected);
}

// Builds the key matrix from the functions and checks both its bytes and the 60-byte parts that
// carry it.
TEST_F(KeyDownloadATest, KeyMatrixFromTheFunctions) {
    source.AddMacro(11, 1, {Press('A', 5)});
    source.AddFunction(0x04, 2, 0);    // index 0: (0, 0x20)
    source.AddFunction(0x05, 7, 3);    // index 1: slot 1 (after the macro)
    source.AddFunction(0x06, 3, 11);   // index 2: slot 0
    source.AddFunction(0x07, 1, 1);    // index 3: (0, 0x20)
    source.AddFunction(0x08, 2, 0x1E); // index 179: (0x1E, 0x20), not among the bytes sent
    source.AddFunction(0x09, 2, 0x1F); // index 180: skipped
    source.AddFunction(0x0A, 2, 0x20); // not on the layout: skipped
    ASSERT_TRUE(RunDownload());

    const SimCommandLog log = rig.Log();
    ASSERT_EQ(log.matrixWrites.size(), 1u);
    const std::vector<SimPart>& parts = log.matrixWrites[0].parts;
    ASSERT_EQ(parts.size(), 4u);
    // Reassembles the 240-byte view from four parts, of which only 60 + 60 + 60 + 40 = 220 bytes
    // are counted.
    Bytes matrix(240, 0);
    for (size_t i = 0; i < parts.size(); ++i) {
        EXPECT_EQ(parts[i].offset, static_cast<int>(60 * i));
        EXPECT_EQ(parts[i].length, i < 3 ? 60 : 40);
        // Copies 60 bytes of every body, even the 40-byte last one. The expectation of zeros past
        // byte 220 therefore also checks that body's padding.
        std::copy_n(parts[i].body.begin(), 60, matrix.begin() + static_cast<long>(60 * i));
        if (i > 0) {
            // Matrix parts follow each other at 10 ms.
            EXPECT_EQ(Ms(parts[i].time - parts[i - 1].time), 10);
        }
    }
    Bytes expected(240, 0);
    // Two bytes per key index. Index 1 points at slot 1 (the preset, written after the macro) and
    // index 2 at slot 0 (the macro).
    const Bytes head = {0x00, 0x20, 1, 0x40, 0, 0x40, 0x00, 0x20};
    std::copy(head.begin(), head.end(), expected.begin());
    EXPECT_EQ(matrix, expected);
    // The matrix follows the last slot command by 20 ms and its own 10 ms.
    ASSERT_EQ(log.slotWrites.size(), 2u);
    EXPECT_EQ(Ms(parts[0].time - log.slotWrites[1].parts[0].time), 30);
    // The firmware matrix is indexed 2 × key index, so index 179 would start at byte 358, outside
    // the 220 bytes sent.
    EXPECT_EQ(rig.keyboard->State().keyMatrix[2 * 179], 0); // beyond the bytes sent
}

// Timing of two slot commands: a 2-part macro followed by a one-part preset.
TEST_F(KeyDownloadATest, SlotPacing) {
    source.AddMacro(11, 1, std::vector<MacroItem>(30, Press('A', 1))); // 93 bytes: 2 parts
    source.AddFunction(0x04, 3, 11);
    source.AddFunction(0x05, 7, 1);
    // The expectations below are offsets from this clock reading, since the rig's clock only moves
    // through the download's own waits.
    const long long start = rig.NowMs();
    ASSERT_TRUE(RunDownload());

    const SimCommandLog log = rig.Log();
    ASSERT_EQ(log.slotWrites.size(), 2u);
    const std::vector<SimPart>& macro = log.slotWrites[0].parts;
    ASSERT_EQ(macro.size(), 2u);
    EXPECT_EQ(Ms(macro[0].time) - start, 110); // 10 ms before the slot, 100 ms before its part
    EXPECT_EQ(Ms(macro[1].time - macro[0].time), 100);
    // The next slot command starts 10 ms after the previous slot's last part.
    EXPECT_EQ(Ms(log.slotWrites[1].parts[0].time - macro[1].time), 10);
}

// A part that fails twice must stop the whole download: no later slot, no matrix, and Run returns
// false.
TEST_F(KeyDownloadATest, AFailedMacroPartAbandonsTheRest) {
    source.AddMacro(11, 1, std::vector<MacroItem>(30, Press('A', 1))); // 2 parts
    source.AddMacro(12, 1, {Press('B', 1)});
    source.AddFunction(0x04, 3, 11);
    source.AddFunction(0x05, 3, 12);
    source.AddFunction(0x06, 7, 1);
    rig.keyboard->FailWrites(2, 2); // the second part and its retry
    EXPECT_FALSE(RunDownload());

    const SimCommandLog log = rig.Log();
    ASSERT_EQ(log.slotWrites.size(), 1u);
    EXPECT_EQ(log.slotWrites[0].parts.size(), 1u); // the part that arrived stays
    // The matrix is only written after every slot succeeded.
    EXPECT_TRUE(log.matrixWrites.empty());
    EXPECT_EQ(rig.keyboard->Reports().size(), 1u); // nothing after the failed part and its retry
}

// Reads the functions and macro items through StoreDownloadSource backed by a ConfigStore on disk,
// rather than through MemorySource.
TEST_F(KeyDownloadATest, ReadsTheStoreInRowAndRecordOrder) {
    TempDir dir;
    ConfigStore store;
    ASSERT_TRUE(store.OpenStore(dir.path(), L"K1"));
    const int profile = store.AddProfile(ProfileRecord{0, L"P", L"", 0, 0});
    const int macro = store.AddMacro(L"M");
    ASSERT_NE(macro, 0);
    // The two items are stored with record_index 2 first. The payload below must still list the
    // press (index 1) before the release.
    MacroItem second = Release('A', 20), first = Press('A', 10);
    second.macro_id = first.macro_id = macro;
    second.record_index = 2;
    first.record_index = 1;
    ASSERT_NE(store.AddMacroItem(second), 0); // stored out of order
    ASSERT_NE(store.AddMacroItem(first), 0);
    // Key 7 gets preset 2; keys 5 and 6 both reference the same macro.
    for (const auto& [code, type, value] : {std::tuple{0x07, 7, 2}, {0x05, 3, macro}, {0x06, 3, macro}}) {
        KeyFunction function;
        function.profile = profile;
        function.key_code = code;
        function.macro_type = type;
        function.macro_value = value;
        ASSERT_NE(store.SetKeyFunction(function), 0);
    }
    // A function on fn_layer 1 for key 4. The reader below is built for layer 0, so this one must
    // not reach the matrix.
    KeyFunction otherLayer;
    otherLayer.profile = profile;
    otherLayer.fn_layer = 1;
    otherLayer.key_code = 0x04;
    otherLayer.macro_type = 2;
    otherLayer.macro_value = 9;
    ASSERT_NE(store.SetKeyFunction(otherLayer), 0);

    // The converter maps virtual-key codes to key codes: 'A' is 65, and 65 − 61 = 4, which is the
    // 0x04 in the payload.
    StoreDownloadSource reader(store, profile, 0, [](int vk) { return vk - 61; });
    ASSERT_TRUE(KeyDownload(rig.manager, *rig.clock).Run(101, reader, matrixIndex));

    const SimCommandLog log = rig.Log();
    // Both macro functions get a slot of their own even though they share a macro, giving three
    // slot writes.
    ASSERT_EQ(log.slotWrites.size(), 3u);
    // Macros first in row order (keys 5 and 6 get slots 0 and 1), then the preset of key 7.
    EXPECT_EQ(log.slotWrites[0].Payload(), (Bytes{1, 2, 0x04, 10, 0x80, 0x04, 20 | 0x80, 0, 0}));
    EXPECT_EQ(log.slotWrites[2].slot, 2);
    ASSERT_EQ(log.matrixWrites.size(), 1u);
    const Bytes matrix = log.matrixWrites[0].Payload();
    // Index 0 (key 4) stays 0, 0 because its only function is on layer 1.
    EXPECT_EQ(Bytes(matrix.begin(), matrix.begin() + 8), (Bytes{0, 0, 0, 0x40, 1, 0x40, 2, 0x40}));
}

} // namespace
} // namespace kw::test
