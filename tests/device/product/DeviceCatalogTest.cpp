/*
 * Exercises DeviceCatalog on a config.xml and layouts/<device_info>.xml written into a TempDir. A
 * RecordingCatalogView turns each call the catalog makes on its view into a string that the tests
 * compare or search. Each test writes the files, builds a catalog over the folder and calls
 * LoadProductDescription, which by these expectations reads models, modes and software, picks the
 * first model of type 201 and loads its layout. Some tests then clear the recorded calls and call
 * LoadDeviceDefinition for another type. The checks cover number parsing, forward-only search,
 * clamping to byte ranges, and what broken, missing or second layouts leave behind.
 */
#include "app/device/product/DeviceCatalog.h"

#include "tests/device/product/RecordingCatalogView.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace kw {
namespace {

using test::RecordingCatalogView;
using test::TempDir;
using test::WriteFile;

// Board B has two modes, Board A one and the twin none, giving three models and three modes.
// software follows device.info, where the forward search can still reach it.
constexpr const char* kConfig = R"(<?xml version="1.0" encoding="UTF-8"?>
<config>
  <device.info>
    <keyboard name="Board B" device_type="201" device_info="board_b">
      <mode value="0" desc="Cable" vid="0x1209" pid="0x0001" hid_interface="VID_1209&amp;PID_0001&amp;MI_02"/>
      <mode value="2" desc="BLE" vid="1209" pid="00A3" product_name="BT"/>
    </keyboard>
    <keyboard name="Board A" device_type="101" device_info="board_a">
      <mode value="0" vid="0X1209" pid="4"/>
    </keyboard>
    <keyboard name="Board B twin" device_type="201" device_info="twin"/>
  </device.info>
  <software name="Prod" version="1.2">
    <website url="http://w"/><store url="http://s"/><upgrade url="http://u"/><copyright info="(c) us"/>
  </software>
</config>)";

// Layout for Board B, found through its device_info board_b. Its elements appear in the order they
// are searched, since the search only moves forward.
constexpr const char* kLayoutB = R"(<device.info>
  <menu macro="1" light_mode="0"/>
  <function sleep_time="1"/>
  <firmware version="1.00" file="fw.bin" url="http://fw"/>
  <light rgb_keyboard="1" default_mode="2" default_brightness="4" default_speed="3" brightness_max="4" speed_max="5">
    <info name="1001" mode="1" attribute="49"/>
    <info name="1007" mode="6" attribute="512"/>
  </light>
  <Keyboard xpos="10" ypos="150" width="900" height="300" image="b.png" row_count="6" col_count="22">
    <KeyItems>
      <key code="0x29" name="Esc" desc="Escape" key_index="0" row_col="0#0" rect="10#20#30#40"/>
      <key code="3A" name="F1" key_index="1" row_col="0#2" rect="60#20#30#40"/>
    </KeyItems>
  </Keyboard>
</device.info>)";

class DeviceCatalogTest : public ::testing::Test {
protected:
    TempDir dir;
    RecordingCatalogView view;

    void Write(const std::string& relative, const std::string& text) { WriteFile(dir / relative, text); }
    // Each call builds a fresh catalog over the same folder and the same recording view, so tests
    // clear view.calls when only later calls matter.
    DeviceCatalog Catalog() { return DeviceCatalog(dir.path(), view); }
};

// Layout names and product folders outside ASCII are UTF-8 file names (the tests run under the "C"
// locale, where the standard library's conversion of wide text to a path throws).
TEST_F(DeviceCatalogTest, LayoutNamesOutsideAsciiAreFound) {
    const std::string folder = "\xE9\x94\xAE\xE7\x9B\x98"; // 键盘
    std::string config = kConfig;
    // Seven is the length of board_b, and find hits its first occurrence, Board B's device_info,
    // so the layout is looked up under the new non-ASCII name.
    config.replace(config.find("board_b"), 7, "\xE5\xB8\x83\xE5\xB1\x80 b"); // 布局 b
    Write(folder + "/config.xml", config);
    Write(folder + "/layouts/\xE5\xB8\x83\xE5\xB1\x80 b.xml", kLayoutB);
    DeviceCatalog catalog(dir / folder, view);
    catalog.LoadProductDescription();
    // LayoutPath takes the wide name and must give back the UTF-8 bytes the file was written with;
    // two keys in the definition show that the layout really loaded.
    EXPECT_EQ(catalog.LayoutPath(L"\u5E03\u5C40 b"),
              dir / folder / "layouts" / "\xE5\xB8\x83\xE5\xB1\x80 b.xml");
    EXPECT_EQ(catalog.Definition().keys.size(), 2u);
}

