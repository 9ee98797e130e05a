// The combo box and its drop-down list on the off-screen window system: the list's size and place,
// choosing with the mouse and the keys, closing without choosing, the item operations and their
// index checks, and the state pictures.

#include "UiTestSupport.h"

#include "tests/support/TestSupport.h"
#include "ui/controls/CComboBoxList.h"
#include "ui/controls/MComboBox.h"
#include "ui/framework/ControlFactory.h"
#include "ui/framework/MPanel.h"
#include "ui/framework/Manager.h"
#include "ui/popups/ComboWnd.h"

#include <functional>
#include <string>
#include <thread>

namespace vellum::test {
namespace {

// Drives MComboBox end to end through the ComboBox fixture, which builds a fresh RecordingDialog
// owner per case, fills a combo box with numbered items and opens its drop-down (a ComboWnd
// holding a CComboBoxList) with a real click. Tests then send pointer, wheel and key events to
// either the owner or the popup window, call Settle to let the windows react, and read back the
// popup's rect, the list's scroll and highlight state, the combo's selection and the owner's
// recorded notifications. Table-driven tests call Build again for every case, so no case sees the
// previous one's windows or items. A few tests check MComboBox::DropRect and the control factories
// directly, without opening any list.
constexpr unsigned kComboId = 40;
const CRect kComboRect(20, 30, 220, 68);

class ComboBox : public OffscreenUi {
protected:
    // The program folder points at the per-test temporary folder, so skin pictures written by
    // WriteStrip under Manager::GetSkinFolder() land there.
    void SetUp() override {
        OffscreenUi::SetUp();
        Manager::SetProgramFolder(dir.path());
    }
    // The combo pointer is cleared before the owner goes because the owner holds the control; the
    // base TearDown still runs before the program folder is reset.
    void TearDown() override {
        combo = nullptr;
        owner.reset();
        OffscreenUi::TearDown();
        Manager::SetProgramFolder({});
    }
    // A fresh owner window at (x, y), 400 by 300 (the last one goes, with its controls).
    void NewOwner(int x = 100, int y = 100) {
        // The raw combo pointer is dropped first, since resetting the owner takes its controls
        // with it. Settle then handles whatever the old window left pending before a new owner
        // opens.
        combo = nullptr;
        owner.reset();
        Settle();
        owner = std::make_unique<RecordingDialog>();
        hwnd = owner->Open(x, y, 400, 300);
    }
    // The owner at (x, y) with a combo box of `count` items "Item 0", "Item 1", ... (data 100 + i).
    void Build(int count, int x = 100, int y = 100) {
        NewOwner(x, y);
        combo = owner->CreateControl<MComboBox>(kComboId, kComboRect);
        ASSERT_NE(combo, nullptr);
        for (int i = 0; i < count; ++i) {
            // Each item i gets data 100 + i, so "Item 2" carries 102; later tests compare
            // GetCurData and GetItemData against this rule.
            combo->AddItem((L"Item " + std::to_wstring(i)).c_str(), 100 + i);
        }
        Settle();
    }
    // Opens the list with a click and returns its window (0 when it did not open).
    HWND Open() {
        // The click lands on the control's centre in owner-client coordinates.
        Click(hwnd, combo->GetRect().CenterPoint());
        Settle();
        ComboWnd* drop = combo->GetDropWnd();
        return drop ? drop->GetSafeHwnd() : 0;
    }
    CComboBoxList* List() const { return combo->GetDropWnd() ? combo->GetDropWnd()->GetList() : nullptr; }
    // Sends one full press: key down (with its character, if any), key up, then drains the message
    // queue so the target has handled both.
    void Key(HWND target, UINT vk, wchar_t ch = 0) {
        DeliverKey(target, vk, true, ch);
        DeliverKey(target, vk, false);
        DispatchPendingMessages();
    }
    // Adds the owner window's top-left to the control rect. This treats the owner's client origin
    // as its window origin, which the popup-position checks below rely on.
    CRect ComboOnScreen() const {
        CRect window;
        GetWindowRect(hwnd, window);
        CRect r = combo->GetRect();
        r.OffsetRect(window.left, window.top);
        return r;
    }
    // The combo box's "chosen" notifications.
    std::vector<Notification> Chosen() const {
        std::vector<Notification> out;
        for (const Notification& n : owner->notes) {
            // Only notifications from this combo with kNotifyClick count; the wParam of each holds
            // the chosen index.
            if (n.id == kComboId && n.code == kNotifyClick) {
                out.push_back(n);
            }
        }
        return out;
    }

