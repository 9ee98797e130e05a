// The lighting editor with the worker of a simulated keyboard: changes queue job 7 only when no
// waiting job will send them, and what reaches the keyboard is the last stored value; per-key
// colours go to family-A keyboards only; area colours each keep a nibble of their own.

#include "app/lighting/LightingEditor.h"
#include "app/device/protocol/InMemoryKeyColourView.h"
#include "app/lighting/AreaColours.h"
#include "app/lighting/LightingJobs.h"
#include "tests/device/protocol/CommandRig.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace kw::test {
namespace {

// The program's queue: jobs go to the link the worker passes run.
struct LinkQueue : LightingQueue {
    explicit LinkQueue(DeviceLink& link) : link(link) {}
    size_t Pending(int job) const override { return link.PendingJobs(job); }
    void Post(int job) override { link.PostJob(job); }
    DeviceLink& link;
};

DeviceDefinition TwoModes() {
    DeviceDefinition layout;
    layout.defaultMode = 1;
    layout.defaultBrightness = 3;
    layout.defaultSpeed = 2;
    layout.brightnessMax = 4;
    layout.speedMax = 4;
    layout.lightModes = {{L"1001", 1, 0x031}, {L"1003", 3, 0x047}};
    layout.keys = {{L"A", L"A", 4, {0, 0, 10, 10}, L""}, {L"B", L"B", 5, {10, 0, 20, 10}, L""}};
    layout.colourIndex = {{4, 0}, {5, 1}};
    return layout;
}

struct EditorRig {
    explicit EditorRig(const ModeEntry& entry) : rig(entry) {
        EXPECT_TRUE(store.OpenStore(dir.path(), L"K1"));
        jobs.Register(rig.link);
        editor.SetModel(layout, entry.device_type);
    }
    void RunAll() {
        while (rig.link.PendingJobs() > 0) {
            rig.link.RunPass();
        }
    }
    TempDir dir;
    ConfigStore store;
    DeviceDefinition layout = TwoModes();
    LightingState state;
    InMemoryKeyColourView view{layout.keys};
    std::atomic<bool> begun{false};
    CommandRig rig;
    LightingJobs jobs{rig.manager, *rig.clock, store, state, layout, view, begun};
    LinkQueue queue{rig.link};
    LightingEditor editor{store, state, queue};
};

TEST(LightingEditor, AFamilyADragSendsTheModeThenTheLastParameters) {
    EditorRig r(Cable101());
    LightRecord row;
    ASSERT_EQ(r.editor.SelectMode(3, row), ModeChange::Stored);
    for (int move = 1; move <= 100; ++move) {
        ASSERT_EQ(r.editor.Change([move](LightRecord& edit) { edit.brightness = move % 5; }, row),
                  ModeChange::Stored);
        EXPECT_LE(r.rig.link.PendingJobs(kJobDownloadLighting), 2u) << "move " << move;
    }
    r.RunAll();
    const SimCommandLog log = r.rig.Log();
    ASSERT_EQ(log.lightModesA.size(), 1u);
    EXPECT_EQ(log.lightModesA[0].bytes[3], 3);
    ASSERT_EQ(log.lightParams.size(), 1u) << "one job carries every move";
    EXPECT_EQ(log.lightParams[0].bytes[7], 0) << "the last brightness, 100 % 5";

    // The worker has taken the jobs: the next change needs a job of its own.
    r.editor.Change([](LightRecord& edit) { edit.brightness = 2; }, row);
    EXPECT_EQ(r.rig.link.PendingJobs(kJobDownloadLighting), 1u);
    r.RunAll();
    ASSERT_EQ(r.rig.Log().lightParams.size(), 2u);
    EXPECT_EQ(r.rig.Log().lightParams[1].bytes[7], 2);
}

TEST(LightingEditor, AFamilyBDragSendsOneCommandWithTheLastValue) {
    EditorRig r(Cable201());
    LightRecord row;
    ASSERT_EQ(r.editor.SelectMode(3, row), ModeChange::Stored);
    for (int move = 1; move <= 100; ++move) {
        r.editor.Change([move](LightRecord& edit) { edit.brightness = 4 - move % 4; }, row);
    }
    EXPECT_EQ(r.rig.link.PendingJobs(kJobDownloadLighting), 1u);
    r.RunAll();
    const SimCommandLog log = r.rig.Log();
    ASSERT_EQ(log.lightModesB.size(), 1u);
    EXPECT_EQ(log.lightModesB[0].values[0], 2); // mode 3 - 1
    EXPECT_EQ(log.lightModesB[0].values[1], 3); // the last brightness, 4, sent less one
}

TEST(LightingEditor, AJobTheWorkerDroppedDoesNotHoldBackTheNext) {
    EditorRig r(Cable101());
    LightRecord row;
    ASSERT_EQ(r.editor.SelectMode(1, row), ModeChange::Stored);
    r.RunAll();
    r.editor.Change([](LightRecord& edit) { edit.brightness = 1; }, row);
    // The keyboard goes; the worker drops the waiting job without running it.
    r.rig.hid->Unplug(r.rig.keyboard);
    r.rig.link.Rescan();
    r.RunAll();
    EXPECT_EQ(r.rig.link.PendingJobs(kJobDownloadLighting), 0u);
    r.editor.Change([](LightRecord& edit) { edit.brightness = 2; }, row);
    EXPECT_EQ(r.rig.link.PendingJobs(kJobDownloadLighting), 1u);
}

TEST(LightingEditor, PerKeyColoursGoToFamilyAKeyboardsOnly) {
    const struct {
        ModeEntry entry;
        KeyColoursChange result;
        size_t transfers;
    } cases[] = {{Cable101(), KeyColoursChange::Stored, 1}, {Cable201(), KeyColoursChange::NotTaken, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry.device_type);
        EditorRig r(c.entry);
        std::vector<KeyLightRecord> rows;
        EXPECT_EQ(r.editor.StoreKeyColours(r.layout.keys, {{5, 0x0000FF}}, rows), c.result);
        r.RunAll();
        EXPECT_EQ(r.rig.Log().colourWrites.size(), c.transfers);
        // The worker's job refuses a family-B keyboard too, whatever is stored.
        ASSERT_EQ(r.store.AddKeyLights({{0, 1, 128, 4, 0xFF}}), 1);
        EXPECT_EQ(r.jobs.SendKeyColours(c.entry.device_type), c.result == KeyColoursChange::Stored);
        EXPECT_EQ(r.rig.Log().colourWrites.size(), c.transfers * 2);
    }
}

TEST(AreaColours, EachAreaKeepsItsOwnNibble) {
    LightRecord row;
    row.speed = 3;
    const int colours[kAreaCount] = {6, 1, 2, 3, 4, 5};
    for (int area = 1; area <= kAreaCount; ++area) {
        EXPECT_TRUE(SetAreaColour(row, area, colours[area - 1]));
    }
    for (int area = 1; area <= kAreaCount; ++area) {
        EXPECT_EQ(AreaColour(row, area), colours[area - 1]) << "area " << area;
    }
    EXPECT_EQ(row.speed & 0x0F, 3) << "the speed stays";
    EXPECT_EQ(row.speed >> 4, 5);
    EXPECT_EQ(row.direction, 0x21);
    EXPECT_EQ(row.colorindex, 0x43);

    const struct {
        int area;
        int colour;
    } refused[] = {{0, 1}, {7, 1}, {1, -1}, {1, 7}};
    for (const auto& r : refused) {
        LightRecord before = row;
        EXPECT_FALSE(SetAreaColour(row, r.area, r.colour));
        EXPECT_EQ(row.reserved, before.reserved);
        EXPECT_EQ(row.speed, before.speed);
    }
}

TEST(AreaColours, RowsOfEarlierVersionsReadAsTheyDid) {
    // Area 1 shared the high nibble of the speed with area 6; nothing marked it in `reserved`.
    LightRecord old;
    old.speed = 0x42;
    old.direction = 0x0F; // a nibble beyond the seven colours reads as the first
    EXPECT_EQ(AreaColour(old, 1), 4);
    EXPECT_EQ(AreaColour(old, 6), 4);
    EXPECT_EQ(AreaColour(old, 2), 0);
    // Choosing area 1 again gives it its own nibble; area 6 keeps the shared one.
    ASSERT_TRUE(SetAreaColour(old, 1, 2));
    EXPECT_EQ(AreaColour(old, 1), 2);
    EXPECT_EQ(AreaColour(old, 6), 4);
    ASSERT_TRUE(SetAreaColour(old, 6, 1));
    EXPECT_EQ(AreaColour(old, 1), 2);
}

} // namespace
} // namespace kw::test