TEST_F(DeviceCatalogTest, ReadsModelsModesAndSoftware) {
    Write("config.xml", kConfig);
    Write("layouts/board_b.xml", kLayoutB);
    DeviceCatalog catalog = Catalog();
    catalog.LoadProductDescription();

    ASSERT_EQ(catalog.Keyboards().size(), 3u);
    EXPECT_EQ(catalog.Keyboards()[1].name, L"Board A");
    EXPECT_EQ(catalog.Keyboards()[1].device_type, 101);
    ASSERT_EQ(catalog.Modes().size(), 3u);
    const ModeEntry& ble = catalog.Modes()[1];
    EXPECT_EQ(ble.mode, 2);
    // Numbers without a prefix are read as hexadecimal too: vid 1209 gives 0x1209 and pid 00A3
    // gives 0xA3, which is 163.
    EXPECT_EQ(ble.vid, 0x1209);
    EXPECT_EQ(ble.pid, 0xA3);
    EXPECT_EQ(ble.product_name, L"BT");
    EXPECT_EQ(ble.device_type, 201);
    EXPECT_EQ(ble.device_info, L"board_b");
    // Fields absent from the XML take defaults: connected 0 and reserved -1.
    EXPECT_EQ(ble.connected, 0);
    EXPECT_EQ(ble.reserved, -1);
    EXPECT_EQ(catalog.Modes()[2].vid, 0x1209) << "an upper-case 0X prefix is hexadecimal too";
    EXPECT_EQ(catalog.Modes()[2].pid, 4);
    // The &amp; entity in the attribute comes back as a single &.
    EXPECT_EQ(catalog.Modes()[0].hid_interface, L"VID_1209&PID_0001&MI_02");
    ASSERT_EQ(catalog.KnownDevices().size(), 3u);
    EXPECT_EQ(catalog.KnownDevices()[2].device_type, 101);

    EXPECT_EQ(catalog.Software().version, L"1.2");
    EXPECT_EQ(catalog.Software().website, L"http://w");
    EXPECT_EQ(catalog.Software().store, L"http://s");
    EXPECT_EQ(catalog.Software().upgrade, L"http://u");
    EXPECT_EQ(catalog.Software().copyright, L"(c) us");

    // The first model of type 201 wins; the notifications are registered last.
    EXPECT_EQ(catalog.CurrentKeyboard().name, L"Board B");
    EXPECT_EQ(catalog.CurrentDeviceType(), 201);
    const std::vector<std::string> head(view.calls.begin(), view.calls.begin() + 6);
    EXPECT_EQ(head, (std::vector<std::string>{"AddDevice Board B 201", "AddDevice Board A 101",
                                              "AddDevice Board B twin 201", "Version Ver: 1.2",
                                              "Copyright (c) us", "Store Board B 201"}));
    EXPECT_EQ(view.calls.back(), "Register");
}

TEST_F(DeviceCatalogTest, SoftwareBeforeDeviceInfoIsNotSeen) {
    Write("config.xml", R"(<config><software name="Early" version="9"/>
        <device.info><keyboard name="K" device_type="201" device_info="k"/></device.info></config>)");
    DeviceCatalog catalog = Catalog();
    catalog.LoadProductDescription();
    EXPECT_EQ(catalog.Keyboards().size(), 1u);
    // The software element stands before device.info, so the forward-only search never reaches it:
    // the version stays empty and no Version call is made.
    EXPECT_EQ(catalog.Software().version, L"");
    EXPECT_EQ(view.Count("Version"), 0);
    // The start-up reads the name on its own, from the first software element.
    EXPECT_EQ(DeviceCatalog::ReadSoftwareName(dir / "config.xml"), L"Early");
}

