// Popups, menus, tip balloons, shadows and the loading window on the off-screen window system.

#include "UiTestSupport.h"

#include "tests/support/GifWriter.h"
#include "tests/support/TestSupport.h"

#include "ui/framework/MRender.h"
#include "ui/framework/Manager.h"
#include "ui/popups/LoadingWnd.h"
#include "ui/popups/MAirBladder.h"
#include "ui/popups/MShadow.h"
#include "ui/popups/MenuItem.h"
#include "ui/popups/MenuWnd.h"

#include <cstdlib>

namespace vellum::test {
namespace {

// Drives menus, plain popups, placement helpers, tip balloons, shadows and the loading window
// through the off-screen window system, checking what reaches the screen and the owner. TempSkin
// points the program folder at a temporary directory for its lifetime and writes solid-colour PNG
// strips into the skin folder. Before every MenuTest an OwnerDialog is opened; it records each
// WM_COMMAND and counts left presses. Menus are CountedMenu objects made on the heap, whose
// destructor count shows each menu is freed once and by the menu code alone. The constants are the
// item IDs the owner expects back in wParam.
constexpr unsigned kOpen = 11;
constexpr unsigned kSettings = 12;
constexpr unsigned kQuit = 13;
constexpr unsigned kCheck = 14;

// A skin folder of its own with small pictures of one colour each, for as long as the test runs.
class TempSkin {
public:
    // The skin folder is derived from the program folder, so the folder is set before the
    // directories are made; the destructor clears it again.
    TempSkin() {
        Manager::SetProgramFolder(folder_.path());
        std::filesystem::create_directories(Manager::GetSkinFolder());
    }
    ~TempSkin() { Manager::SetProgramFolder({}); }
    void Write(const std::string& name, int width, int height, std::uint32_t argb) {
        WriteStrip(name, width, height, {argb});
    }
    // Slices of `sliceWidth` side by side, one colour each.
    void WriteStrip(const std::string& name, int sliceWidth, int height,
                    const std::vector<std::uint32_t>& colours) {
        // The surface is count slices wide, for example 4 x 16 = 64 pixels for the four-state icon
        // strip.
        const int count = static_cast<int>(colours.size());
        const CairoSurface surface = MakeImageSurface(CAIRO_FORMAT_ARGB32, sliceWidth * count, height);
        {
            const CairoContext context = MakeCairoContext(surface.get());
            // SOURCE replaces pixels instead of blending, so each slice holds exactly the colour
            // given, even a translucent one.
            cairo_set_operator(context.get(), CAIRO_OPERATOR_SOURCE);
            for (int i = 0; i < count; ++i) {
                SetSourceARGB(context.get(), ARGB(colours[static_cast<std::size_t>(i)]));
                cairo_rectangle(context.get(), i * sliceWidth, 0, sliceWidth, height);
                cairo_fill(context.get());
            }
        }
        // The inner scope has already destroyed the context, and the flush lands its drawing
        // before the PNG is written.
        cairo_surface_flush(surface.get());
        const auto path = Manager::GetSkinFolder() / name;
        // Parent folders are made so names such as logo/logo_loading.png work; a failed write
        // makes ASSERT_EQ return from this helper only, not from the calling test.
        std::filesystem::create_directories(path.parent_path());
        ASSERT_EQ(cairo_surface_write_to_png(surface.get(), path.c_str()), CAIRO_STATUS_SUCCESS);
    }

private:
    kw::test::TempDir folder_;
};

CRect GetWindowRectOf(HWND hwnd) {
    CRect r;
    GetWindowRect(hwnd, r);
    return r;
}

// A window that records the commands and presses it receives.
class OwnerDialog : public RecordingDialog {
public:
    // Each WM_COMMAND is logged with its wParam and lParam and then handled as usual.
    LRESULT OnWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (msg == WM_COMMAND) {
            commands.push_back({wParam, lParam});
        }
        return RecordingDialog::OnWindowMessage(msg, wParam, lParam);
    }
    // Counts presses that reach the owner itself, so a press that dismisses a menu can be shown to
    // stop there.
    int OnLButtonDown(unsigned, int, int) override {
        ++presses;
        return 0;
    }
    std::vector<std::pair<WPARAM, LPARAM>> commands;
    int presses = 0;
};

// A menu that counts how often it is destroyed.
class CountedMenu : public MenuWnd {
public:
    // The constructor and destructor are protected, so menus exist only on the heap through New;
    // the tests never delete one and rely on the menu code to free it.
    static CountedMenu* New() { return new CountedMenu(); }
    // Reset in MenuTest::SetUp; each test expects it to rise once for every menu that goes.
    static inline int deleted = 0;

protected:
    CountedMenu() : MenuWnd(nullptr) {}
    ~CountedMenu() override { ++deleted; }
};

class MenuTest : public OffscreenUi {
protected:
    void SetUp() override {
        OffscreenUi::SetUp();
        CountedMenu::deleted = 0;
        // The owner is open at (100, 100), 600 x 400, before any menu is created against it.
        owner.Open(100, 100, 600, 400);
        Settle();
    }
    // Opens a menu at (x, y) on the screen with three plain items, a separator and a check item.
    HWND OpenMenu(int x = 200, int y = 200) {
        menu = CountedMenu::New();
        // On failure the menu has already freed itself, as MenuThatCannotBeCreatedIsFreedAtOnce
        // shows, so only 0 is returned and the pointer is not touched.
        if (!menu->Create(owner.GetSafeHwnd(), CPoint(x, y), WM_COMMAND)) {
            return 0;
        }
        menu->AddMenu(L"Open", kOpen);
        menu->AddMenu(L"Settings", kSettings);
        menu->AddSeparator(20);
        menu->AddMenu(L"Quit", kQuit);
        menu->AddMenu(L"Stay on top", kCheck, L"", 1);
        menu->ShowWindow(SW_SHOW);
        hwnd = menu->GetSafeHwnd();
        Settle();
        return hwnd;
    }
    // Item rectangles are in the menu's own coordinates, the ones Click and the Deliver helpers
    // take with the menu's window handle.
    CPoint ItemCentre(unsigned id) { return menu->GetItem(id)->GetRect().CenterPoint(); }

