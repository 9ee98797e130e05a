// The tab control: selection and its notification, the two layouts, hidden tabs, the shared item
// size, pages following the selection, the mouse, the wheel and keys, and the pictures each tab
// shows in each state, on the off-screen window system.

#include "UiTestSupport.h"

#include "tests/support/TestSupport.h"
#include "ui/controls/MTabCtrl.h"
#include "ui/controls/MTabLayout.h"
#include "ui/framework/ControlFactory.h"
#include "ui/framework/Manager.h"
#include "ui/framework/PaintManager.h"

#include <vector>

namespace vellum::test {
namespace {

constexpr ARGB kNormal(0xFFFF0000);
constexpr ARGB kHover(0xFF00FF00);
constexpr ARGB kSelected(0xFF0000FF);
constexpr unsigned kTabsId = 40;

// A page that records the wheel notches and keys it gets.
class Page : public Probe {
public:
    using Probe::Probe;
    int OnControlScroll(int, unsigned down, CPoint) override {
        notches.push_back(down);
        return 1;
    }
    int OnControlKeyDown(unsigned vk, unsigned, unsigned) override {
        keys.push_back(vk);
        return 1;
    }
    std::vector<unsigned> notches;
    std::vector<unsigned> keys;
};

// Five 80 by 80 tabs down the left of a 400 by 420 control at (10, 10), each with a page to its right.
class Tabs : public OffscreenUi {
protected:
    void SetUp() override {
        OffscreenUi::SetUp();
        Manager::SetProgramFolder(dir.path());
        WriteStrip(Manager::GetSkinFolder() / "tab.png", {kNormal, kHover, kSelected}, 24, 24);
        hwnd = dialog.Open(0, 0, 600, 500);
        tabs = dialog.CreateControl<MTabCtrl>(kTabsId, CRect(10, 10, 410, 430));
        for (int i = 0; i < 5; ++i) {
            pages.push_back(dialog.CreateControl<Page>(50 + i, CRect(420, 10, 590, 430), ARGB(0xFF202020)));
            EXPECT_EQ(tabs->InsertItem(100 + i, L"", L"tab.png", pages.back()), i);
        }
        Settle();
    }
    void TearDown() override {
        OffscreenUi::TearDown();
        Manager::SetProgramFolder({});
    }
    std::vector<unsigned> Selections() const {
        std::vector<unsigned> out;
        for (const Notification& n : dialog.notes) {
            if (n.id == kTabsId && n.code == kNotifyClick) {
                out.push_back(n.wParam);
            }
        }
        return out;
    }
    std::vector<int> ShownPages() const {
        std::vector<int> out;
        for (const Page* page : pages) {
            out.push_back(page->IsVisible());
        }
        return out;
    }
    // The colour of tab `index`'s picture on the screen (its centre: 24 px centred in the tab's width,
    // and in its height less the text's room).
    std::uint32_t PictureOf(int index) {
        Settle();
        const CRect r = tabs->GetItemRect(index);
        return screen->Pixel(hwnd, r.left + 40, r.top + (80 - 25 - 24) / 2 + 12);
    }
    std::vector<int> Tops() const {
        std::vector<int> out;
        for (int i = 0; i < tabs->GetItemCount(); ++i) {
            out.push_back(tabs->GetItemRect(i).top);
        }
        return out;
    }