    kw::test::TempDir dir;
    std::unique_ptr<RecordingDialog> owner;
    MComboBox* combo = nullptr;
    HWND hwnd = 0;
};

TEST_F(ComboBox, ListIsTenPixelsNarrowerAndThirtyPixelsARowForUpToFiveRows) {
    struct Case {
        int items;
        int height;
        bool scrolls;
    };
    // Each row is 30 pixels, plus 12 for the frame: 1 row gives 42, 3 give 102, 5 give 162. From 6
    // rows on, the height stays at 162 and the list scrolls.
    const Case cases[] = {{1, 42, false}, {3, 102, false}, {5, 162, false}, {6, 162, true}, {8, 162, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.items);
        Build(c.items);
        const HWND popup = Open();
        ASSERT_NE(popup, 0u);
        CRect r;
        ASSERT_TRUE(GetWindowRect(popup, r));
        const CRect control = ComboOnScreen();
        EXPECT_EQ(r.Height(), c.height);
        // With the 200-pixel kComboRect, the popup is 190 wide and starts 5 pixels in from the
        // control's left edge.
        EXPECT_EQ(r.Width(), control.Width() - 10);
        EXPECT_EQ(r.left, control.left + 5);
        EXPECT_EQ(r.top, control.bottom) << "under the control";
        EXPECT_EQ(List()->CanScroll(), c.scrolls);
        EXPECT_EQ(FindWindowW(nullptr, L"ComboWnd"), popup);
        EXPECT_EQ(GetPopupGrab(), popup);
        EXPECT_EQ(screen->KeyboardGrab(), popup);
        EXPECT_EQ(combo->GetState(), MComboBox::kPressed);
        // Escape closes the list before the next case rebuilds the owner, so no popup outlives its
        // case.
        Key(popup, VK_ESCAPE);
        Settle();
    }
}

TEST_F(ComboBox, LongListScrollsARowPerWheelNotchAndFollowsTheHighlight) {
    Build(8);
    const HWND popup = Open();
    ASSERT_NE(popup, 0u);
    CComboBoxList* list = List();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetFirstVisible(), 0);
    // The pointer rests on a row inside the list, so the wheel events that follow are aimed at the
    // list.
    const CPoint inside = list->GetRowRect(1).CenterPoint();
    DeliverPointerMove(popup, inside);
    DeliverWheel(popup, -WHEEL_DELTA, inside);
    Settle();
    EXPECT_EQ(list->GetScrollTop(), CComboBoxList::kRowHeight);
    EXPECT_EQ(list->GetFirstVisible(), 1);
    // The wheel stops at the last row.
    for (int i = 0; i < 6; ++i) {
        DeliverWheel(popup, -WHEEL_DELTA, inside);
    }
    Settle();
    EXPECT_EQ(list->GetScrollTop(), 3 * CComboBoxList::kRowHeight);
    // Home brings the first row back into view, End the last.
    Key(popup, VK_HOME);
    EXPECT_EQ(list->GetHotItem(), 0);
    EXPECT_EQ(list->GetScrollTop(), 0);
    Key(popup, VK_END);
    EXPECT_EQ(list->GetHotItem(), 7);
    const CRect last = list->GetRowRect(7);
    // Once End has scrolled the last row into view, that row sits flush with the bottom of the
    // list.
    EXPECT_EQ(last.bottom, list->GetRect().bottom) << "the last row ends at the bottom of the list";
}

TEST_F(ComboBox, LongListOpensWithTheCurrentItemInView) {
    struct Case {
        int current;
        int firstVisible;
    };
    // With five rows shown, rows 0 to 4 fit from the top. A current row of 5 scrolls one row (rows
    // 1 to 5 shown), and 7 scrolls to the end (first visible 3). With no current row (-1), the
    // list starts at the top and nothing is highlighted.
    const Case cases[] = {{-1, 0}, {0, 0}, {4, 0}, {5, 1}, {7, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.current);
        Build(8);
        combo->SetCurSel(c.current);
        ASSERT_NE(Open(), 0u);
        EXPECT_EQ(List()->GetFirstVisible(), c.firstVisible);
        EXPECT_EQ(List()->GetHotItem(), c.current);
    }
}

TEST_F(ComboBox, OpensAboveTheControlWhenTheListWouldLeaveTheWorkArea) {
    // The work area ends at 1040: a combo box ending at 1040 - 100 has no room for 162 pixels below.
    Build(8, 100, 1040 - 100 - kComboRect.bottom);
    const HWND popup = Open();
    ASSERT_NE(popup, 0u);
    CRect r;
    ASSERT_TRUE(GetWindowRect(popup, r));
    const CRect control = ComboOnScreen();
    EXPECT_EQ(r.bottom, control.top);
    EXPECT_EQ(r.Height(), 162);
}

TEST_F(ComboBox, InAScrolledPanelTheListOpensUnderWhereTheControlIsShown) {
    NewOwner();
    auto* panel = owner->CreateControl<MPanel>(60, CRect(0, 0, 300, 200));
    panel->SetVirtualHeight(600);
    // The panel is 200 tall over a virtual 600, so 400 pixels can scroll off.
    panel->GetScrollVertical()->SetPosition(150); // 400 hidden pixels × 150 ÷ 600: 100 scrolled off
    ASSERT_EQ(panel->GetScrollOffset().y, 100);
    combo = panel->CreateControl<MComboBox>(kComboId, CRect(20, 130, 220, 168));
    combo->AddItem(L"One");
    Settle();
    // The control sits at 130..168 in the panel; minus the 100-pixel offset it shows at 30..68 in
    // the owner, and y 49 is its middle.
    Click(hwnd, CPoint(120, 49)); // shown at 30..68
    Settle();
    ASSERT_NE(combo->GetDropWnd(), nullptr);
    const CRect r = combo->GetDropWnd()->GetWindowRect();
    // The expected values are the owner's screen origin (100, 100) plus where the control is
    // shown: its shown bottom 68, and its left 20 plus the 5-pixel inset.
    EXPECT_EQ(r.top, 100 + 68);
    EXPECT_EQ(r.left, 100 + 25);
}

TEST(ComboBoxDropRect, GoesBelowWhileTheListFitsElseAbove) {
    const CRect work(0, 0, 800, 600);
    struct Case {
        int bottom; // of the control
        int rows;
        bool below;
    };
    // Three rows need 102 pixels.
    const Case cases[] = {{498, 3, true}, {499, 3, false}, {300, 8, true}, {600, 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bottom);
        // Each control is 38 pixels tall, like kComboRect, and ends at the case's bottom.
        const CRect control(100, c.bottom - 38, 300, c.bottom);
        const CRect r = MComboBox::DropRect(control, c.rows, work);
        // A list placed below must start at the control's bottom; one placed above must end at its
        // top.
        EXPECT_EQ(c.below ? r.top : r.bottom, c.below ? control.bottom : control.top);
    }
}

TEST_F(ComboBox, ClickingARowClosesTheListSelectsItAndNotifiesOnce) {
    Build(3);
    const HWND popup = Open();
    ASSERT_NE(popup, 0u);
    Click(popup, List()->GetRowRect(2).CenterPoint());
    Settle();
    EXPECT_FALSE(IsWindow(popup));
    EXPECT_FALSE(combo->IsDropped());
    EXPECT_EQ(combo->GetCurSel(), 2);
    EXPECT_EQ(combo->GetTitle(), L"Item 2");
    EXPECT_EQ(combo->GetCurData(), 102);
    const auto chosen = Chosen();
    ASSERT_EQ(chosen.size(), 1u);
    // The notification's wParam is the chosen index; its data (102) is read through GetCurData,
    // not taken from the notification.
    EXPECT_EQ(chosen[0].wParam, 2u);
    EXPECT_EQ(GetPopupGrab(), 0u);
    // After choosing, the popup grab is released and the pressed look ends.
    EXPECT_NE(combo->GetState(), MComboBox::kPressed);
}

TEST_F(ComboBox, KeysMoveTheHighlightAndEnterChoosesIt) {
    struct Case {
        const char* name;
        int current;
        std::vector<UINT> keys;
        int chosen;
    };
    const Case cases[] = {
        {"down twice from the current row", 0, {VK_DOWN, VK_DOWN}, 2},
        {"down stops at the last row", 3, {VK_DOWN, VK_DOWN}, 4},
        {"up from the current row", 3, {VK_UP}, 2},
        {"up stops at the first row", 0, {VK_UP, VK_UP}, 0},
        {"down without a current row starts at the first", -1, {VK_DOWN}, 0},
        {"end", 1, {VK_END}, 4},
        {"home", 3, {VK_HOME}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Build(5);
        // The current row is set before opening, so the highlight starts on it, or on nothing for
        // -1.
        combo->SetCurSel(c.current);
        const HWND popup = Open();
        ASSERT_NE(popup, 0u);
        for (UINT vk : c.keys) {
            Key(popup, vk);
        }
        // Enter alone decides the choice; the arrow keys before it only move the highlight. The
        // single notification shows that each key press did not notify.
        Key(popup, VK_RETURN);
        Settle();
        EXPECT_FALSE(IsWindow(popup));
        EXPECT_EQ(combo->GetCurSel(), c.chosen);
        const auto chosen = Chosen();
        ASSERT_EQ(chosen.size(), 1u);
        EXPECT_EQ(chosen[0].wParam, static_cast<unsigned>(c.chosen));
    }
}

TEST_F(ComboBox, FocusedClosedComboOpensWithDownAltDownOrSpace) {
    struct Case {
        const char* name;
        UINT modifier; // 0 for none
        UINT vk;
        bool opens;
    };
    const Case cases[] = {
        {"down", 0, VK_DOWN, true}, {"alt+down", VK_MENU, VK_DOWN, true},      {"space", 0, VK_SPACE, true},
        {"up", 0, VK_UP, false},    {"ctrl+down", VK_CONTROL, VK_DOWN, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Build(3);
        owner->SetFocusControl(combo);
        // The modifier is held down across the key press and released after it, as a user would.
        if (c.modifier) {
            DeliverKey(hwnd, c.modifier, true);
        }
        // Space is delivered with its character; the arrows carry none.
        Key(hwnd, c.vk, c.vk == VK_SPACE ? L' ' : 0);
        if (c.modifier) {
            DeliverKey(hwnd, c.modifier, false);
        }
        Settle();
        EXPECT_EQ(combo->IsDropped(), c.opens);
        if (c.opens) {
            // The keyboard now goes to the list; Enter chooses the current (here: first) row.
            Key(hwnd, VK_DOWN);
            Key(hwnd, VK_RETURN);
            Settle();
            EXPECT_EQ(combo->GetCurSel(), 0);
            EXPECT_EQ(Chosen().size(), 1u);
        }
    }
}

TEST_F(ComboBox, AnUnfocusedComboIgnoresTheKeys) {
    Build(3);
    // A second combo box, below the first, takes the focus, so the Down key sent to the owner must
    // reach it alone.
    MComboBox* other = owner->CreateControl<MComboBox>(kComboId + 1, CRect(20, 100, 220, 138));
    other->AddItem(L"Other");
    owner->SetFocusControl(other);
    Key(hwnd, VK_DOWN);
    Settle();
    EXPECT_FALSE(combo->IsDropped());
    EXPECT_TRUE(other->IsDropped());
}

TEST_F(ComboBox, EscAndAPressOutsideCloseWithoutChoosing) {
    struct Case {
        const char* name;
        std::function<void(HWND ownerWnd, HWND popup, HWND elsewhere)> dismiss;
    };
    // Each case closes the list a different way: Escape key-down only, a press on empty owner
    // space, a press on the combo itself, hiding the popup straight away, or activating the other
    // dialog.
    const Case cases[] = {
        {"esc", [](HWND, HWND popup, HWND) { DeliverKey(popup, VK_ESCAPE, true); }},
        {"press outside", [](HWND ownerWnd, HWND, HWND) { Click(ownerWnd, CPoint(350, 250)); }},
        {"press on the control itself",
         [](HWND ownerWnd, HWND, HWND) { Click(ownerWnd, kComboRect.CenterPoint()); }},
        {"hidden by the program", [](HWND, HWND popup, HWND) { ShowWindow(popup, SW_HIDE); }},
        {"another window is activated",
         [](HWND, HWND, HWND elsewhere) { DeliverActivation(elsewhere, true); }},
    };
    // The other dialog is opened once, far from the owners, and only the activation case uses it.
    RecordingDialog other;
    other.Open(900, 500, 200, 200);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Build(3);
        combo->SetCurSel(1);
        // The owner is made active first, so that activating the other dialog takes the activation
        // away from it.
        DeliverActivation(hwnd, true);
        const HWND popup = Open();
        ASSERT_NE(popup, 0u);
        Key(popup, VK_DOWN); // a highlighted row is not a chosen one
        c.dismiss(hwnd, popup, other.GetSafeHwnd());
        Settle();
        EXPECT_FALSE(IsWindow(popup));
        EXPECT_FALSE(combo->IsDropped());
        // The starting selection of 1 and its title must survive every way of closing; the
        // highlight moved by Down is dropped.
        EXPECT_EQ(combo->GetCurSel(), 1);
        EXPECT_EQ(combo->GetTitle(), L"Item 1");
        EXPECT_TRUE(Chosen().empty());
        EXPECT_EQ(GetPopupGrab(), 0u);
    }
}

TEST_F(ComboBox, TypedLettersHighlightTheRowsThatStartWithThem) {
    NewOwner();
    combo = owner->CreateControl<MComboBox>(kComboId, kComboRect);
    for (const wchar_t* text : {L"Apple", L"Banana", L"blueberry", L"Cherry", L"Bluebell"}) {
        combo->AddItem(text);
    }
    const HWND popup = Open();
    ASSERT_NE(popup, 0u);
    CComboBoxList* list = List();
    struct Step {
        wchar_t ch;
        std::uint64_t pauseMs; // before the letter
        int hot;
    };
    // Matching ignores case, so 'b' finds both "Banana" and "blueberry". The same letter after a
    // pause moves to the next match after the highlight and wraps round. A 100 ms pause adds the
    // letter to the search, so "bl" and "blu" still match "Bluebell". A 2000 ms pause starts a new
    // search; 'x' matches nothing and leaves the highlight where it is.
    const Step steps[] = {
        {L'b', 0, 1},                     // the first row starting with b, any case
        {L'b', 2000, 2},                  // the same letter again: the next such row
        {L'b', 2000, 4}, {L'b', 2000, 1}, // round to the first again
        {L'c', 2000, 3}, {L'b', 2000, 4}, // after the highlighted row
        {L'l', 100, 4},                   // "bl" still matches the highlighted row
        {L'u', 100, 4},  {L'x', 2000, 4}, // no row: the highlight stays
        {L'a', 2000, 0},
    };
    for (const Step& s : steps) {
        // The test clock is moved forward instead of waiting, so the pauses cost no real time.
        clock->Advance(s.pauseMs);
        // The virtual-key code is the upper-case letter, while the typed character is lower-case.
        Key(popup, 'A' + (s.ch - L'a'), s.ch);
        EXPECT_EQ(list->GetHotItem(), s.hot) << "after '" << static_cast<char>(s.ch) << "'";
    }
    Key(popup, VK_RETURN);
    Settle();
    EXPECT_EQ(combo->GetTitle(), L"Apple");
}

TEST_F(ComboBox, SetCurSelMinusOneEmptiesTheShownText) {
    Build(3);
    // SetCurSel returns 1 when it succeeds; -1 also counts as success and means "no item".
    ASSERT_EQ(combo->SetCurSel(2), 1);
    EXPECT_EQ(combo->GetTitle(), L"Item 2");
    EXPECT_EQ(combo->SetCurSel(-1), 1);
    EXPECT_EQ(combo->GetCurSel(), -1);
    EXPECT_EQ(combo->GetTitle(), L"");
    // With no current item, the current data reads as 0.
    EXPECT_EQ(combo->GetCurData(), 0);
}

TEST_F(ComboBox, IndexOutsideTheItemsChangesNothingAndFails) {
    struct Case {
        const char* name;
        std::function<long(MComboBox&)> call;
        long failure;
    };
    // Every call here fails without side effects. InsertItem reports failure with -1, every other
    // call with 0. The GetItemText cases turn the returned text into its length, so an empty
    // string reads as 0, even for an index as large as 1 << 30.
    const Case cases[] = {
        {"SetCurSel past the end", [](MComboBox& c) { return c.SetCurSel(3); }, 0},
        {"SetCurSel below -1", [](MComboBox& c) { return c.SetCurSel(-2); }, 0},
        {"SetItemData past the end", [](MComboBox& c) { return c.SetItemData(3, 7); }, 0},
        {"SetItemData negative", [](MComboBox& c) { return c.SetItemData(-1, 7); }, 0},
        {"SetItemText past the end", [](MComboBox& c) { return c.SetItemText(3, L"x"); }, 0},
        {"SetItemText negative", [](MComboBox& c) { return c.SetItemText(-1, L"x"); }, 0},
        {"DeleteItem past the end", [](MComboBox& c) { return c.DeleteItem(3); }, 0},
        {"DeleteItem negative", [](MComboBox& c) { return c.DeleteItem(-1); }, 0},
        {"InsertItem past the end", [](MComboBox& c) { return c.InsertItem(3, L"x", 7); }, -1},
        {"InsertItem below -1", [](MComboBox& c) { return c.InsertItem(-2, L"x", 7); }, -1},
        {"GetItemData past the end", [](MComboBox& c) { return c.GetItemData(3); }, 0},
        {"GetItemData negative", [](MComboBox& c) { return c.GetItemData(-1); }, 0},
        {"GetItemText past the end", [](MComboBox& c) { return long(c.GetItemText(3).size()); }, 0},
        {"GetItemText far past the end", [](MComboBox& c) { return long(c.GetItemText(1 << 30).size()); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Build(3);
        combo->SetCurSel(1);
        EXPECT_EQ(c.call(*combo), c.failure);
        // After each failed call, the item count, the current item, its title, and each item's
        // text and data must all be as they were.
        EXPECT_EQ(combo->GetCount(), 3);
        EXPECT_EQ(combo->GetCurSel(), 1);
        EXPECT_EQ(combo->GetTitle(), L"Item 1");
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(combo->GetItemText(i), L"Item " + std::to_wstring(i));
            EXPECT_EQ(combo->GetItemData(i), 100 + i);
        }
    }
}

TEST_F(ComboBox, FindAndSelectByData) {
    Build(3);
    // The added item repeats data 101, so FindData has to pick between index 1 and index 3.
    combo->AddItem(L"Again", 101); // the same data as "Item 1"
    combo->SetCurSel(2);
    EXPECT_EQ(combo->FindData(101), 1) << "the first item with the data";
    EXPECT_EQ(combo->FindData(999), -1);
    EXPECT_EQ(combo->SelectData(999), -1);
    EXPECT_EQ(combo->GetCurSel(), 2) << "missing data changes nothing";
    EXPECT_EQ(combo->GetTitle(), L"Item 2");
    // SelectData returns the index it selected, and that item's title and data become current.
    EXPECT_EQ(combo->SelectData(101), 1);
    EXPECT_EQ(combo->GetTitle(), L"Item 1");
    EXPECT_EQ(combo->GetCurData(), 101);
}

TEST_F(ComboBox, InsertingAndDeletingKeepTheCurrentItem) {
    struct Case {
        const char* name;
        std::function<void(MComboBox&)> change;
        int current;
        const wchar_t* title;
    };
    // Inserting at or before the current index moves it up by one; inserting after it, or
    // appending, leaves it alone. Deleting an earlier item moves it down by one. Deleting the
    // current item, or all items, leaves nothing current and clears the title. Renaming the
    // current item changes the shown title.
    const Case cases[] = {
        {"insert before it", [](MComboBox& c) { c.InsertItem(0, L"New"); }, 2, L"Item 1"},
        {"insert at it", [](MComboBox& c) { c.InsertItem(1, L"New"); }, 2, L"Item 1"},
        {"insert after it", [](MComboBox& c) { c.InsertItem(2, L"New"); }, 1, L"Item 1"},
        {"append", [](MComboBox& c) { c.AddItem(L"New"); }, 1, L"Item 1"},
        {"delete before it", [](MComboBox& c) { c.DeleteItem(0); }, 0, L"Item 1"},
        {"delete after it", [](MComboBox& c) { c.DeleteItem(2); }, 1, L"Item 1"},
        {"delete it", [](MComboBox& c) { c.DeleteItem(1); }, -1, L""},
        {"delete all", [](MComboBox& c) { c.DelAllItems(); }, -1, L""},
        {"rename it", [](MComboBox& c) { c.SetItemText(1, L"Renamed"); }, 1, L"Renamed"},
        {"rename another", [](MComboBox& c) { c.SetItemText(0, L"Renamed"); }, 1, L"Item 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Build(3);
        combo->SetCurSel(1);
        c.change(*combo);
        EXPECT_EQ(combo->GetCurSel(), c.current);
        EXPECT_EQ(combo->GetTitle(), c.title);
    }
}

TEST_F(ComboBox, ChangingTheItemsClosesAnOpenListWithoutChoosing) {
    struct Case {
        const char* name;
        bool chooseFirst; // a row is chosen, and the items change before the list is gone
        std::function<void(MComboBox&)> change;
    };
    const Case cases[] = {
        {"delete an item", false, [](MComboBox& c) { c.DeleteItem(0); }},
        {"rename an item", false, [](MComboBox& c) { c.SetItemText(2, L"New"); }},
        {"add an item from another thread", false,
         [](MComboBox& c) { std::thread([&] { c.AddItem(L"New"); }).join(); }},
        {"chosen, then an item before it deleted", true, [](MComboBox& c) { c.DeleteItem(0); }},
        {"chosen, then all deleted", true, [](MComboBox& c) { c.DelAllItems(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Build(3);
        const HWND popup = Open();
        ASSERT_NE(popup, 0u);
        if (c.chooseFirst) {
            // Choose marks row 1 as chosen while the popup still exists; the change below then
            // comes before any notification goes out, and that notification must never arrive.
            ASSERT_EQ(List()->Choose(1), 1);
        }
        c.change(*combo);
        Settle();
        EXPECT_FALSE(IsWindow(popup));
        EXPECT_FALSE(combo->IsDropped());
        EXPECT_TRUE(Chosen().empty());
        // In every case the combo ends up with no current item, even after row 1 was chosen.
        EXPECT_EQ(combo->GetCurSel(), -1);
        EXPECT_EQ(GetPopupGrab(), 0u);
    }
}

TEST_F(ComboBox, DisabledOrEmptyComboDoesNotOpen) {
    // With no items at all, a click does not open the list.
    Build(0);
    EXPECT_EQ(Open(), 0u);
    combo->AddItem(L"One");
    combo->SetEnabled(0);
    EXPECT_EQ(Open(), 0u);
    // ShowDropList also refuses a disabled combo, returning 0.
    EXPECT_EQ(combo->ShowDropList(), 0);
    combo->SetEnabled(1);
    EXPECT_NE(Open(), 0u);
}

TEST_F(ComboBox, DisablingOrRemovingAnOpenComboClosesItsList) {
    Build(3);
    HWND popup = Open();
    ASSERT_NE(popup, 0u);
    combo->SetEnabled(0);
    Settle();
    EXPECT_FALSE(IsWindow(popup));
    // Disabling the combo both closes its list and gives it the disabled state.
    EXPECT_EQ(combo->GetState(), MComboBox::kDisabled);
    combo->SetEnabled(1);
    popup = Open();
    ASSERT_NE(popup, 0u);
    owner->GetPaintManager().RemoveControl(combo);
    // The pointer is cleared right after removal so TearDown and later code never touch it.
    combo = nullptr;
    Settle();
    EXPECT_FALSE(IsWindow(popup));
    EXPECT_EQ(GetPopupGrab(), 0u);
}

TEST_F(ComboBox, ReopensAfterChoosing) {
    Build(3);
    // The second pass, choosing row 0, shows that the list opens again after a choice and that
    // each choice notifies once.
    for (int row : {2, 0}) {
        const HWND popup = Open();
        ASSERT_NE(popup, 0u);
        Click(popup, List()->GetRowRect(row).CenterPoint());
        Settle();
        EXPECT_EQ(combo->GetCurSel(), row);
    }
    EXPECT_EQ(Chosen().size(), 2u);
}

TEST_F(ComboBox, ShowsTheStatePictureOfItsStateAndThePressedOneWhileOpen) {
    // Four solid slices, in the order normal, hover, pressed and disabled. Each slice is 60 by 38,
    // the height of kComboRect.
    const std::vector<ARGB> slices = {ARGB(0xFFFF0000), ARGB(0xFF00FF00), ARGB(0xFF0000FF), ARGB(0xFF808080)};
    WriteStrip(Manager::GetSkinFolder() / "combo.png", slices, 60, 38);
    Build(3);
    // The second argument tells SetImage how many states the strip holds.
    ASSERT_EQ(combo->SetImage(L"combo.png", 4), 1);
    Settle();
    // A point in the frame's middle, away from the title.
    const CPoint probe(kComboRect.right - 50, kComboRect.top + 19);
    auto shown = [&] {
        Settle();
        return screen->Pixel(hwnd, probe.x, probe.y);
    };
    EXPECT_EQ(shown(), slices[0].Value());
    DeliverPointerMove(hwnd, probe);
    EXPECT_EQ(shown(), slices[1].Value());
    ASSERT_NE(Open(), 0u);
    // While the list is open, the pressed slice stays shown even with the pointer outside the
    // control.
    DeliverPointerMove(hwnd, CPoint(350, 250)); // the pointer leaving does not end the pressed look
    EXPECT_EQ(shown(), slices[2].Value());
    combo->CloseDropList();
    // Closing the list from code brings back the normal slice, since the pointer is no longer over
    // the control.
    EXPECT_EQ(shown(), slices[0].Value());
    combo->SetEnabled(0);
    EXPECT_EQ(shown(), slices[3].Value());
}

TEST_F(ComboBox, TitleIsDrawnInTheTextColourOrGreyWhenDisabled) {
    Build(1);
    combo->SetTextColor(ARGB(0xFFFFFF00));
    combo->SetFont(Manager::GetFontName(), 30, kFontBold);
    // Full-block characters fill their cells with solid colour, so enough pixels match the text
    // colour exactly for a pixel count.
    combo->SetItemText(0, L"\u2588\u2588\u2588\u2588");
    combo->SetCurSel(0);
    // Counts the title's pixels of exactly `color` inside the text rect.
    auto count = [&](std::uint32_t color) {
        Settle();
        int n = 0;
        const CRect text = combo->GetTextRect();
        for (int y = text.top; y < text.bottom; ++y) {
            for (int x = text.left; x < text.right; ++x) {
                n += screen->Pixel(hwnd, x, y) == color ? 1 : 0;
            }
        }
        return n;
    };
    EXPECT_GT(count(0xFFFFFF00), 20);
    EXPECT_EQ(count(0xFF808080), 0);
    combo->SetEnabled(0);
    // A disabled title is drawn in 0xFF808080 grey, and none of its pixels keep the yellow text
    // colour.
    EXPECT_GT(count(0xFF808080), 20);
    EXPECT_EQ(count(0xFFFFFF00), 0);
    // The text stays inside its rect: nothing of it right of the rect's end.
    combo->SetEnabled(1);
    // The text rect is narrowed to end 40 pixels into the control, far short of the four wide
    // blocks, which would otherwise run past it.
    combo->SetTextRect(CRect(kComboRect.left + 6, kComboRect.top, kComboRect.left + 40, kComboRect.bottom));
    Settle();
    int beyond = 0;
    for (int y = kComboRect.top; y < kComboRect.bottom; ++y) {
        // The scan starts where the narrowed rect ends and leaves out the control's right 36
        // pixels.
        for (int x = kComboRect.left + 40; x < kComboRect.right - 36; ++x) {
            beyond += screen->Pixel(hwnd, x, y) == 0xFFFFFF00 ? 1 : 0;
        }
    }
    EXPECT_EQ(beyond, 0);
}

TEST_F(ComboBox, PopupTakesTheBackgroundAndScrollPicturesGivenAndMissingPicturesAreRefused) {
    Build(1);
    // Both a file that does not exist and an empty name are refused with 0.
    EXPECT_EQ(combo->SetBackImage(L"nowhere.png"), 0);
    EXPECT_EQ(combo->SetBackImage(L""), 0);
    WriteStrip(Manager::GetSkinFolder() / "back.png", {ARGB(0xFF203040)}, 40, 40);
    EXPECT_EQ(combo->SetBackImage(L"back.png"), 1);
    // The two scroll IDs are passed through to the popup's own paint manager, vertical first.
    combo->SetScrollResID(7, 8);
    // An item whose icon is missing still has its text.
    EXPECT_EQ(combo->AddItem(L"No icon", 5, L"missing.png"), 1);
    EXPECT_EQ(combo->GetItemText(1), L"No icon");
    const HWND popup = Open();
    ASSERT_NE(popup, 0u);
    // Row 2 of the popup lies above the first list row, so it shows the background picture's
    // colour.
    EXPECT_EQ(screen->Pixel(popup, 40, 2), 0xFF203040u) << "the background above the list";
    EXPECT_EQ(combo->GetDropWnd()->GetPaintManager().GetScrollVID(), 7u);
    EXPECT_EQ(combo->GetDropWnd()->GetPaintManager().GetScrollHID(), 8u);
}

TEST_F(ComboBox, ListRowsShowTheirIconAndTextColour) {
    WriteStrip(Manager::GetSkinFolder() / "icon" / "dot.png", {ARGB(0xFF00FF00)}, 16, 16);
    Build(0);
    // The first row gets a 16 by 16 green icon and a magenta text colour; the second has neither.
    combo->AddItem(L"\u2588\u2588\u2588", 1, L"icon/dot.png", ARGB(0xFFFF00FF));
    combo->AddItem(L"Plain", 2);
    combo->SetFont(Manager::GetFontName(), 20, 0);
    combo->SetCurSel(1); // the highlight away from the coloured row
    const HWND popup = Open();
    ASSERT_NE(popup, 0u);
    const CRect row = List()->GetRowRect(0);
    // The icon starts 8 pixels into the row, so +8 more is its centre column; y +15 is the middle
    // of a 30-pixel row.
    EXPECT_EQ(screen->Pixel(popup, row.left + 8 + 8, row.top + 15), 0xFF00FF00u) << "the icon, centred";
    int coloured = 0;
    // The scan starts just past the icon (8 + 16) and runs along the row's middle line.
    for (int x = row.left + 8 + 16; x < row.right; ++x) {
        coloured += screen->Pixel(popup, x, row.top + 15) == 0xFFFF00FFu ? 1 : 0;
    }
    EXPECT_GT(coloured, 5) << "the text in the item's colour, after the icon";
    // The same column in the plain row must not show the icon's green.
    EXPECT_NE(screen->Pixel(popup, row.left + 8 + 8, List()->GetRowRect(1).top + 15), 0xFF00FF00u);
}

TEST_F(ComboBox, FactoriesBuildTheComboEverywhereAndItsListOnlyInWindows) {
    NewOwner();
    MPanel panel(owner.get(), 10, CRect(0, 0, 200, 200));
    // The last two arguments set visible and enabled, as the checks below read them back: this one
    // is visible but disabled.
    MControl* fromPanel = panel.CreateControl(L"MComboBox", 11, CRect(0, 0, 100, 30), L"", 1, 0);
    ASSERT_NE(dynamic_cast<MComboBox*>(fromPanel), nullptr);
    EXPECT_EQ(fromPanel->IsVisible(), 1);
    EXPECT_EQ(fromPanel->IsEnabled(), 0);
    MControl* fromWindow = owner->CreateControl(L"MComboBox", 12, CRect(0, 0, 100, 30), L"", 0, 1);
    ASSERT_NE(dynamic_cast<MComboBox*>(fromWindow), nullptr);
    EXPECT_EQ(fromWindow->IsVisible(), 0);
    EXPECT_EQ(fromWindow->IsEnabled(), 1);
    // A window can build a CComboBoxList, but the list ignores the enabled flag of 0 it is given.
    MControl* list = owner->CreateControl(L"CComboBoxList", 13, CRect(0, 0, 100, 30), L"", 1, 0);
    ASSERT_NE(dynamic_cast<CComboBoxList*>(list), nullptr);
    EXPECT_EQ(list->IsEnabled(), 1) << "the list is always enabled";
    // A panel refuses to build a CComboBoxList and returns nullptr.
    EXPECT_EQ(panel.CreateControl(L"CComboBoxList", 14, CRect(0, 0, 100, 30), L"", 1, 1), nullptr);
}

} // namespace
} // namespace vellum::test