    OwnerDialog owner;
    CountedMenu* menu = nullptr;
    HWND hwnd = 0;
};

// The menu holds both the pointer grab and the keyboard grab while activation stays elsewhere.
TEST_F(MenuTest, OpenMenuHoldsPointerAndKeyboard) {
    ASSERT_NE(OpenMenu(), 0u);
    EXPECT_TRUE(IsWindowVisible(hwnd));
    EXPECT_EQ(GetPopupGrab(), hwnd);
    EXPECT_EQ(screen->KeyboardGrab(), hwnd);
    EXPECT_NE(GetActiveWindow(), hwnd) << "a popup never takes the activation";
}

// A click sends exactly one WM_COMMAND with the item ID in wParam and 0 in lParam, then destroys
// the window, frees the object once and releases both grabs.
TEST_F(MenuTest, ClickedItemReachesOwnerAsCommandWithIdInWParamAndMenuIsFreedOnce) {
    ASSERT_NE(OpenMenu(), 0u);
    Click(hwnd, ItemCentre(kSettings));
    Settle();
    ASSERT_EQ(owner.commands.size(), 1u);
    EXPECT_EQ(owner.commands[0].first, kSettings);
    EXPECT_EQ(owner.commands[0].second, 0);
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_EQ(CountedMenu::deleted, 1);
    EXPECT_EQ(GetPopupGrab(), 0u);
    EXPECT_EQ(screen->KeyboardGrab(), 0u);
}

TEST_F(MenuTest, PressOutsideClosesAndSendsNothing) {
    ASSERT_NE(OpenMenu(), 0u);
    // A press on the owner, away from the menu: the grab hands it to the menu, which closes.
    DeliverPointerMove(owner.GetSafeHwnd(), CPoint(20, 20));
    DeliverButton(owner.GetSafeHwnd(), 1, true, CPoint(20, 20));
    DeliverButton(owner.GetSafeHwnd(), 1, false, CPoint(20, 20));
    Settle();
    EXPECT_TRUE(owner.commands.empty());
    EXPECT_EQ(owner.presses, 0) << "the press that dismisses a menu goes nowhere else";
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_EQ(CountedMenu::deleted, 1);
}

// Escape is delivered to the owner, not the menu, and still closes it, since the menu holds the
// keyboard grab.
TEST_F(MenuTest, EscClosesAndSendsNothing) {
    ASSERT_NE(OpenMenu(), 0u);
    DeliverKey(owner.GetSafeHwnd(), VK_ESCAPE, true);
    DeliverKey(owner.GetSafeHwnd(), VK_ESCAPE, false);
    Settle();
    EXPECT_TRUE(owner.commands.empty());
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_EQ(CountedMenu::deleted, 1);
}

TEST_F(MenuTest, ArrowsSkipSeparatorsAndEnterChooses) {
    ASSERT_NE(OpenMenu(), 0u);
    // Down: Open, Settings, Quit (over the separator); Up wraps from the first to the last.
    for (UINT vk : {VK_DOWN, VK_DOWN, VK_DOWN}) {
        DeliverKey(hwnd, vk, true);
        DeliverKey(hwnd, vk, false);
    }
    Settle();
    ASSERT_NE(menu->GetHotItem(), nullptr);
    EXPECT_EQ(menu->GetHotItem()->GetControlID(), kQuit);
    // Only the key-down of Enter is sent; that alone chooses the hot item.
    DeliverKey(hwnd, VK_RETURN, true);
    Settle();
    ASSERT_EQ(owner.commands.size(), 1u);
    EXPECT_EQ(owner.commands[0].first, kQuit);
    EXPECT_FALSE(IsWindow(hwnd));
}

// With no hot item yet, Up selects the last item, the check item.
TEST_F(MenuTest, UpFromNothingStartsAtTheLastItem) {
    ASSERT_NE(OpenMenu(), 0u);
    DeliverKey(hwnd, VK_UP, true);
    Settle();
    ASSERT_NE(menu->GetHotItem(), nullptr);
    EXPECT_EQ(menu->GetHotItem()->GetControlID(), kCheck);
}

// lParam carries the check state before the toggle, 0 on the first click and 1 on the second,
// while the item flips to 1 and back to 0; a check item leaves the menu open and still holding the
// pointer.
TEST_F(MenuTest, CheckItemReportsItsStateBeforeTheChangeAndStaysOpen) {
    ASSERT_NE(OpenMenu(), 0u);
    Click(hwnd, ItemCentre(kCheck));
    Settle();
    ASSERT_EQ(owner.commands.size(), 1u);
    EXPECT_EQ(owner.commands[0].first, kCheck);
    EXPECT_EQ(owner.commands[0].second, 0);
    EXPECT_TRUE(IsWindow(hwnd));
    EXPECT_EQ(menu->GetItem(kCheck)->GetCheck(), 1);
    EXPECT_EQ(GetPopupGrab(), hwnd) << "the menu keeps the pointer after an item's own capture ended";
    Click(hwnd, ItemCentre(kCheck));
    Settle();
    ASSERT_EQ(owner.commands.size(), 2u);
    EXPECT_EQ(owner.commands[1].second, 1);
    EXPECT_EQ(menu->GetItem(kCheck)->GetCheck(), 0);
    menu->CloseWindow();
    Settle();
    EXPECT_EQ(CountedMenu::deleted, 1);
}

// The owner is made active first, so that moving activation to the other dialog is a real loss for
// it.
TEST_F(MenuTest, OwnerLosingActivationClosesTheMenu) {
    RecordingDialog other;
    other.Open(900, 100, 200, 200);
    DeliverActivation(owner.GetSafeHwnd(), true);
    ASSERT_NE(OpenMenu(), 0u);
    DeliverActivation(other.GetSafeHwnd(), true);
    Settle();
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_TRUE(owner.commands.empty());
}

// Destroying the owner takes the open menu with it, freed once, and releases the pointer grab.
TEST_F(MenuTest, DestroyingTheOwnerFreesAnOpenMenuOnce) {
    ASSERT_NE(OpenMenu(), 0u);
    owner.DestroyWindow();
    Settle();
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_EQ(CountedMenu::deleted, 1);
    EXPECT_EQ(GetPopupGrab(), 0u);
}

// With an unavailable window system Create returns 0 and frees the menu inside the call, so failed
// must not be used afterwards.
TEST_F(MenuTest, MenuThatCannotBeCreatedIsFreedAtOnce) {
    WindowSystem::Install(OffscreenWindowSystem::Unavailable());
    CountedMenu* failed = CountedMenu::New();
    EXPECT_EQ(failed->Create(owner.GetSafeHwnd(), CPoint(200, 200)), 0);
    EXPECT_EQ(CountedMenu::deleted, 1);
}

// The assertion makes sure the 60 W characters are wider than 300 less the 5 and 4 pixel margins,
// so the menu really has to grow; its width then covers the text plus both margins, and the window
// matches it.
TEST_F(MenuTest, LongItemWidensTheMenu) {
    ASSERT_NE(OpenMenu(), 0u);
    const std::wstring text(60, L'W');
    menu->AddMenu(text, 30);
    const int textWidth =
        MRender::GetTextBounds(TextStyle{Manager::GetFontName(), Manager::GetFontWidth(), 0}, text).cx;
    ASSERT_GT(textWidth, 300 - 5 - 4);
    EXPECT_GE(menu->GetMenuWidth(), textWidth + 5 + 4);
    EXPECT_EQ(menu->GetWindowRect().Width(), menu->GetMenuWidth());
    menu->CloseWindow();
}

// Title, enable and visibility set for IDs before their items exist are kept and applied when
// AddMenu creates them; the hidden item gets an empty rectangle.
TEST_F(MenuTest, PendingSettingsReachItemsAddedLater) {
    menu = CountedMenu::New();
    ASSERT_TRUE(menu->Create(owner.GetSafeHwnd(), CPoint(200, 200)));
    menu->SetItemTitle(kOpen, L"Open folder");
    menu->SetItemEnable(kSettings, 0);
    menu->SetItemVisible(kQuit, 0);
    menu->AddMenu(L"Open", kOpen);
    menu->AddMenu(L"Settings", kSettings);
    menu->AddMenu(L"Quit", kQuit);
    EXPECT_EQ(menu->GetItem(kOpen)->GetTitle(), L"Open folder");
    EXPECT_FALSE(menu->GetItem(kSettings)->IsEnabled());
    EXPECT_TRUE(menu->GetItem(kQuit)->GetRect().IsRectEmpty());
    // Two visible rows: top margin, two items, bottom margin.
    EXPECT_EQ(menu->GetWindowRect().Height(), 6 + 35 * 2 + 6);
    menu->CloseWindow();
}

TEST_F(MenuTest, SkinBackgroundWhenPresentFlatFallbackWhenMissing) {
    TempSkin skin;
    skin.Write("menu_bk.png", 40, 40, 0xFF204060);
    const CPoint probe(150, 3); // inside the top margin, away from every item
    menu = CountedMenu::New();
    // A present skin picture fills the background exactly, and an item icon that cannot be found
    // does not stop the menu from showing.
    ASSERT_TRUE(menu->Create(owner.GetSafeHwnd(), CPoint(200, 200), WM_COMMAND, L"menu_bk.png", 4, 300,
                             kBackModeFrame));
    menu->AddMenu(L"Open", kOpen, L"missing_icon.png");
    menu->ShowWindow(SW_SHOW);
    Settle();
    EXPECT_EQ(screen->Pixel(menu->GetSafeHwnd(), probe.x, probe.y), 0xFF204060u);
    menu->CloseWindow();
    Settle();

    // With no picture found, the menu falls back to an opaque flat background in another colour;
    // CloseWindow frees each of the two menus once.
    CountedMenu* flat = CountedMenu::New();
    ASSERT_TRUE(flat->Create(owner.GetSafeHwnd(), CPoint(200, 200), WM_COMMAND, L"no_such_menu.png", 0, 300,
                             kBackModeNormal));
    flat->AddMenu(L"Open", kOpen);
    flat->ShowWindow(SW_SHOW);
    Settle();
    const std::uint32_t pixel = screen->Pixel(flat->GetSafeHwnd(), probe.x, probe.y);
    EXPECT_GE(pixel >> 24, 0xFEu) << "the flat background is opaque";
    EXPECT_NE(pixel, 0xFF204060u);
    flat->CloseWindow();
    Settle();
    EXPECT_EQ(CountedMenu::deleted, 2);
}

TEST_F(MenuTest, ItemIconShowsTheSliceOfItsState) {
    TempSkin skin;
    // Four 16 x 16 slices: normal red, hover green, pressed blue, disabled grey.
    skin.WriteStrip("icon4.png", 16, 16, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF808080});
    menu = CountedMenu::New();
    ASSERT_TRUE(menu->Create(owner.GetSafeHwnd(), CPoint(200, 200)));
    menu->AddMenu(L"Open", kOpen, L"icon4.png");
    menu->AddMenu(L"Settings", kSettings, L"icon4.png");
    menu->SetItemEnable(kSettings, 0);
    menu->ShowWindow(SW_SHOW);
    hwnd = menu->GetSafeHwnd();
    Settle();
    // The icon sits at the item's indent, centred in its height.
    auto iconPixel = [&](unsigned id) {
        const CRect r = menu->GetItem(id)->GetRect();
        // The sample sits at left + 5 + 8: the indent plus half the 16-pixel icon width.
        return screen->Pixel(hwnd, r.left + 5 + 8, (r.top + r.bottom) / 2);
    };
    // Normal draws slice 0 and disabled slice 3; hovering switches to slice 1, pressing to slice
    // 2, and releasing over the item sends its command.
    EXPECT_EQ(iconPixel(kOpen), 0xFFFF0000u);
    EXPECT_EQ(iconPixel(kSettings), 0xFF808080u);
    DeliverPointerMove(hwnd, ItemCentre(kOpen));
    Settle();
    EXPECT_EQ(iconPixel(kOpen), 0xFF00FF00u);
    DeliverButton(hwnd, 1, true, ItemCentre(kOpen));
    Settle();
    EXPECT_EQ(iconPixel(kOpen), 0xFF0000FFu);
    DeliverButton(hwnd, 1, false, ItemCentre(kOpen));
    Settle();
    EXPECT_EQ(owner.commands.size(), 1u);
}

