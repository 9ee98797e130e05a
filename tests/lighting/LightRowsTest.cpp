// The lighting rows created for a model the first time, and the direction values.

#include "app/lighting/LightRows.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace kw::test {
namespace {

// A layout with two modes, 1 and 6, whose default mode 6 is the second one, so the active mode
// read back can't be mistaken for the first row's mode number.
DeviceDefinition TwoModes() {
    DeviceDefinition layout;
    layout.lightModes = {{L"1001", 1, 0x031}, {L"1006", 6, 0x100}};
    layout.defaultMode = 6;
    layout.defaultBrightness = 5;
    layout.defaultSpeed = 2;
    return layout;
}

TEST(LightRows, CreatedOnceWithTheLayoutDefaults) {
    // Each pair is a device type and the direction a fresh row is expected to get: type 201
    // expects 2, types 101 and 301 expect 0. Each pass opens its own temporary store, so no pass
    // sees rows left by another.
    for (const auto& [deviceType, direction] : {std::pair{201, 2}, {101, 0}, {301, 0}}) {
        TempDir dir;
        ConfigStore store;
        ASSERT_TRUE(store.OpenStore(dir.path(), L"K1"));
        ASSERT_TRUE(CreateLightRows(store, 1, TwoModes(), deviceType));
        LightRecord row;
        ASSERT_EQ(store.GetLightMode(1, 1, row), RowRead::Found);
        EXPECT_EQ(row.name, L"1001");
        EXPECT_EQ(row.config_func, 0x031);
        EXPECT_EQ(row.brightness, 5);
        EXPECT_EQ(row.speed, 2);
        EXPECT_EQ(row.direction, direction) << deviceType;
        EXPECT_EQ(row.colorful, 1);
        EXPECT_EQ(row.color_value, 255);
        // The active mode comes from the layout's defaultMode 6, even though mode 1 is the first
        // row in the layout.
        EXPECT_EQ(store.GetActiveLightMode(1), 6);

        // An edited row followed by a second creation checks that existing rows stop the creation:
        // the count stays 2 and the brightness stays 1, not the default 5.
        row.brightness = 1;
        ASSERT_TRUE(store.UpdateLightMode(1, 1, row));
        ASSERT_TRUE(CreateLightRows(store, 1, TwoModes(), deviceType)); // rows exist: left alone
        EXPECT_EQ(store.CountLightModes(1), 2);
        ASSERT_EQ(store.GetLightMode(1, 1, row), RowRead::Found);
        EXPECT_EQ(row.brightness, 1);
    }
}

TEST(LightRows, ModesMissingAfterAnInterruptedCreationAreAdded) {
    // A third mode, 4, makes the layout list longer than what the cut-short creation left behind.
    DeviceDefinition layout = TwoModes();
    layout.lightModes.push_back({L"1004", 4, 0x003});
    TempDir dir;
    ConfigStore store;
    ASSERT_TRUE(store.OpenStore(dir.path(), L"K1"));
    // What a creation cut short left: the first mode's row, no current mode.
    LightRecord first;
    first.profile = 1;
    first.mode = 1;
    first.brightness = 1;
    ASSERT_NE(store.AddLightMode(first), 0);

    ASSERT_TRUE(CreateLightRows(store, 1, layout, 101));
    std::vector<LightRecord> rows;
    // The listed rows come back in layout order here: rows[0] is the row stored before the call,
    // and rows[2] is the added mode 4, which gets the layout's default brightness 5.
    ASSERT_EQ(store.ListLightModes(1, rows), 3);
    EXPECT_EQ(rows[0].brightness, 1) << "an existing row is left as it is";
    EXPECT_EQ(rows[2].mode, 4);
    EXPECT_EQ(rows[2].brightness, 5);
    EXPECT_EQ(store.GetActiveLightMode(1), 6);

    LightRecord row;
    // A known mode with an edit callback reports Stored and becomes active. An unknown mode 9
    // reports NoSuchMode and leaves the active mode at 4.
    EXPECT_EQ(StoreLightMode(
                  store, 1, layout, 101, 4, [](LightRecord& edit) { edit.speed = 3; }, row),
              ModeChange::Stored);
    EXPECT_EQ(store.GetActiveLightMode(1), 4);
    EXPECT_EQ(StoreLightMode(
                  store, 1, layout, 101, 9, [](LightRecord&) {}, row),
              ModeChange::NoSuchMode);
    EXPECT_EQ(store.GetActiveLightMode(1), 4);
}

TEST(LightRows, DirectionValuesOfTheDeviceTypes) {
    // Types 200 and 299 give left 1 and right 2, while types 101 and 300 give left 0 and right 1.
    EXPECT_EQ(LeftDirection(200), 1);
    EXPECT_EQ(RightDirection(299), 2);
    EXPECT_EQ(LeftDirection(101), 0);
    EXPECT_EQ(RightDirection(101), 1);
    EXPECT_EQ(RightDirection(300), 1);
}

} // namespace
} // namespace kw::test