    kw::test::TempDir dir;
    RecordingDialog dialog;
    HWND hwnd = 0;
    MTabCtrl* tabs = nullptr;
    std::vector<Page*> pages;
};

TEST_F(Tabs, SelectingNotifiesOnceShowsOnlyItsPageAndOutOfRangeChangesNothing) {
    EXPECT_EQ(tabs->GetSelectItem(), -1);
    EXPECT_EQ(tabs->SetSelectItem(2), -1);
    EXPECT_EQ(tabs->GetSelectItem(), 2);
    EXPECT_EQ(Selections(), std::vector<unsigned>{2});
    EXPECT_EQ(ShownPages(), (std::vector<int>{0, 0, 1, 0, 0}));

    // The current index returns itself and says nothing.
    EXPECT_EQ(tabs->SetSelectItem(2), 2);
    EXPECT_EQ(Selections(), std::vector<unsigned>{2});

    for (int outside : {5, 6, -1, -2, 1 << 30}) {
        SCOPED_TRACE(outside);
        EXPECT_EQ(tabs->SetSelectItem(outside), -1);
        EXPECT_EQ(tabs->GetSelectItem(), 2);
    }
    EXPECT_EQ(Selections(), std::vector<unsigned>{2});
    EXPECT_EQ(ShownPages(), (std::vector<int>{0, 0, 1, 0, 0}));

    EXPECT_EQ(tabs->SetSelectItem(4), 2);
    EXPECT_EQ(Selections(), (std::vector<unsigned>{2, 4}));
    EXPECT_EQ(ShownPages(), (std::vector<int>{0, 0, 0, 0, 1}));
}

TEST_F(Tabs, EveryPerTabCallChecksItsIndex) {
    for (int outside : {5, -1}) {
        SCOPED_TRACE(outside);
        EXPECT_EQ(tabs->GetItemInfo(outside), nullptr);
        EXPECT_EQ(tabs->GetItemID(outside), 0u);
        EXPECT_EQ(tabs->SetItemVisible(outside, 0), 0);
        EXPECT_EQ(tabs->GetItemVisible(outside), 0);
        EXPECT_EQ(tabs->SetItemText(outside, L"x"), 0);
        EXPECT_EQ(tabs->SetTabTooltip(outside, L"x"), 0);
        EXPECT_EQ(tabs->DeleteItem(outside), 0);
        EXPECT_TRUE(tabs->GetItemRect(outside).IsRectEmpty());
    }
    EXPECT_EQ(tabs->GetItemCount(), 5);
    ASSERT_NE(tabs->GetItemInfo(4), nullptr);
    EXPECT_EQ(tabs->GetItemInfo(4)->id, 104u);
    EXPECT_EQ(tabs->GetItemInfo(4)->sliceWidth, 24);
    EXPECT_EQ(tabs->GetItemInfo(4)->imageHeight, 24);
    EXPECT_EQ(tabs->GetItemInfo(4)->stateCount, 3);
}

TEST_F(Tabs, VerticalTabsStandOnePixelApartAfterRefreshAndHiddenOnesTakeNoRoom) {
    // As inserted: touching, from the control's corner.
    EXPECT_EQ(Tops(), (std::vector<int>{10, 90, 170, 250, 330}));
    EXPECT_EQ(tabs->GetItemRect(0), CRect(10, 10, 90, 90));
    tabs->RefreshItems();
    EXPECT_EQ(Tops(), (std::vector<int>{10, 91, 172, 253, 334}));

    ASSERT_EQ(tabs->SetItemVisible(1, 0), 1);
    tabs->RefreshItems();
    EXPECT_TRUE(tabs->GetItemRect(1).IsRectEmpty());
    EXPECT_EQ(tabs->GetItemRect(2).top, 91);
    EXPECT_EQ(tabs->GetItemRect(4).top, 253);

    // Deleting the selected last tab moves the selection to the last visible one, whose page shows.
    tabs->SetItemVisible(3, 0);
    tabs->SetSelectItem(4);
    ASSERT_EQ(tabs->DeleteItem(4), 1);
    ASSERT_EQ(tabs->DeleteItem(3), 1);
    EXPECT_EQ(tabs->GetItemCount(), 3);
    EXPECT_EQ(tabs->GetSelectItem(), 2);
    EXPECT_EQ(pages[2]->IsVisible(), 1);
    EXPECT_EQ(pages[4]->IsVisible(), 0);

    // Paddings move the first tab; a horizontal strip lays the tabs side by side, an item width each.
    tabs->SetLeftRightPading(6, 0);
    tabs->SetTopBottomPading(4, 0);
    tabs->SetTabType(MTabCtrl::kHorizontal);
    tabs->SetItemVisible(1, 1);
    tabs->RefreshItems();
    EXPECT_EQ(tabs->GetItemRect(0), CRect(16, 14, 96, 94));
    EXPECT_EQ(tabs->GetItemRect(1), CRect(96, 14, 176, 94));
    EXPECT_EQ(tabs->GetItemRect(2), CRect(176, 14, 256, 94));
}

TEST_F(Tabs, TheItemSizeIsSharedOutAndClamped) {
    // 400 x 420 over five tabs: 80 x 84 each before clamping.
    const struct {
        int maximum, minimum, width, height;
    } cases[] = {
        {100, 10, 80, 84}, // inside the range
        {60, 10, 60, 60},  // cut to the maximum
        {200, 90, 90, 90}, // raised to the minimum
        {70, 0, 70, 70},   // no minimum: the maximum
        {70, -5, 70, 70},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.maximum);
        tabs->SetItemWidth(c.maximum, c.minimum, 1);
        tabs->SetItemHeight(c.maximum, c.minimum, 1);
        EXPECT_EQ(tabs->GetItemWidth(), c.width);
        EXPECT_EQ(tabs->GetCtrlHeight(), c.height);
        EXPECT_EQ(tabs->GetItemRect(1).top, 10 + c.height + 1); // relaid out
    }
    // Paddings are taken off first.
    tabs->SetLeftRightPading(25, 25);
    tabs->SetItemWidth(100, 10, 1);
    EXPECT_EQ(tabs->GetItemWidth(), 70);