TEST_F(MenuTest, HoverLightsTheRowAndLeavingTheMenuPutsItOut) {
    ASSERT_NE(OpenMenu(), 0u);
    DeliverPointerMove(hwnd, ItemCentre(kSettings));
    Settle();
    ASSERT_NE(menu->GetHotItem(), nullptr);
    EXPECT_EQ(menu->GetHotItem()->GetControlID(), kSettings);
    const CPoint lit(8, ItemCentre(kSettings).y);
    EXPECT_EQ(screen->Pixel(hwnd, lit.x, lit.y), 0xFF10A8FDu) << "the default highlight colour";
    // A move to negative coordinates leaves the menu, which clears the hot item and redraws the
    // row without the highlight.
    DeliverPointerMove(hwnd, CPoint(-30, -30));
    Settle();
    EXPECT_EQ(menu->GetHotItem(), nullptr);
    EXPECT_NE(screen->Pixel(hwnd, lit.x, lit.y), 0xFF10A8FDu);
    menu->CloseWindow();
}

// A plain popup: its owner frees it; a press inside reaches its controls, one outside closes it.
TEST_F(MenuTest, PlainPopupKeepsInsidePressesAndClosesOnOutsideOnes) {
    // The popup lives on the stack with the dialog as its owner; closing destroys only its window,
    // after which GetSafeHwnd returns 0.
    MPopupWnd popup(&owner);
    ASSERT_NE(popup.Create(owner.GetSafeHwnd(), CRect(300, 300, 500, 400)), 0u);
    auto* probe = popup.CreateControl<Probe>(5, CRect(10, 10, 190, 90));
    popup.ShowWindow(SW_SHOW);
    Settle();
    const HWND hwnd = popup.GetSafeHwnd();
    Click(hwnd, CPoint(50, 50));
    Settle();
    EXPECT_TRUE(IsWindow(hwnd));
    EXPECT_EQ(probe->ups.size(), 1u);
    EXPECT_EQ(GetPopupGrab(), hwnd);
    // SendMessageToParent returns 0 here, and the owner logs the note with its code and wParam.
    EXPECT_EQ(popup.SendMessageToParent(kNotifyClick, 3, 4), 0);
    ASSERT_FALSE(owner.notes.empty());
    EXPECT_EQ(owner.notes.back().code, kNotifyClick);
    EXPECT_EQ(owner.notes.back().wParam, 3u);
    // A click at x = -10 lies outside the popup and closes it, releasing the grab.
    Click(hwnd, CPoint(-10, 50));
    Settle();
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_EQ(popup.GetSafeHwnd(), 0u);
    EXPECT_EQ(GetPopupGrab(), 0u);
}