TEST_F(DeviceCatalogTest, MissingOrBrokenConfigLeavesEmptyListsAndStillLoadsAndRegisters) {
    // The null entry runs first, while no config.xml exists yet; later entries overwrite it with
    // broken text. Every pass expects no modes, type 201, and only Register plus a store call
    // whose empty name leaves two spaces.
    for (const char* config :
         {static_cast<const char*>(nullptr), "<config><device.info><keyboard", "not xml"}) {
        if (config) {
            Write("config.xml", config);
        }
        view.calls.clear();
        DeviceCatalog catalog = Catalog();
        catalog.LoadProductDescription();
        EXPECT_TRUE(catalog.Modes().empty());
        EXPECT_EQ(catalog.CurrentDeviceType(), 201);
        EXPECT_EQ(view.calls, (std::vector<std::string>{"Store  201", "Register"}));
    }
    EXPECT_EQ(DeviceCatalog::ReadSoftwareName(dir / "missing.xml"), L"");
}

TEST_F(DeviceCatalogTest, LayoutCapabilitiesReachTheWindows) {
    Write("config.xml", kConfig);
    Write("layouts/board_b.xml", kLayoutB);
    DeviceCatalog catalog = Catalog();
    catalog.LoadProductDescription();
    const DeviceDefinition& d = catalog.Definition();
    // Across the menu tests, macro=1 with light_mode=0 gives 0x43, macro=0 with light_mode=1 gives
    // 0x45, and both 1 give 0x47. So macro adds 0x02 and light_mode adds 0x04 to 0x41.
    EXPECT_EQ(d.menuFlags, 0x43);
    EXPECT_TRUE(view.Has("Tab 1 shown"));
    EXPECT_TRUE(view.Has("Tab 2 shown"));
    EXPECT_TRUE(view.Has("Tab 3 hidden"));
    EXPECT_TRUE(d.sleepTime);
    EXPECT_EQ(d.firmwareUrl, L"http://fw");
    EXPECT_TRUE(view.Has("Firmware shown"));
    EXPECT_TRUE(d.rgbKeyboard);
    EXPECT_EQ(d.defaultMode, 2);
    EXPECT_TRUE(view.Has("Sliders 4 5"));
    ASSERT_EQ(d.lightModes.size(), 2u);
    EXPECT_EQ(d.lightModes[1].name, L"1007");
    EXPECT_EQ(d.lightModes[1].attribute, 0x200);
    // Keys go to the views the menu selects: the key page's (0x01) and the settings page's (0x40).
    EXPECT_EQ(view.Count("Key 1 "), 2);
    EXPECT_EQ(view.Count("Key 64 "), 2);
    // Bit 0x04 is clear in 0x43, so that view gets no keys, while each of the two keys reaches
    // views 1 and 64 once.
    EXPECT_EQ(view.Count("Key 4 "), 0);
    EXPECT_TRUE(view.Has("Picture 1 keyboard/b.png 10,150 900x300"));
    // Code 3A, read as hex, maps to key_index 1, and row_col 0#2 puts it in grid row 0, column 2.
    // Esc at 0x29 has key_index 0 in the colour map.
    EXPECT_EQ(d.matrixIndex.at(0x3A), 1);
    EXPECT_EQ(d.colourIndex.at(0x29), 0);
    EXPECT_EQ(d.grid[0][2], 0x3A);
    EXPECT_EQ(d.rowCount, 6);
    EXPECT_EQ(d.colCount, 22);
}

TEST_F(DeviceCatalogTest, SecondLayoutLeavesNothingOfTheFirst) {
    Write("config.xml", kConfig);
    Write("layouts/board_b.xml", kLayoutB);
    Write("layouts/board_a.xml", R"(<device.info><menu macro="0" light_mode="1"/>
      <Keyboard row_count="1" col_count="3"><KeyItems>
        <key code="4" name="A" key_index="7" row_col="0#1" rect="1#2#3#4"/>
      </KeyItems></Keyboard></device.info>)");
    DeviceCatalog catalog = Catalog();
    catalog.LoadProductDescription();
    view.calls.clear();
    catalog.LoadDeviceDefinition(101);

    const DeviceDefinition& d = catalog.Definition();
    // board_a's menu, with macro 0 and light_mode 1, replaces Board B's 0x43 with 0x45.
    EXPECT_EQ(d.menuFlags, 0x45);
    EXPECT_TRUE(view.Has("Clear 1") && view.Has("Clear 4") && view.Has("Clear 64"));
    EXPECT_EQ(d.keys.size(), 1u);
    // Both maps hold only code 4 mapped to key_index 7; nothing of Board B's two keys survives.
    EXPECT_EQ(d.matrixIndex, (std::map<int, int>{{4, 7}}));
    EXPECT_EQ(d.colourIndex, (std::map<int, int>{{4, 7}}));
    // Counts every non-empty cell in the grid, so any leftover Board B cell would push the count
    // above 1.
    int filled = 0;
    for (const auto& row : d.grid) {
        for (uint8_t cell : row) {
            filled += cell != kEmptyCell ? 1 : 0;
        }
    }
    EXPECT_EQ(filled, 1);
    EXPECT_EQ(d.grid[0][1], 4);
    EXPECT_EQ(d.firmwareUrl, L"") << "the firmware address is cleared when the file has none";
    EXPECT_EQ(view.Count("Firmware"), 0);
}

