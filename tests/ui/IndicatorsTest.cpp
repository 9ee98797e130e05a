// The device, battery and update indicators: the device list's items, rows, current item and presses;
// the battery's fill, percentage and charging mark; the level control's segments and releases; the
// update badge; the download button's progress picture. Driven through injected input on the
// off-screen window system and checked on the pixels it presents.

#include "UiTestSupport.h"

#include "tests/support/TestSupport.h"
#include "ui/controls/BatteryCtrl.h"
#include "ui/controls/CDeviceCtrl.h"
#include "ui/controls/ControlPalette.h"
#include "ui/controls/DownloadButton.h"
#include "ui/controls/MLevelCtrl.h"
#include "ui/controls/UpgradeButton.h"
#include "ui/framework/ControlFactory.h"
#include "ui/framework/MPanel.h"
#include "ui/framework/Manager.h"

#include <atomic>
#include <climits>
#include <thread>

namespace vellum::test {
namespace {

constexpr ARGB kRed(0xFFFF0000);
constexpr ARGB kGreen(0xFF00FF00);
constexpr ARGB kBlue(0xFF0000FF);
constexpr ARGB kYellow(0xFFFFFF00);
constexpr ARGB kMagenta(0xFFFF00FF);
constexpr ARGB kGrey(0xFF808080);
// A glyph that fills its whole cell, so that its middle shows the text colour unblended.
constexpr const wchar_t* kBlock = L"\u2588";

// Records the repaint requests of the controls made with it as their parent.
class RepaintCounter : public MObject {
public:
    long OnControlUpdate(CRect, int redraw, MControl*) override {
        ++(redraw ? redraws : copies);
        return 0;
    }
    int redraws = 0;
    int copies = 0;
};

std::uint8_t Channel(std::uint32_t pixel, int shift) {
    return static_cast<std::uint8_t>(pixel >> shift);
}

class Indicators : public SkinnedDialogUi {
protected:
    void Strip(const char* name, const std::vector<ARGB>& colors, int width, int height) {
        WriteStrip(Manager::GetSkinFolder() / name, colors, width, height);
    }
    std::uint32_t PixelAt(int x, int y) {
        Settle();
        return screen->Pixel(hwnd, x, y);
    }
    std::uint32_t Background() { return PixelAt(395, 295); }
    // Pixels of `rect` where magenta text covers more than half of what lies beneath (blue, green or
    // the window).
    int MagentaPixels(const CRect& rect) {
        Settle();
        int count = 0;
        for (int y = rect.top; y < rect.bottom; ++y) {
            for (int x = rect.left; x < rect.right; ++x) {
                const std::uint32_t p = screen->Pixel(hwnd, x, y);
                count += Channel(p, 16) > 0x80 && Channel(p, 8) < 0x80 && Channel(p, 0) > 0x80;
            }
        }
        return count;
    }
    void Press(CPoint p) {
        DeliverPointerMove(hwnd, p);
        DeliverButton(hwnd, 1, true, p);
        DispatchPendingMessages();
    }
    void Release(CPoint p) {
        DeliverButton(hwnd, 1, false, p);
        DispatchPendingMessages();
    }
    void ClickAt(CPoint p) {
        Press(p);
        Release(p);
    }
};

// ---- the device list ----

constexpr unsigned kDevicesId = 56;
constexpr int kTypeA = 0x3001;
constexpr int kTypeB = 0x3002;
constexpr int kTypeC = 0x3003;

// A 200 x 180 list at (20, 20) with the two-slice strip (listed red, connected green), a blue block as
// every name and keyboards A and B added hidden.
class Devices : public Indicators {
protected:
    void SetUp() override {
        Indicators::SetUp();
        Strip("img_device_state.png", {kRed, kGreen}, 40, 40);
        devices = dialog.CreateControl<CDeviceCtrl>(kDevicesId, CRect(20, 20, 220, 200));
        ASSERT_EQ(devices->SetImage(L"img_device_state.png", 2), 1);
        devices->SetFont(L"DejaVu Sans", 20, 0);
        devices->SetTextColor(kBlue);
        EXPECT_EQ(devices->AddDevice(kBlock, 1, 2, kTypeA, false), 0);
        EXPECT_EQ(devices->AddDevice(kBlock, 3, 4, kTypeB, false), 1);
    }
    // The face of the row whose top is `top` pixels below the list's, and the middle of its name.
    std::uint32_t RowFace(int top) { return PixelAt(25, 20 + top + 19); }
    std::uint32_t RowText(int top) { return PixelAt(120, 20 + top + 19); }
    std::vector<unsigned> Presses() const {
        std::vector<unsigned> out;
        for (const Notification& n : Codes(kDevicesId)) {
            EXPECT_EQ(n.code, kNotifyPress);
            out.push_back(n.wParam);
        }
        return out;
    }