// An anchor point, a popup size and the rectangle PlaceInside must return for them on the monitor.
struct PlaceCase {
    CPoint anchor;
    CSize size;
    CRect expected;
};

TEST(PopupPlacement, StaysInsideTheMonitor) {
    const CRect monitor(0, 0, 1920, 1040);
    const PlaceCase cases[] = {
        {{100, 100}, {300, 200}, {100, 100, 400, 300}},      // fits: right of and below the anchor
        {{1800, 100}, {300, 200}, {1500, 100, 1800, 300}},   // right edge: opens to the left
        {{100, 1000}, {300, 200}, {100, 800, 400, 1000}},    // bottom edge: opens upwards
        {{1900, 1030}, {300, 200}, {1600, 830, 1900, 1030}}, // corner
        {{-50, -40}, {300, 200}, {0, 0, 300, 200}},          // anchor off the monitor
        {{100, 100}, {300, 1200}, {100, 0, 400, 1200}},      // taller than the monitor: from its top
        {{1700, 500}, {300, 200}, {1400, 500, 1700, 700}},   // just too wide on the right
    };
    for (const PlaceCase& c : cases) {
        EXPECT_EQ(MPopupWnd::PlaceInside(c.anchor, c.size, monitor), c.expected)
            << c.anchor.x << "," << c.anchor.y;
    }
    // KeepInside shifts a rectangle without resizing it: the 300 x 200 rectangle overhanging the
    // bottom-right corner moves to end at 1920 and 1040, so it starts at 1620 and 840.
    EXPECT_EQ(MPopupWnd::KeepInside(CRect(1800, 900, 2100, 1100), monitor), CRect(1620, 840, 1920, 1040));
    const CRect second(1920, 0, 3840, 1080);
    // On a second monitor starting at x 1920 the same rule holds: 3800 + 300 passes 3840, so the
    // popup opens to the left, from 3500 to 3800.
    EXPECT_EQ(MPopupWnd::PlaceInside(CPoint(3800, 50), CSize(300, 200), second), CRect(3500, 50, 3800, 250));
}