TEST_F(DeviceCatalogTest, LayoutWithoutMenuKeepsThePreviousPages) {
    Write("config.xml", kConfig);
    Write("layouts/board_b.xml", kLayoutB);
    Write("layouts/board_a.xml", "<device.info><firmware version=\"2\" file=\"\"/></device.info>");
    DeviceCatalog catalog = Catalog();
    catalog.LoadProductDescription();
    view.calls.clear();
    catalog.LoadDeviceDefinition(101);
    // board_a has no menu element, so the flags stay at Board B's 0x43 and no Tab call is made.
    EXPECT_EQ(catalog.Definition().menuFlags, 0x43);
    EXPECT_EQ(view.Count("Tab"), 0);
    EXPECT_TRUE(view.Has("Firmware hidden")) << "a version without a file hides the firmware button";
}

TEST_F(DeviceCatalogTest, MissingLayoutChangesOnlyTypeStoreAndFirmwareAddress) {
    Write("config.xml", kConfig);
    Write("layouts/board_b.xml", kLayoutB);
    DeviceCatalog catalog = Catalog();
    catalog.LoadProductDescription();
    view.calls.clear();
    catalog.LoadDeviceDefinition(101); // board_a.xml does not exist
    EXPECT_EQ(catalog.CurrentDeviceType(), 101);
    EXPECT_EQ(view.calls, (std::vector<std::string>{"Store Board A 101"}));
    EXPECT_EQ(catalog.Definition().firmwareUrl, L"");
    EXPECT_EQ(catalog.Definition().keys.size(), 2u);
    EXPECT_EQ(catalog.Definition().lightModes.size(), 2u);
}

TEST_F(DeviceCatalogTest, ElementsAreSearchedForwardOnly) {
    Write("config.xml", kConfig);
    // `light` stands before `menu`: once `menu` is found, `light` is behind the cursor.
    Write("layouts/board_b.xml", R"(<device.info>
      <light brightness_max="9"><info name="1" mode="1" attribute="1"/></light>
      <menu macro="1" light_mode="1"/>
    </device.info>)");
    DeviceCatalog catalog = Catalog();
    catalog.LoadProductDescription();
    // Only the menu is read, and its macro 1 with light_mode 1 gives 0x47. The light element
    // before it yields no modes and no Sliders call.
    EXPECT_EQ(catalog.Definition().menuFlags, 0x47);
    EXPECT_TRUE(catalog.Definition().lightModes.empty());
    EXPECT_EQ(view.Count("Sliders"), 0);
}