    CDeviceCtrl* devices = nullptr;
};

TEST_F(Devices, ConnectedRowsComeFirstAndListedRowsShowOnlyWhileOneIsConnected) {
    const std::uint32_t background = Background();
    EXPECT_EQ(RowFace(0), background);

    EXPECT_EQ(devices->SetDeviceState(kTypeA, DeviceItem::kConnected), 1);
    EXPECT_TRUE(devices->GetItemRect(0).IsRectEmpty()); // a row is placed by the paint that draws it
    Settle();
    EXPECT_EQ(devices->GetItemRect(0), CRect(0, 0, 200, 38));
    EXPECT_EQ(RowFace(0), kGreen.Value());
    EXPECT_EQ(RowText(0), kBlue.Value());
    EXPECT_EQ(RowFace(50), background);

    EXPECT_EQ(devices->SetDeviceState(kTypeB, DeviceItem::kListed), 1);
    EXPECT_EQ(RowFace(0), kGreen.Value());
    EXPECT_EQ(RowFace(50), kRed.Value());
    EXPECT_EQ(RowText(50), kGrey.Value());
    EXPECT_EQ(PixelAt(25, 20 + 44), background); // the 12 pixels between the rows
    EXPECT_EQ(devices->GetItemRect(1), CRect(0, 50, 200, 88));
    EXPECT_EQ(devices->GetConnectCount(), 1);
    EXPECT_EQ(devices->GetCurDeviceType(), kTypeB); // a state other than hidden makes the item current

    // A connected item later in the list still takes the top row.
    EXPECT_EQ(devices->AddDevice(kBlock, 0, 0, kTypeC, true), 2);
    EXPECT_EQ(devices->GetItemState(2), DeviceItem::kListed);
    devices->SetDeviceState(kTypeA, DeviceItem::kListed);
    devices->SetDeviceState(kTypeC, DeviceItem::kConnected);
    Settle();
    EXPECT_EQ(devices->GetItemRect(2), CRect(0, 0, 200, 38));
    EXPECT_EQ(devices->GetItemRect(0), CRect(0, 50, 200, 88));
    EXPECT_EQ(devices->GetItemRect(1), CRect(0, 100, 200, 138));
    EXPECT_EQ(RowFace(100), kRed.Value());

    // Nothing connected: the listed items are not drawn either.
    devices->SetDeviceState(kTypeC, DeviceItem::kListed);
    EXPECT_EQ(devices->GetConnectCount(), 0);
    EXPECT_EQ(RowFace(0), background);
    EXPECT_EQ(RowFace(50), background);
    EXPECT_EQ(devices->GetCurDeviceType(), 0);
}

TEST_F(Devices, IndexesStatesAndTypesOutsideTheListChangeNothing) {
    devices->SetDeviceState(kTypeA, DeviceItem::kConnected);
    for (int index : {-1, 2, INT_MAX, INT_MIN}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(devices->GetItemState(index), -1);
        EXPECT_EQ(devices->GetItemName(index), L"");
        EXPECT_TRUE(devices->GetItemRect(index).IsRectEmpty());
    }
    const struct {
        int type;
        int state;
    } refused[] = {{kTypeB, -1}, {kTypeB, 3}, {kTypeB, INT_MAX}, {kTypeB, INT_MIN}, {0x9999, 1}, {0x9999, 0}};
    for (const auto& c : refused) {
        SCOPED_TRACE(testing::Message() << c.type << " " << c.state);
        EXPECT_EQ(devices->SetDeviceState(c.type, c.state), 0);
        EXPECT_EQ(devices->GetItemState(0), DeviceItem::kConnected);
        EXPECT_EQ(devices->GetItemState(1), DeviceItem::kHidden);
        EXPECT_EQ(devices->GetCurrentItem(), 0);
        EXPECT_EQ(devices->GetConnectCount(), 1);
        EXPECT_EQ(devices->GetCurDeviceType(), kTypeA);
    }
    EXPECT_EQ(devices->GetItemCount(), 2);
    EXPECT_EQ(devices->GetItemName(1), kBlock);
}

TEST_F(Devices, AResetKeepsTheCurrentTypeUntilTheNextCountAndClearingForgetsIt) {
    devices->SetDeviceState(kTypeA, DeviceItem::kConnected);
    devices->SetDeviceState(kTypeB, DeviceItem::kConnected);
    EXPECT_EQ(devices->GetConnectCount(), 2);
    devices->ResetAllState();
    EXPECT_EQ(devices->GetItemState(0), DeviceItem::kHidden);
    EXPECT_EQ(devices->GetItemState(1), DeviceItem::kHidden);
    EXPECT_EQ(devices->GetCurDeviceType(), kTypeB);
    EXPECT_EQ(devices->GetConnectCount(), 2);
    EXPECT_EQ(RowFace(0), Background());

    // The scan that follows the reset finds only A.
    devices->SetDeviceState(kTypeA, DeviceItem::kConnected);
    EXPECT_EQ(devices->GetConnectCount(), 1);
    EXPECT_EQ(devices->GetCurDeviceType(), kTypeA);

    devices->ClearList();
    EXPECT_EQ(devices->GetItemCount(), 0);
    EXPECT_EQ(devices->GetConnectCount(), 0);
    EXPECT_EQ(devices->GetCurrentItem(), -1);
    EXPECT_EQ(devices->GetCurDeviceType(), 0);
    EXPECT_EQ(devices->SetDeviceState(kTypeA, DeviceItem::kConnected), 0);
    EXPECT_EQ(devices->GetCurDeviceType(), 0);
}

TEST_F(Devices, PressingAShownRowMakesItCurrentAndReportsItsIndex) {
    devices->SetDeviceState(kTypeB, DeviceItem::kConnected);
    devices->SetDeviceState(kTypeA, DeviceItem::kListed);
    Settle(); // B in the top row, A below it
    EXPECT_EQ(devices->GetCurrentItem(), 0);

    const CPoint rowA(100, 20 + 50 + 10);
    DeliverPointerMove(hwnd, rowA);
    DispatchPendingMessages();
    EXPECT_EQ(devices->GetHoveredItem(), 0);
    EXPECT_EQ(screen->Cursor(hwnd), CursorShape::Hand);
    ClickAt(rowA);
    EXPECT_EQ(devices->GetCurrentItem(), 0);
    EXPECT_EQ(devices->GetCurDeviceType(), kTypeA);
    ClickAt(CPoint(100, 30));
    EXPECT_EQ(devices->GetCurDeviceType(), kTypeB);
    EXPECT_EQ(Presses(), (std::vector<unsigned>{0, 1}));

    // The gap between the rows and the empty part below them: nothing.
    for (CPoint nowhere : {CPoint(100, 20 + 44), CPoint(100, 190)}) {
        ClickAt(nowhere);
        EXPECT_EQ(devices->GetHoveredItem(), -1);
        EXPECT_EQ(screen->Cursor(hwnd), CursorShape::Arrow);
    }
    EXPECT_EQ(devices->GetCurDeviceType(), kTypeB);
    EXPECT_EQ(Presses(), (std::vector<unsigned>{0, 1}));

    // A row hidden after the pointer came onto it is no longer there to press.
    DeliverPointerMove(hwnd, rowA);
    DispatchPendingMessages();
    devices->SetDeviceState(kTypeA, DeviceItem::kHidden);
    DeliverButton(hwnd, 1, true, rowA);
    DeliverButton(hwnd, 1, false, rowA);
    DispatchPendingMessages();
    EXPECT_EQ(devices->GetCurDeviceType(), kTypeB);

    // Disabled: the mouse changes nothing.
    devices->SetDeviceState(kTypeA, DeviceItem::kListed);
    devices->SetEnabled(0);
    ClickAt(rowA);
    EXPECT_EQ(devices->GetCurDeviceType(), kTypeA); // made current by SetDeviceState, not the press
    EXPECT_EQ(Presses(), (std::vector<unsigned>{0, 1}));
}

TEST_F(Devices, AWorkerMayChangeTheItemsWhileTheWindowPaintsAndIsPressed) {
    std::atomic<bool> done = false;
    std::thread worker([&] {
        for (int round = 0; round < 200; ++round) {
            devices->AddDevice(kBlock, round, 0, kTypeC + round % 4, round % 2 == 0);
            devices->SetDeviceState(kTypeC + round % 4, 1 + round % 2);
            if (round % 50 == 49) {
                devices->ResetAllState();
                devices->ClearList();
            }
        }
        done = true;
    });
    while (!done) {
        ClickAt(CPoint(100, 30 + (devices->GetItemCount() % 3) * 50));
        Settle();
    }
    worker.join();
    EXPECT_EQ(devices->GetItemCount(), 0);
    EXPECT_EQ(devices->GetCurDeviceType(), 0);
    for (const Notification& n : Codes(kDevicesId)) {
        EXPECT_LT(n.wParam, 50u); // never more than a round's items
    }
}

// ---- the battery ----

// A 100 x 30 battery at (20, 100): a blue 40 x 20 outline, a green fill, a yellow 12 x 20 charging
// mark, magenta text.
class Battery : public Indicators {
protected:
    void SetUp() override {
        Indicators::SetUp();
        Strip("icon/icon_battery_bkg.png", {kBlue}, 40, 20);
        Strip("icon/icon_batteryvalue.png", {kGreen}, 40, 20);
        Strip("icon/icon_charge.png", {kYellow}, 12, 20);
        battery = dialog.CreateControl<BatteryCtrl>(8, CRect(20, 100, 120, 130));
        EXPECT_EQ(battery->SetImage(L"icon/icon_battery_bkg.png", 3), 1);
        EXPECT_EQ(battery->SetBatteryIcon(L"icon/icon_batteryvalue.png", L"icon/icon_charge.png"), 1);
        battery->SetFont(L"DejaVu Sans", 14, 1);
        battery->SetTextColor(kMagenta);
    }
    BatteryCtrl* battery = nullptr;
};

TEST_F(Battery, TheFillFollowsTheLevelAndChargingShowsTheMarkInstead) {
    EXPECT_EQ(battery->GetOutlineSize(), CSize(40, 20));
    const struct {
        int level, charging;
        int storedLevel, storedCharging;
        int fillWidth; // of the 40-pixel fill
        const wchar_t* title;
        bool text;
    } cases[] = {
        {57, 0, 57, 0, 22, L"57%", true},    {0, 0, 0, 0, 0, L"", false},
        {100, 0, 100, 0, 40, L"100%", true}, {57, 1, 57, 1, 22, L"", false},
        {150, 0, 100, 0, 40, L"100%", true}, {-5, 0, 0, 0, 0, L"", false},
        {1, 0, 1, 0, 0, L"1%", true},        {57, 2, 57, 0, 22, L"57%", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.level << " " << c.charging);
        battery->SetBatteryInfo(c.level, c.charging);
        EXPECT_EQ(battery->GetLevel(), c.storedLevel);
        EXPECT_EQ(battery->GetCharging(), c.storedCharging);
        EXPECT_EQ(battery->GetTitle(), c.title);
        const bool charging = c.storedCharging == 1;
        EXPECT_EQ(battery->FillWidth(), c.fillWidth);
        // Along the outline's top rows, above the text: the fill up to its cut, the outline after it.
        if (!charging && c.fillWidth > 0) {
            EXPECT_EQ(PixelAt(20 + c.fillWidth - 1, 101), kGreen.Value());
        }
        if (charging || c.fillWidth < 40) {
            EXPECT_EQ(PixelAt(20 + (charging ? 0 : c.fillWidth), 101), kBlue.Value());
        }
        // The mark: 5 pixels right of the outline, centred in the height.
        EXPECT_EQ(PixelAt(20 + 45, 100 + 5), charging ? kYellow.Value() : Background());
        EXPECT_EQ(PixelAt(20 + 56, 100 + 24), charging ? kYellow.Value() : Background());
        EXPECT_EQ(MagentaPixels(CRect(20, 100, 60, 130)) > 0, c.text);
    }
}

TEST_F(Battery, OnlyAChangeRepaintsAndMissingPicturesAreLeftOut) {
    RepaintCounter owner;
    BatteryCtrl lone(&owner, 1, CRect(0, 0, 60, 20));
    EXPECT_EQ(lone.GetLevel(), 100);
    EXPECT_EQ(lone.GetTitle(), L"100%");
    const int before = owner.redraws;
    lone.SetBatteryInfo(100, 0);
    lone.SetBatteryInfo(150, 0); // still 100
    EXPECT_EQ(owner.redraws, before);
    lone.SetBatteryInfo(100, 1);
    lone.SetBatteryInfo(100, 1);
    EXPECT_EQ(owner.redraws, before + 1);

    // A missing outline leaves none; missing icons still answer 1 and draw nothing.
    EXPECT_EQ(battery->SetImage(L"icon/missing.png", 1), 0);
    EXPECT_EQ(battery->GetOutlineSize(), CSize(0, 0));
    EXPECT_EQ(battery->SetBatteryIcon(L"icon/missing.png", nullptr), 1);
    battery->SetBatteryInfo(50, 1);
    battery->SetBatteryInfo(50, 0);
    EXPECT_EQ(battery->FillWidth(), 0);
    const std::uint32_t background = Background();
    EXPECT_EQ(PixelAt(25, 101), background);
    EXPECT_EQ(PixelAt(70, 115), background);
}

// ---- the level control ----

TEST_F(Indicators, LevelSegmentsMapReleasesToLevelsAndReportTheChange) {
    constexpr unsigned kLevelId = 9;
    auto* level = dialog.CreateControl<MLevelCtrl>(kLevelId, CRect(20, 150, 255, 190));
    EXPECT_EQ(level->SegmentCount(), 16);
    EXPECT_EQ(level->SegmentRect(0), CRect(20, 150, 29, 162));
    EXPECT_EQ(level->SegmentRect(15), CRect(20 + 15 * 14, 150, 20 + 15 * 14 + 9, 162));
    EXPECT_TRUE(level->SegmentRect(16).IsRectEmpty());
    EXPECT_TRUE(level->SegmentRect(-1).IsRectEmpty());

    // In the gap after the first segment, beneath the bar, outside: the level stays.
    for (CPoint miss : {CPoint(31, 155), CPoint(25, 170)}) {
        ClickAt(miss);
    }
    Press(CPoint(25, 155));
    Release(CPoint(300, 155));
    EXPECT_EQ(level->GetLevelValue(), 0);
    EXPECT_TRUE(Codes(kLevelId).empty());

    ClickAt(CPoint(20 + 3 * 14 + 4, 160));
    EXPECT_EQ(level->GetLevelValue(), 3);
    ClickAt(CPoint(20 + 3 * 14 + 4, 160)); // the same level: nothing to report
    ClickAt(CPoint(20 + 15 * 14, 150));
    const auto codes = Codes(kLevelId);
    ASSERT_EQ(codes.size(), 2u);
    EXPECT_EQ(codes[0].code, kNotifyClick);
    EXPECT_EQ(codes[0].wParam, 3u);
    EXPECT_EQ(codes[1].wParam, 15u);

    // Lit up to the level: segment 3 yellow inside with a grey edge, segment 4 grey.
    level->SetLevelValue(3);
    const std::uint32_t lit = PixelAt(20 + 3 * 14 + 4, 155);
    EXPECT_GT(Channel(lit, 16), 0xF0);
    EXPECT_GT(Channel(lit, 8), 0xD0);
    EXPECT_LT(Channel(lit, 0), 0x20);
    const std::uint32_t edge = PixelAt(20 + 3 * 14, 155);
    const std::uint32_t unlit = PixelAt(20 + 4 * 14 + 4, 155);
    EXPECT_EQ(edge, unlit);
    EXPECT_NEAR(Channel(unlit, 16), Channel(unlit, 0), 2); // grey
    EXPECT_GT(Channel(unlit, 16), 0x90);

    // Disabled: releases are not taken.
    level->SetEnabled(0);
    ClickAt(CPoint(25, 155));
    EXPECT_EQ(level->GetLevelValue(), 3);
}

TEST_F(Indicators, LevelValuesAreClampedIntoTheRangeAndOnlyAChangeRepaints) {
    RepaintCounter owner;
    MLevelCtrl level(&owner, 1, CRect(0, 0, 235, 40));
    const struct {
        int minimum, maximum, set, expected, segments;
    } cases[] = {
        {0, 15, 20, 15, 16},
        {0, 15, -3, 0, 16},
        {0, 15, 7, 7, 16},
        {5, 10, 2, 5, 6},
        {5, 10, INT_MAX, 10, 6},
        {0, 100, 50, 50, 0},         // 101 segments do not fit 235 pixels
        {10, 5, 7, 10, 0},           // a reversed range has no segments
        {INT_MIN, INT_MAX, 7, 7, 0}, // the count does not overflow
        {INT_MAX, INT_MAX, 0, INT_MAX, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.minimum << ".." << c.maximum << " " << c.set);
        level.SetRangeValue(c.minimum, c.maximum);
        EXPECT_EQ(level.SetLevelValue(c.set), c.expected);
        EXPECT_EQ(level.GetLevelValue(), c.expected);
        EXPECT_EQ(level.SegmentCount(), c.segments);
    }

    level.SetRangeValue(0, 15);
    level.SetLevelValue(4);
    const int before = owner.redraws;
    EXPECT_EQ(level.SetLevelValue(4), 4);
    EXPECT_EQ(level.SetLevelValue(40), 15);
    EXPECT_EQ(level.SetLevelValue(99), 15);
    EXPECT_EQ(owner.redraws, before + 1);

    // The range alone does not move the level.
    level.SetRangeValue(0, 10);
    EXPECT_EQ(level.GetLevelValue(), 15);

    level.SetTitle(L"亮度 ");
    EXPECT_EQ(level.LevelText(), L"亮度 15");
    level.SetRangeValue(0, 100);
    EXPECT_EQ(level.LevelText(), L"亮度 15%");
}

// ---- the update and download buttons ----

TEST_F(Indicators, UpgradeBadgeStandsInEveryStateAndTheButtonKeepsTheCursor) {
    Strip("btn_apply.png", {kRed, kGreen, kBlue, kGrey}, 24, 24);
    constexpr unsigned kUpgradeId = 244;
    auto* upgrade = dialog.CreateControl<UpgradeButton>(kUpgradeId, CRect(20, 20, 140, 60), L"");
    ASSERT_EQ(upgrade->SetImage(L"btn_apply.png", 4), 1);
    upgrade->SetTextColor(ARGB(0xFFFFFFFF));
    // Inside the disc, clear of the digit; and the digit's box.
    const CPoint disc(140 - 13, 20 + 10);
    const CRect digit(140 - 15, 21, 140 + 1, 37);
    auto whitePixels = [&] {
        Settle();
        int count = 0;
        for (int y = digit.top; y < digit.bottom; ++y) {
            for (int x = digit.left; x < digit.right; ++x) {
                const std::uint32_t p = screen->Pixel(hwnd, x, y);
                count += Channel(p, 8) > 0xC0 && Channel(p, 0) > 0xC0;
            }
        }
        return count;
    };
    EXPECT_EQ(PixelAt(disc.x, disc.y), kRed.Value()); // the normal slice
    EXPECT_EQ(whitePixels(), 0);

    RepaintCounter owner;
    UpgradeButton lone(&owner, 1, CRect(0, 0, 100, 30), L"");
    const int before = owner.redraws;
    lone.SetUpgradeStatus(1);
    lone.SetUpgradeStatus(1);
    EXPECT_EQ(owner.redraws, before + 1);
    EXPECT_EQ(lone.GetUpgradeStatus(), 1);
    // Hover and press only show another cached picture.
    const int copies = owner.copies;
    lone.OnControlMouseMove(0, CPoint(10, 10));
    lone.OnControlLButtonDown(0, CPoint(10, 10));
    EXPECT_EQ(owner.copies, copies + 2);
    EXPECT_EQ(owner.redraws, before + 1);

    upgrade->SetUpgradeStatus(1);
    const std::uint32_t badge = PixelAt(disc.x, disc.y);
    EXPECT_EQ(badge, UpgradeButton::kBadgeColor.Value());
    EXPECT_GT(whitePixels(), 0);
    DeliverPointerMove(hwnd, CPoint(60, 40));
    DispatchPendingMessages();
    EXPECT_EQ(upgrade->GetState(), MButton::kHover);
    EXPECT_EQ(PixelAt(60, 40), kGreen.Value());
    EXPECT_EQ(PixelAt(disc.x, disc.y), badge);
    EXPECT_GT(whitePixels(), 0);
    EXPECT_EQ(screen->Cursor(hwnd), CursorShape::Arrow);

    ClickAt(CPoint(60, 40));
    Press(CPoint(60, 40));
    Release(CPoint(300, 250));
    const auto codes = Codes(kUpgradeId);
    ASSERT_EQ(codes.size(), 3u);
    EXPECT_EQ(codes[0].code, kNotifyPress);
    EXPECT_EQ(codes[1].code, kNotifyClick);
    EXPECT_EQ(codes[2].code, kNotifyPress);

    upgrade->SetUpgradeStatus(0);
    EXPECT_EQ(PixelAt(disc.x, disc.y), kRed.Value());
    upgrade->SetEnabled(0);
    EXPECT_EQ(upgrade->GetState(), MButton::kDisabled);
    EXPECT_EQ(PixelAt(60, 40), kGrey.Value());
}

TEST_F(Indicators, DownloadButtonShowsItsProgressAndStillReportsPresses) {
    Strip("btn_apply.png", {kRed, kGreen, kBlue, kGrey}, 24, 24);
    constexpr unsigned kDownloadId = 245;
    auto* download = dialog.CreateControl<DownloadButton>(kDownloadId, CRect(20, 20, 120, 60), L"");
    ASSERT_EQ(download->SetImage(L"btn_apply.png", 4), 1);
    download->SetFont(L"DejaVu Sans", 16, 1);
    download->SetTextColor(kMagenta);

    const struct {
        int set, stored, doneWidth;
    } cases[] = {{40, 40, 40}, {-5, 0, 0}, {150, 100, 100}, {1, 1, 1}, {0, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.set);
        EXPECT_EQ(download->SetDownloadProcess(c.set), c.stored);
        EXPECT_EQ(download->GetDownloadProcess(), c.stored);
        EXPECT_EQ(download->DoneWidth(), c.doneWidth);
    }

    // A button while there is no progress: the hover slice over the whole control.
    DeliverPointerMove(hwnd, CPoint(100, 55));
    DispatchPendingMessages();
    EXPECT_EQ(PixelAt(25, 25), kGreen.Value());
    EXPECT_EQ(PixelAt(100, 25), kGreen.Value());
    EXPECT_EQ(MagentaPixels(CRect(20, 20, 120, 60)), 0);

    // At 40 %: slice 1 over the first 40 pixels, slice 0 after them, the percentage on top, the same
    // picture while hovered and pressed.
    download->SetDownloadProcess(40);
    for (int pressed = 0; pressed < 2; ++pressed) {
        SCOPED_TRACE(pressed);
        EXPECT_EQ(PixelAt(25, 22), kGreen.Value());
        EXPECT_EQ(PixelAt(59, 22), kGreen.Value());
        EXPECT_EQ(PixelAt(60, 22), kRed.Value());
        EXPECT_EQ(PixelAt(115, 22), kRed.Value());
        EXPECT_GT(MagentaPixels(CRect(20, 20, 120, 60)), 0);
        if (!pressed) {
            DeliverButton(hwnd, 1, true, CPoint(100, 55));
            DispatchPendingMessages();
        }
    }
    Release(CPoint(100, 55));
    const auto codes = Codes(kDownloadId);
    ASSERT_EQ(codes.size(), 2u);
    EXPECT_EQ(codes[0].code, kNotifyPress);
    EXPECT_EQ(codes[1].code, kNotifyClick);
    EXPECT_EQ(screen->Cursor(hwnd), CursorShape::Arrow);

    // Back to 0: a button again, in its current (hover) state.
    download->SetDownloadProcess(0);
    EXPECT_EQ(PixelAt(100, 25), kGreen.Value());
    EXPECT_EQ(MagentaPixels(CRect(20, 20, 120, 60)), 0);

    // Without a skin strip: an accent bar over the flat face.
    auto* plain = dialog.CreateControl<DownloadButton>(246, CRect(20, 200, 120, 240), L"");
    plain->SetDownloadProcess(40);
    EXPECT_EQ(PixelAt(40, 220), palette::kAccent.Value());
    EXPECT_NE(PixelAt(100, 220), palette::kAccent.Value());

    RepaintCounter owner;
    DownloadButton lone(&owner, 1, CRect(0, 0, 100, 30), L"");
    const int before = owner.redraws;
    lone.SetDownloadProcess(30);
    lone.SetDownloadProcess(30);
    EXPECT_EQ(owner.redraws, before + 1);
}

// ---- the factories ----

TEST_F(Indicators, FactoriesBuildTheIndicatorsUnderTheirClassNames) {
    MPanel panel(&dialog, 10, CRect(0, 0, 200, 200));
    struct Case {
        const wchar_t* name;
        bool fromPanel;
        bool fromWindow;
        bool (*isIt)(MControl*);
        int enabledWithB0; // what b = 0 gives
    };
    const Case cases[] = {
        {L"CDeviceCtrl", true, true, [](MControl* c) { return dynamic_cast<CDeviceCtrl*>(c) != nullptr; }, 1},
        {L"MLevelCtrl", true, true, [](MControl* c) { return dynamic_cast<MLevelCtrl*>(c) != nullptr; }, 0},
        {L"BatteryCtrl", false, true, [](MControl* c) { return dynamic_cast<BatteryCtrl*>(c) != nullptr; },
         1},
        {L"UpgradeButton", true, false,
         [](MControl* c) { return dynamic_cast<UpgradeButton*>(c) != nullptr; }, 1},
        {L"DownloadButton", true, false,
         [](MControl* c) { return dynamic_cast<DownloadButton*>(c) != nullptr; }, 1},
    };
    unsigned id = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(ToUtf8(c.name));
        MControl* fromPanel = panel.CreateControl(c.name, id++, CRect(0, 0, 50, 20), L"检查更新", 0, 0);
        MControl* fromWindow = dialog.CreateControl(c.name, id++, CRect(0, 0, 50, 20), L"检查更新", 0, 0);
        EXPECT_EQ(fromPanel != nullptr, c.fromPanel);
        EXPECT_EQ(fromWindow != nullptr, c.fromWindow);
        MControl* made = fromPanel ? fromPanel : fromWindow;
        ASSERT_NE(made, nullptr);
        EXPECT_TRUE(c.isIt(made));
        EXPECT_EQ(made->IsVisible(), 0);
        EXPECT_EQ(made->IsEnabled(), c.enabledWithB0);
    }
    // The update buttons take the text as their title.
    auto* upgrade =
        dynamic_cast<UpgradeButton*>(panel.CreateControl(L"UpgradeButton", 244, CRect(), L"检查更新", 1, 1));
    ASSERT_NE(upgrade, nullptr);
    EXPECT_EQ(upgrade->GetTitle(), L"检查更新");
}

} // namespace
} // namespace vellum::test