// Anchored at (1910, 1035) the menu opens left and up, so its bottom-right corner lands exactly on
// the anchor inside 1920 x 1040.
TEST_F(MenuTest, MenuOpenedAtTheScreenCornerStaysOnScreen) {
    ASSERT_NE(OpenMenu(1910, 1035), 0u);
    const CRect r = menu->GetWindowRect();
    EXPECT_LE(r.right, 1920);
    EXPECT_LE(r.bottom, 1040);
    EXPECT_EQ(r.right, 1910);
    EXPECT_EQ(r.bottom, 1035);
    menu->CloseWindow();
}

class BalloonTest : public OffscreenUi {};

// For all five types and text sizes down to 0 x 0, the balloon rectangle is at least one pixel in
// each direction.
TEST(BalloonPlacement, NeverBelowOnePixel) {
    const CPoint anchor(500, 400);
    for (int type = 1; type <= 5; ++type) {
        for (const CSize text : {CSize(0, 0), CSize(80, 20), CSize(200, 40), CSize(300, 120)}) {
            const CRect r = MAirBladder::Placement(anchor, type, text);
            EXPECT_GE(r.Width(), 1) << "type " << type << " text " << text.cx << "x" << text.cy;
            EXPECT_GE(r.Height(), 1) << "type " << type << " text " << text.cx << "x" << text.cy;
        }
    }
    // Where the rows are positive they are the documented ones.
    EXPECT_EQ(MAirBladder::Placement(anchor, 1, CSize(80, 20)), CRect(500, 380, 620, 420));
    // Type 1 with 80 x 20 text gives 120 x 40 starting at the anchor's x and centred on its y, 380
    // to 420; type 4 gives 110 x 40 centred on its x and ending at its y.
    EXPECT_EQ(MAirBladder::Placement(anchor, 4, CSize(80, 20)), CRect(445, 360, 555, 400));
    EXPECT_EQ(MAirBladder::Placement(anchor, 5, CSize(80, 120)), CRect(500, 390, 620, 475));
}