// What the store receives and the keyboard is sent starts from these defaults: they stay inside the
// model's own ranges whatever the file says.
TEST_F(DeviceCatalogTest, LightDefaultsStayInsideTheModelsRanges) {
    struct Case {
        const char* light; // attributes of the light element
        int defaultMode;
        int defaultBrightness;
        int defaultSpeed;
        int brightnessMax;
        int speedMax;
    };
    // For example, default_speed 2147483647 with speed_max 4 gives 4, and default_brightness -7
    // gives 0. brightness_max 99999999999 caps at 255, but speed_max 300 caps at 15, pulling
    // default_speed 20 down to 15. Negative maxima become 0 and pull the defaults to 0.
    // default_mode 4294967297, which would wrap to 1 in 32 bits, saturates to 255.
    const Case cases[] = {
        {R"(default_mode="2" default_brightness="4" default_speed="3" brightness_max="4" speed_max="5")", 2,
         4, 3, 4, 5},
        {R"(default_speed="2147483647" speed_max="4" brightness_max="4" default_brightness="-7")", 0, 0, 4, 4,
         4},
        {R"(default_brightness="9" brightness_max="5" default_speed="99999999999" speed_max="3")", 0, 5, 3, 5,
         3},
        {R"(brightness_max="99999999999" speed_max="300" default_brightness="300" default_speed="20")", 0,
         255, 15, 255, 15},
        {R"(brightness_max="-3" speed_max="-3" default_brightness="2" default_speed="2")", 0, 0, 0, 0, 0},
        {R"(default_mode="4294967297")", 255, 0, 0, 0, 0},
        {R"(default_mode="-2")", 0, 0, 0, 0, 0},
    };
    Write("config.xml", kConfig);
    for (const Case& c : cases) {
        // Only the layout changes between passes, and its light element carries just the case's
        // attributes, so anything unset falls to 0.
        Write("layouts/board_b.xml", std::string("<device.info><light ") + c.light + "/></device.info>");
        view.calls.clear();
        DeviceCatalog catalog = Catalog();
        catalog.LoadProductDescription();
        const DeviceDefinition& d = catalog.Definition();
        EXPECT_EQ(d.defaultMode, c.defaultMode) << c.light;
        EXPECT_EQ(d.defaultBrightness, c.defaultBrightness) << c.light;
        EXPECT_EQ(d.defaultSpeed, c.defaultSpeed) << c.light;
        EXPECT_EQ(d.brightnessMax, c.brightnessMax) << c.light;
        EXPECT_EQ(d.speedMax, c.speedMax) << c.light;
        // The Sliders call carries the clamped maxima, the same values stored in the definition.
        EXPECT_TRUE(view.Has("Sliders " + std::to_string(c.brightnessMax) + " " + std::to_string(c.speedMax)))
            << c.light;
    }
}

// A lighting mode is sent as one byte: a mode number outside 0-255 names no mode the keyboard has.
TEST_F(DeviceCatalogTest, LightModesOutsideAByteAreLeftOut) {
    Write("config.xml", kConfig);
    // Mode 4294967298 would wrap to 2 in 32 bits, and 256 and -1 fall outside a byte, so only 1001
    // and 1005 stay. An oversized attribute alone does not drop 1005.
    Write("layouts/board_b.xml", R"(<device.info><light>
      <info name="1001" mode="1" attribute="1"/>
      <info name="1002" mode="4294967298" attribute="1"/>
      <info name="1003" mode="256" attribute="1"/>
      <info name="1004" mode="-1" attribute="1"/>
      <info name="1005" mode="255" attribute="99999999999"/>
    </light></device.info>)");
    DeviceCatalog catalog = Catalog();
    catalog.LoadProductDescription();
    const std::vector<LightModeEntry>& modes = catalog.Definition().lightModes;
    ASSERT_EQ(modes.size(), 2u);
    EXPECT_EQ(modes[0].name, L"1001");
    EXPECT_EQ(modes[1].name, L"1005");
    EXPECT_EQ(modes[1].mode, 255);
}

TEST_F(DeviceCatalogTest, BrokenLayoutCountsAsMissing) {
    Write("config.xml", kConfig);
    Write("layouts/board_b.xml", kLayoutB);
    DeviceCatalog catalog = Catalog();
    catalog.LoadProductDescription();
    // The layout is rewritten as truncated XML after the first load, so the reload fails to parse.
    // The store call is the only one made, and Board B's keys are kept.
    Write("layouts/board_b.xml", "<device.info><menu/><Keyboard><KeyItems><key code=\"4\"/>");
    view.calls.clear();
    catalog.LoadDeviceDefinition(201);
    EXPECT_EQ(view.calls, (std::vector<std::string>{"Store Board B 201"}));
    EXPECT_EQ(catalog.Definition().keys.size(), 2u);
}

TEST_F(DeviceCatalogTest, UnknownDeviceTypeLeavesNameAndLayoutEmpty) {
    Write("config.xml", kConfig);
    DeviceCatalog catalog = Catalog();
    catalog.LoadProductDescription();
    view.calls.clear();
    // Type 555 matches no model, so the store call gets an empty name, yet the type is still
    // taken.
    catalog.LoadDeviceDefinition(555);
    EXPECT_EQ(catalog.CurrentKeyboard().name, L"");
    EXPECT_EQ(catalog.CurrentDeviceType(), 555);
    EXPECT_TRUE(view.Has("Store  555"));
}

} // namespace
} // namespace kw