    // Without tabs nothing changes.
    MTabCtrl empty(&dialog, 41, CRect(0, 0, 400, 400));
    empty.SetItemWidth(30, 30, 1);
    empty.SetItemHeight(30, 30, 1);
    EXPECT_EQ(empty.GetItemWidth(), 80);
    EXPECT_EQ(empty.GetCtrlHeight(), 80);
}

TEST_F(Tabs, TheMouseHoversAndAReleaseOverATabSelectsIt) {
    ASSERT_EQ(tabs->SetSelectItem(0), -1);
    EXPECT_EQ(PictureOf(0), kSelected.Value());
    EXPECT_EQ(PictureOf(3), kNormal.Value());

    const CPoint overThird = tabs->GetItemRect(3).CenterPoint();
    DeliverPointerMove(hwnd, overThird);
    DispatchPendingMessages();
    EXPECT_EQ(tabs->GetHoverItem(), 3);
    EXPECT_EQ(PictureOf(3), kHover.Value());

    Click(hwnd, overThird);
    DispatchPendingMessages();
    EXPECT_EQ(tabs->GetSelectItem(), 3);
    EXPECT_EQ(Selections(), (std::vector<unsigned>{0, 3}));
    EXPECT_EQ(ShownPages(), (std::vector<int>{0, 0, 0, 1, 0}));
    EXPECT_EQ(PictureOf(3), kSelected.Value());
    EXPECT_EQ(PictureOf(0), kNormal.Value());

    // Below the last tab, inside the control: nothing is selected.
    Click(hwnd, CPoint(50, 425));
    DispatchPendingMessages();
    EXPECT_EQ(tabs->GetSelectItem(), 3);
    EXPECT_EQ(tabs->GetHoverItem(), -1);

    // A hidden tab can be neither hovered nor chosen.
    tabs->SetItemVisible(1, 0);
    Click(hwnd, CPoint(50, 130));
    DispatchPendingMessages();
    EXPECT_EQ(tabs->GetSelectItem(), 3);
}

TEST_F(Tabs, TheAnimatedChangeSlidesTheSelectionToTheNewTab) {
    tabs->EnableAnimateChangeTab(1);
    tabs->SetSelectItem(0);
    tabs->SetSelectItem(4);
    EXPECT_EQ(PictureOf(0), kSelected.Value()) << "the change starts at the old tab";
    EXPECT_NE(PictureOf(4), kSelected.Value());
    AdvanceBy(MTabCtrl::kAnimateMs * (MTabCtrl::kAnimateFrames + 1), MTabCtrl::kAnimateMs);
    EXPECT_EQ(PictureOf(4), kSelected.Value());
    EXPECT_EQ(PictureOf(0), kNormal.Value());
}

TEST_F(Tabs, WheelOverTheSelectedTabAndKeysGoToItsPage) {
    tabs->SetSelectItem(1);
    DeliverPointerMove(hwnd, tabs->GetItemRect(1).CenterPoint());
    DeliverWheel(hwnd, -WHEEL_DELTA, tabs->GetItemRect(1).CenterPoint());
    DispatchPendingMessages();
    EXPECT_EQ(pages[1]->notches, std::vector<unsigned>{1});
    // Over another tab the wheel is not the page's.
    DeliverPointerMove(hwnd, tabs->GetItemRect(3).CenterPoint());
    DeliverWheel(hwnd, WHEEL_DELTA, tabs->GetItemRect(3).CenterPoint());
    DispatchPendingMessages();
    EXPECT_EQ(pages[1]->notches.size(), 1u);
    EXPECT_TRUE(pages[3]->notches.empty());

    EXPECT_EQ(tabs->OnKeyDown(VK_DOWN, 1, 0), 1);
    EXPECT_EQ(pages[1]->keys, std::vector<unsigned>{VK_DOWN});
    EXPECT_TRUE(pages[0]->keys.empty());
}

TEST_F(Tabs, ATabsTooltipShowsWhileItIsHovered) {
    ASSERT_EQ(tabs->SetTabTooltip(2, L"灯光"), 1);
    PaintManager* manager = tabs->GetManager();
    ASSERT_NE(manager, nullptr);
    DeliverPointerMove(hwnd, tabs->GetItemRect(2).CenterPoint());
    DispatchPendingMessages();
    EXPECT_EQ(manager->GetTooltipOwner(), kTabsId);
    DeliverPointerMove(hwnd, tabs->GetItemRect(0).CenterPoint());
    DispatchPendingMessages();
    EXPECT_EQ(manager->GetTooltipOwner(), 0u);
}

TEST_F(Tabs, PagesByClassNameAndTheFactoryNames) {
    MControl* page = tabs->CreatePanel(L"MTabLayout", 60, CRect(100, 10, 400, 400));
    ASSERT_NE(page, nullptr);
    EXPECT_NE(dynamic_cast<MTabLayout*>(page), nullptr);
    EXPECT_EQ(page->IsVisible(), 0);
    EXPECT_EQ(tabs->CreatePanel(L"NoSuchPanel", 61, CRect()), nullptr);
    const int index = tabs->InsertItem(105, L"Lighting", L"missing.png", page);
    EXPECT_EQ(index, 5);
    EXPECT_EQ(tabs->GetItemInfo(index)->image, nullptr);
    tabs->SetSelectItem(index);
    EXPECT_EQ(page->IsVisible(), 1);

    // What a page's controls report reaches the window, under their own ids.
    auto* button = page->CreateControl<Probe>(64, CRect(110, 20, 150, 60), ARGB(0xFF808080));
    dialog.notes.clear();
    EXPECT_EQ(button->SendMessageW(kNotifyClick, 3, 9), 0);
    ASSERT_EQ(dialog.notes.size(), 1u);
    EXPECT_EQ(dialog.notes[0].id, 64u);
    EXPECT_EQ(dialog.notes[0].code, static_cast<unsigned>(kNotifyClick));
    EXPECT_EQ(dialog.notes[0].wParam, 3u);
    EXPECT_EQ(dialog.notes[0].lParam, 9);

    MControl* fromWindow = dialog.CreateControl(L"MTabCtrl", 62, CRect(0, 0, 80, 80), L"", 1, 0);
    ASSERT_NE(dynamic_cast<MTabCtrl*>(fromWindow), nullptr);
    EXPECT_EQ(fromWindow->IsEnabled(), 0);
    MControl* layout = dialog.CreateControl(L"MTabLayout", 63, CRect(0, 0, 80, 80), L"", 0, 1);
    ASSERT_NE(dynamic_cast<MTabLayout*>(layout), nullptr);
    EXPECT_EQ(layout->IsVisible(), 0);
}

} // namespace
} // namespace vellum::test