TEST_F(BalloonTest, OneLineTypeFiveMakesAWindowOfAtLeastOnePixel) {
    MAirBladder tip;
    // A return of 1 means the tip was set; text without a newline counts as one line.
    ASSERT_EQ(tip.SetAirBladderMsg(L"Saved", CPoint(300, 300), kBladderRightUp, kBladderModeShow), 1);
    const CRect r = tip.GetWindowRect();
    EXPECT_GE(r.Width(), 1);
    EXPECT_GE(r.Height(), 1);
    EXPECT_EQ(tip.GetLineCount(), 1);
}

TEST_F(BalloonTest, BalloonIsOpaqueInsideAndClearBesideItsArrow) {
    MAirBladder tip;
    ASSERT_EQ(tip.SetAirBladderMsg(L"Below", CPoint(300, 300), kBladderBelow, kBladderModeShow), 1);
    Settle();
    const HWND hwnd = tip.GetSafeHwnd();
    const CRect r = tip.GetWindowRect();
    // The top-left corner beside the arrow must be fully transparent, while at mid-width four rows
    // above the bottom the alpha exceeds 0xE0.
    EXPECT_EQ(screen->Pixel(hwnd, 0, 0) >> 24, 0u) << "beside the arrow, above the body";
    EXPECT_GT(screen->Pixel(hwnd, r.Width() / 2, r.Height() - 4) >> 24, 0xE0u);
}

TEST_F(BalloonTest, TextOfSeveralLinesSitsMidwayDownTheBody) {
    MAirBladder tip;
    ASSERT_EQ(tip.SetAirBladderMsg(L"Tips point at what they explain\n提示指向它所说明的控件",
                                   CPoint(300, 300), kBladderBelow, kBladderModeShow),
              1);
    Settle();
    const HWND hwnd = tip.GetSafeHwnd();
    const CRect r = tip.GetWindowRect();
    // The rows holding the white text; the body starts below the 8-pixel arrow.
    int first = -1;
    int last = -1;
    for (int y = 0; y < r.Height(); ++y) {
        for (int x = 0; x < r.Width(); ++x) {
            // (pixel >> 16) & 0xFF is the red byte, above 0xC0 only where the white text is; the
            // first and last such rows bound the text.
            if (((screen->Pixel(hwnd, x, y) >> 16) & 0xFF) > 0xC0) {
                first = first < 0 ? y : first;
                last = y;
                break;
            }
        }
    }
    ASSERT_GE(first, 0);
    // above counts the rows between the 8-pixel arrow and the text, below those from the text to
    // the last row; the two may differ by at most 4.
    const int above = first - 8;
    const int below = r.Height() - 1 - last;
    EXPECT_LE(std::abs(above - below), 4) << "above " << above << ", below " << below;
}

// After 5100 ms in 100 ms steps the tip to the right has hidden itself, while the one above is
// still visible.
TEST_F(BalloonTest, HidesAfterFiveSecondsExceptAbove) {
    MAirBladder right;
    MAirBladder above;
    right.SetAirBladderMsg(L"Right", CPoint(300, 300), kBladderRight, kBladderModeShow);
    above.SetAirBladderMsg(L"Above", CPoint(600, 300), kBladderAbove, kBladderModeShow);
    Settle();
    EXPECT_TRUE(right.IsWindowVisible());
    AdvanceBy(5100, 100);
    EXPECT_FALSE(right.IsWindowVisible());
    EXPECT_TRUE(above.IsWindowVisible());
}

// Repeating identical arguments causes no new present and no move, and the text still counts two
// lines from its newline.
TEST_F(BalloonTest, SameArgumentsNeitherMoveNorRepaint) {
    MAirBladder tip;
    tip.SetAirBladderMsg(L"Two\nlines", CPoint(300, 300), kBladderBelow, kBladderModeShow);
    Settle();
    const int presents = screen->PresentCount(tip.GetSafeHwnd());
    const CRect before = tip.GetWindowRect();
    tip.SetAirBladderMsg(L"Two\nlines", CPoint(300, 300), kBladderBelow, kBladderModeShow);
    Settle();
    EXPECT_EQ(screen->PresentCount(tip.GetSafeHwnd()), presents);
    EXPECT_EQ(tip.GetWindowRect(), before);
    EXPECT_EQ(tip.GetLineCount(), 2);
}

TEST_F(BalloonTest, DialogRangesForTheShadowAndTheTipsRefusedPoint) {
    RecordingDialog dialog;
    dialog.Open(200, 200, 300, 200);
    screen->SetCompositor(true);
    // The setters return 1 when a value is accepted and 0 otherwise, keeping the old value: size
    // 10 and -35 pass but 36 fails, darkness 255 passes but 256 fails, sharpness 36 fails, and
    // positions -35 and 35 pass while 36 fails.
    ASSERT_EQ(dialog.CreateShadow(1), 1);
    ASSERT_EQ(dialog.SetSize(10), 1);
    EXPECT_EQ(dialog.SetSize(36), 0);
    EXPECT_EQ(dialog.GetShadow()->GetSize(), 10);
    EXPECT_EQ(dialog.SetSize(-35), 1);
    EXPECT_EQ(dialog.SetDarkness(255), 1);
    EXPECT_EQ(dialog.SetDarkness(256), 0);
    EXPECT_EQ(dialog.GetShadow()->GetDarkness(), 255);
    EXPECT_EQ(dialog.SetSharpness(36), 0);
    EXPECT_EQ(dialog.SetPosition(-35, 35), 1);
    EXPECT_EQ(dialog.SetPosition(0, 36), 0);

    // A tip anchor with x or y at 0 is refused and makes no balloon; (40, 40) is accepted.
    EXPECT_EQ(dialog.SetAirBladderMsg(L"Tip", CPoint(0, 40), kBladderBelow), 0);
    EXPECT_EQ(dialog.SetAirBladderMsg(L"Tip", CPoint(40, 0), kBladderBelow), 0);
    EXPECT_EQ(dialog.GetAirBladder(), nullptr);
    EXPECT_EQ(dialog.SetAirBladderMsg(L"Tip", CPoint(40, 40), kBladderBelow), 1);
    ASSERT_NE(dialog.GetAirBladder(), nullptr);
    // The anchor is the dialog's client point: the tip hangs below (240, 240) on the screen.
    EXPECT_EQ(dialog.GetAirBladder()->GetWindowRect().TopLeft(), CPoint(240 - 25, 240));
}

TEST_F(BalloonTest, ShadowIsLeftOutWithoutCompositorAndFollowsItsParentWithOne) {
    RecordingDialog parent;
    parent.Open(200, 200, 300, 200);
    Settle();
    MShadow shadow;
    // Without a compositor Create returns 0 and makes no window although darkness and size 8 were
    // accepted; the rejected size 36 leaves the size at 0.
    EXPECT_EQ(shadow.SetSize(36), 0);
    EXPECT_EQ(shadow.GetSize(), 0);
    EXPECT_EQ(shadow.SetDarkness(255), 1);
    EXPECT_EQ(shadow.SetSize(8), 1);
    shadow.ShowShadow(1);
    EXPECT_EQ(shadow.Create(&parent.GetPaintManager()), 0);
    EXPECT_EQ(shadow.GetShadowHwnd(), 0u);

    // With a compositor the window is made; for the parent (200, 200, 500, 400), left is 200 + 5 -
    // 8 = 197 and right 500 + 5 + 8 = 513, and likewise 197 and 413 vertically.
    screen->SetCompositor(true);
    ASSERT_EQ(shadow.Create(&parent.GetPaintManager()), 1);
    const HWND window = shadow.GetShadowHwnd();
    ASSERT_NE(window, 0u);
    Settle();
    // Size 8, offsets 5: the parent's rectangle moved by 5 and grown by 8 on each side.
    EXPECT_EQ(CRect(197, 197, 513, 413), GetWindowRectOf(window));
    // Alpha is above 200 well inside the shadow and lower at its corner, so the shadow fades
    // outward.
    const std::uint32_t inside = screen->Pixel(window, 158, 108);
    const std::uint32_t edge = screen->Pixel(window, 0, 0);
    EXPECT_GT(inside >> 24, 200u);
    EXPECT_LT(edge >> 24, inside >> 24);
    // Moving the parent to (300, 250) moves the shadow by the same 100 and 50 with no call on the
    // shadow.
    parent.MoveWindow(CRect(300, 250, 600, 450));
    Settle();
    EXPECT_EQ(CRect(297, 247, 613, 463), GetWindowRectOf(window));
}

// The window starts at frame 0 and steps once every four ticks; after frameCount further steps it
// is on frame 1 again, so frames wrap.
TEST_F(BalloonTest, LoadingWindowAdvancesItsFramesOnTheTimer) {
    RecordingDialog parent;
    parent.Open(200, 200, 400, 300);
    LoadingWnd loading;
    ASSERT_NE(loading.CreateDlg(parent.GetSafeHwnd(), CRect(250, 250, 550, 450)), 0u);
    EXPECT_TRUE(loading.IsWindowVisible());
    EXPECT_EQ(loading.GetCurrentFrame(), 0);
    AdvanceBy(LoadingWnd::kTickMs * 4 + 2, 1);
    EXPECT_EQ(loading.GetCurrentFrame(), 1);
    AdvanceBy(LoadingWnd::kTickMs * 4 * loading.GetFrameCount(), 1);
    EXPECT_EQ(loading.GetCurrentFrame(), 1) << "wraps after the last frame";
}

TEST_F(BalloonTest, LoadingWindowShowsTheCurrentFrameOfItsStripAndTheLogo) {
    TempSkin skin;
    // Three frames side by side: red, green, blue.
    skin.WriteStrip("strip.png", 4, 2, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF});
    skin.Write("logo/logo_loading.png", 20, 10, 0xFFFFFF00);
    RecordingDialog parent;
    parent.Open(100, 100, 400, 300);
    LoadingWnd loading;
    ASSERT_EQ(loading.LoadAnimateImage(L"strip.png", 3), 1);
    ASSERT_NE(loading.CreateDlg(parent.GetSafeHwnd(), CRect(100, 100, 400, 300)), 0u);
    Settle();
    const HWND hwnd = loading.GetSafeHwnd();
    // The frame is 232 x 58 centred in 300 x 200; the logo 20 pixels above it.
    const CPoint frame(150, 100);
    EXPECT_EQ(screen->Pixel(hwnd, frame.x, frame.y), 0xFFFF0000u);
    // The frame top is (200 - 58) / 2 = 71; the 10-pixel logo ends 20 pixels above it, at 51, so y
    // 46 falls inside it.
    EXPECT_EQ(screen->Pixel(hwnd, 150, 71 - 20 - 5), 0xFFFFFF00u);
    // Four ticks later the second slice, green, is shown.
    AdvanceBy(LoadingWnd::kTickMs * 4 + 2, 1);
    Settle();
    EXPECT_EQ(screen->Pixel(hwnd, frame.x, frame.y), 0xFF00FF00u);
}

TEST_F(BalloonTest, LoadingWindowShowsTheFramesOfItsAnimatedPicture) {
    TempSkin skin;
    std::filesystem::create_directories(Manager::GetSkinFolder() / "loading");
    // Three whole frames: red, green, blue.
    ASSERT_TRUE(kw::test::WriteGif(Manager::GetSkinFolder() / "loading" / "loading.gif", 232, 58,
                                   {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}},
                                   {kw::test::SolidFrame(232, 58, 0, 5), kw::test::SolidFrame(232, 58, 1, 5),
                                    kw::test::SolidFrame(232, 58, 2, 5)}));
    RecordingDialog parent;
    parent.Open(100, 100, 400, 300);
    LoadingWnd loading;
    ASSERT_NE(loading.CreateDlg(parent.GetSafeHwnd(), CRect(100, 100, 400, 300)), 0u);
    // No LoadAnimateImage call is made here: the three frames come from the picture written under
    // loading/ in the skin folder.
    EXPECT_EQ(loading.GetFrameCount(), 3);
    Settle();
    const HWND hwnd = loading.GetSafeHwnd();
    const CPoint frame(150, 100);
    // After the third frame the loop expects red again, so the animation wraps.
    for (const std::uint32_t expected : {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFF0000u}) {
        EXPECT_EQ(screen->Pixel(hwnd, frame.x, frame.y), expected) << "frame " << loading.GetCurrentFrame();
        AdvanceBy(LoadingWnd::kTickMs * 4 + 2, 1);
        Settle();
    }
}

} // namespace
} // namespace vellum::test
