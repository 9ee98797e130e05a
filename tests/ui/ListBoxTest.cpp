// The lists with in-place renaming (DListBox, MListBox) on the off-screen window system: the item
// operations and their index checks, which rows are shown and drawn, the keys, typing to find a row,
// the wheel, the notifications, and renaming a row.

#include "UiTestSupport.h"

#include "tests/support/TestSupport.h"

#include "ui/controls/DListBox.h"
#include "ui/controls/EditField.h"
#include "ui/controls/MListBox.h"
#include "ui/framework/ControlFactory.h"
#include "ui/framework/MImageList.h"
#include "ui/framework/Manager.h"

#include <functional>
#include <string>

namespace vellum::test {
namespace {

// Notifications are filtered by this id, so only the list's own reports are counted.
constexpr unsigned kListId = 50;
// The Probe made with this id is somewhere else to click or send the focus, away from the list.
constexpr unsigned kOtherId = 51;
// Five rows of 32 pixels fit exactly.
const CRect kListRect(20, 20, 220, 180);
// The hover and selection colours differ, so a pixel check can tell which of the two a row was
// painted with.
constexpr ARGB kHover(0xFF203040);
constexpr ARGB kSelect(0xFF10A8FD);

// Drops the top byte so pixels are compared on colour alone, whatever their alpha; for example
// 0xFF10A8FD becomes 0x10A8FD.
std::uint32_t Rgb(std::uint32_t pixel) {
    return pixel & 0xFFFFFFu;
}

// A DListBox that remembers which rows it drew.
class CountingList : public DListBox {
public:
    using DListBox::DListBox;
    // Row indexes in the order DrawRow was called; tests clear it before a repaint to see exactly
    // which rows that repaint touched.
    std::vector<int> drawn;

protected:
    // Records the index, then hands over to the base drawing, so what reaches the screen is
    // unchanged.
    void DrawRow(cairo_t* cr, const RowPaint& row) override {
        drawn.push_back(row.index);
        DListBox::DrawRow(cr, row);
    }
};

// Opens a 400 by 300 window holding the list at kListRect and a probe to its right, then settles
// so every test starts from a painted, idle window.
class ListBox : public DialogUi {
public:
    void SetUp() override {
        DialogUi::SetUp();
        hwnd = owner.Open(100, 100, 400, 300);
        list = owner.CreateControl<CountingList>(kListId, kListRect);
        list->SetHoverColor(kHover);
        list->SetSelectColor(kSelect);
        other = owner.CreateControl<Probe>(kOtherId, CRect(300, 20, 380, 60));
        Settle();
    }
    // Appends "Item 0" to "Item count-1" with data 100 + index and image 0; numbering restarts at
    // 0 on each call, so a second Fill repeats texts but not positions.
    void Fill(int count) {
        for (int i = 0; i < count; ++i) {
            list->AddString((L"Item " + std::to_wstring(i)).c_str(), 100L + i, 0);
        }
        Settle();
    }
    // The centre of a row's rect, used as the point for clicks, pointer moves and the wheel.
    CPoint RowPoint(int row) const { return list->GetItemRect(row).CenterPoint(); }
    // Only the list's notifications with this code, in the order they were sent.
    std::vector<Notification> Notes(unsigned code) const { return owner.NotesFrom(kListId, code); }
    std::vector<std::wstring> Texts() const {
        std::vector<std::wstring> out;
        for (int i = 0; i < list->GetItemCount(); ++i) {
            out.push_back(list->GetItemText(i));
        }
        return out;
    }

    CountingList* list = nullptr;
    Probe* other = nullptr;
};

// Every case passes an index or value the three rows do not have; after each, the texts,
// selection, row 2's data and row height must all be as they were.
TEST_F(ListBox, IndexesOutsideTheItemsChangeNothingAndReturnTheFailureValue) {
    Fill(3);
    // A selection on row 1 shows whether any failing call moved or cleared it.
    list->SetCurSel(1);
    struct Case {
        const char* name;
        std::function<long(DListBox&)> call;
        long failure;
    };
    // The cases show the limits: InsertString at the count (3) is refused as well as beyond it;
    // FindString of "Item" fails, so a prefix alone is no match; SwapItem of a row with itself and
    // a zero row height are refused.
    const std::vector<Case> cases = {
        {"InsertString(4)", [](DListBox& l) { return l.InsertString(4, L"x", 0, 0); }, -1},
        {"InsertString(3)", [](DListBox& l) { return l.InsertString(3, L"x", 0, 0); }, -1},
        {"InsertString(-2)", [](DListBox& l) { return l.InsertString(-2, L"x", 0, 0); }, -1},
        {"ModifyItemString(3)", [](DListBox& l) { return l.ModifyItemString(3, L"x"); }, 0},
        {"ModifyItemString(-1)", [](DListBox& l) { return l.ModifyItemString(-1, L"x"); }, 0},
        {"SetItemData(3)", [](DListBox& l) { return l.SetItemData(3, 7); }, 0},
        {"GetItemData(3)", [](DListBox& l) { return l.GetItemData(3); }, 0},
        {"GetItemText(-1)", [](DListBox& l) { return long(l.GetItemText(-1).size()); }, 0},
        {"SetCurSel(3)", [](DListBox& l) { return l.SetCurSel(3); }, 0},
        {"SetCurSel(-2)", [](DListBox& l) { return l.SetCurSel(-2); }, 0},
        {"SetCurData(missing)", [](DListBox& l) { return l.SetCurData(999); }, -1},
        {"FindItemData(missing)", [](DListBox& l) { return l.FindItemData(999); }, -1},
        {"FindString(missing)", [](DListBox& l) { return l.FindString(L"Item"); }, -1},
        {"DeleteItem(3)", [](DListBox& l) { return l.DeleteItem(3); }, 0},
        {"DeleteItem(-1)", [](DListBox& l) { return l.DeleteItem(-1); }, 0},
        {"GetItemRect(3)", [](DListBox& l) { return long(!l.GetItemRect(3).IsRectEmpty()); }, 0},
        {"SwapItem(0, 3)", [](DListBox& l) { return l.SwapItem(0, 3); }, 0},
        {"SwapItem(1, 1)", [](DListBox& l) { return l.SwapItem(1, 1); }, 0},
        {"SetItemHeight(0)", [](DListBox& l) { return l.SetItemHeight(0); }, 0},
    };
    // Taken once, since no case may change the rows.
    const std::vector<std::wstring> before = Texts();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.call(*list), c.failure);
        EXPECT_EQ(Texts(), before);
        EXPECT_EQ(list->GetCurSel(), 1);
        // Row 2's data from Fill is 100 + 2.
        EXPECT_EQ(list->GetItemData(2), 102);
        EXPECT_EQ(list->GetRowHeight(), DListBox::kRowHeight);
    }
}

TEST_F(ListBox, ItemOperationsInsertFindSelectAndSwap) {
    Fill(3);
    // With four rows afterwards the result is 3, not the insertion index 0.
    EXPECT_EQ(list->InsertString(0, L"First", 2, 7), 3) << "returns count - 1";
    EXPECT_EQ(Texts(), (std::vector<std::wstring>{L"First", L"Item 0", L"Item 1", L"Item 2"}));
    EXPECT_EQ(list->GetItemImage(0), 2);
    EXPECT_EQ(list->FindString(L"Item 1"), 2);
    EXPECT_EQ(list->FindItemData(102), 3);
    // Data 101 belongs to "Item 1", now at index 2 after the insert at 0; the return value is that
    // index.
    EXPECT_EQ(list->SetCurData(101), 2);
    EXPECT_EQ(list->GetCurData(), 101);
    // Inserting above the selection keeps it on its item.
    list->InsertString(1, L"Second", 0, 8);
    // The selected row moves from 2 to 3 because a row was inserted at 1, above it.
    EXPECT_EQ(list->GetCurSel(), 3);
    EXPECT_EQ(list->GetCurData(), 101);
    // Deleting above it too; deleting it clears it.
    list->DeleteItem(0);
    EXPECT_EQ(list->GetCurSel(), 2);
    // Rows are now Second, Item 0, Item 1, Item 2; deleting index 2 removes the selected "Item 1".
    list->DeleteItem(2);
    EXPECT_EQ(list->GetCurSel(), -1);
    // With no selection GetCurData gives 0.
    EXPECT_EQ(list->GetCurData(), 0);
    // Rows are Second, Item 0, Item 2; swapping 0 and 2 gives the order checked next, and success
    // returns 1.
    EXPECT_EQ(list->SwapItem(0, 2), 1);
    EXPECT_EQ(Texts(), (std::vector<std::wstring>{L"Item 2", L"Item 0", L"Second"}));
    EXPECT_EQ(list->ModifyItemString(1, L"配置 1"), 1);
    EXPECT_EQ(list->GetItemText(1), L"配置 1");
    // Clearing the selection with -1 succeeds, unlike -2 in the previous test.
    EXPECT_EQ(list->SetCurSel(-1), 1);
    EXPECT_EQ(list->DeleteAllItems(), 1);
    EXPECT_EQ(list->GetItemCount(), 0);
    // An empty list needs no scroll bar.
    EXPECT_FALSE(list->GetScrollVertical()->IsVisible());
}

TEST_F(ListBox, TheBarShowsOnlyWhenTheRowsOverflowAndAddingScrollsToTheEnd) {
    Fill(5);
    EXPECT_FALSE(list->GetScrollVertical()->IsVisible()) << "5 x 32 = 160 fits exactly";
    list->AddString(L"Sixth", 0);
    Settle();
    CScrollVertical* bar = list->GetScrollVertical();
    EXPECT_TRUE(bar->IsVisible());
    // The range is the total row height: six rows of 32 give 192.
    EXPECT_EQ(bar->GetRange(), 6 * 32);
    // A position equal to the range means the view is at the bottom, showing the new row.
    EXPECT_EQ(bar->GetPosition(), bar->GetRange());
    EXPECT_EQ(list->GetVisibleRows().last, 5);
    // At the bottom the last row ends on the list's own bottom edge: 180.
    EXPECT_EQ(list->GetItemRect(5).bottom, kListRect.bottom);
    EXPECT_EQ(list->GetItemRect(5).right, kListRect.right - MPanel::kScrollThickness)
        << "rows leave room for the bar";
    // AddItem goes to the top instead, with image 1.
    list->AddItem(L"Seventh", 9);
    // After AddItem the position is back at 0, the top.
    EXPECT_EQ(bar->GetPosition(), 0);
    EXPECT_EQ(list->GetItemImage(6), 1);
    EXPECT_EQ(list->GetItemRect(0).top, kListRect.top);
    // Deleting keeps the place; when the rows fit again the bar goes.
    list->DeleteItem(6);
    list->DeleteItem(5);
    // Five rows of 32 fill the 160-pixel height exactly, so the bar is hidden again.
    EXPECT_FALSE(bar->IsVisible());
}

TEST_F(ListBox, PaintsOnlyTheRowsInViewWithTheSelectionAndHoverColours) {
    // Filling scrolls to the end, so the view shows rows 995 to 999.
    Fill(1000);
    list->drawn.clear();
    // The list is cleared of its record first, so only this repaint's rows are counted.
    list->UpdateControl(1, 0);
    Settle();
    ASSERT_FALSE(list->drawn.empty());
    EXPECT_EQ(list->drawn.front(), 995) << "scrolled to the end";
    EXPECT_EQ(list->drawn.back(), 999);
    // At most six: five rows fill the view and a sixth is only partly visible when the offset is
    // not a multiple of 32.
    EXPECT_LE(list->drawn.size(), 6u);

    list->SetCurSel(2);
    // The pointer over row 4 makes it the hot row, painted in the hover colour.
    DeliverPointerMove(hwnd, RowPoint(4));
    list->drawn.clear();
    Settle();
    EXPECT_LE(list->drawn.size(), 6u);
    EXPECT_EQ(list->GetHotItem(), 4);
    // The rects are read after SetCurSel and the pointer move, so the sampled points follow
    // wherever rows 2 and 4 now sit.
    const CRect selected = list->GetItemRect(2);
    const CRect hovered = list->GetItemRect(4);
    EXPECT_EQ(Rgb(screen->Pixel(hwnd, selected.left + 30, selected.top + 2)), Rgb(kSelect.Value()));
    EXPECT_EQ(Rgb(screen->Pixel(hwnd, hovered.left + 30, hovered.top + 2)), Rgb(kHover.Value()));
    // Two pixels below the selected row lies row 3, which is neither selected nor hovered.
    EXPECT_NE(Rgb(screen->Pixel(hwnd, selected.left + 30, selected.bottom + 2)), Rgb(kSelect.Value()));
}

TEST_F(ListBox, ArrowsPagesHomeAndEndMoveTheSelectionAndReportIt) {
    Fill(20);
    // Clicking row 19 selects it; the notes are then cleared so only key-driven reports are
    // counted.
    ClickAt(RowPoint(19));
    owner.notes.clear();
    struct Case {
        UINT vk;
        int selected;
    };
    // Five rows a page.
    const Case cases[] = {{VK_HOME, 0}, {VK_DOWN, 1}, {VK_NEXT, 6},  {VK_UP, 5},    {VK_PRIOR, 0},
                          {VK_UP, 0},   {VK_END, 19}, {VK_DOWN, 19}, {VK_PRIOR, 14}};
    int reported = 0;
    int last = 19;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vk);
        Key(c.vk);
        EXPECT_EQ(list->GetCurSel(), c.selected);
        const CRect row = list->GetItemRect(c.selected);
        EXPECT_GE(row.top, kListRect.top) << "scrolled into view";
        EXPECT_LE(row.bottom, kListRect.bottom);
        // A press notification is expected only when the selection actually changed; repeated
        // presses at an end add none.
        reported += c.selected != last ? 1 : 0;
        last = c.selected;
        ASSERT_EQ(static_cast<int>(Notes(kNotifyPress).size()), reported);
        // The last press notification carries the selected index in wParam; when a key moved
        // nothing, that index is the same as before.
        EXPECT_EQ(Notes(kNotifyPress).back().wParam, unsigned(c.selected));
    }
}

TEST_F(ListBox, TypingSelectsTheFirstItemStartingWithWhatWasTyped) {
    for (const wchar_t* text : {L"Apple", L"Banana", L"blueberry", L"Cherry", L"草莓"}) {
        list->AddString(text, 0);
    }
    // Clicking row 0 first selects it, so each match below is a move away from that row.
    ClickAt(RowPoint(0));
    Type(L"b");
    EXPECT_EQ(list->GetCurSel(), 1);
    // "bL" matches "blueberry" but not "Banana", so the letters are matched together and without
    // regard to case.
    Type(L"L");
    EXPECT_EQ(list->GetCurSel(), 2) << "letters typed together add up, whatever their case";
    Type(L"x");
    EXPECT_EQ(list->GetCurSel(), 2) << "no match leaves the selection";
    // Waiting longer than the type-ahead timeout empties what was typed, so "c" is matched alone.
    Advance(TypeAhead::kTimeoutMs + 1);
    Type(L"c");
    EXPECT_EQ(list->GetCurSel(), 3) << "a pause starts again";
    Advance(TypeAhead::kTimeoutMs + 1);
    Type(L"草");
    EXPECT_EQ(list->GetCurSel(), 4);
}

TEST_F(ListBox, TheWheelScrollsTenStepsANotchOnlyWhenTheRowsOverflow) {
    Fill(3);
    const CPoint inside = RowPoint(0);
    DeliverPointerMove(hwnd, inside);
    DeliverWheel(hwnd, -WHEEL_DELTA, inside);
    Settle();
    // Three rows fit, so the wheel leaves the position at 0.
    EXPECT_EQ(list->GetScrollVertical()->GetPosition(), 0);

    // Rows 3 to 19 are added as "Item 0" to "Item 16"; 20 rows of 32 give a range of 640 against
    // 160 shown, so 480 pixels are hidden.
    Fill(17); // 20 rows: range 640, 480 hidden
    list->SetCurSel(0);
    // Adding scrolled to the end, and selecting row 0 brings the view back to the top.
    ASSERT_EQ(list->GetVisibleRows().offset, 0);
    DeliverWheel(hwnd, -WHEEL_DELTA, inside);
    Settle();
    // 10 steps of 10 = 100 of 640 → 75 pixels.
    EXPECT_EQ(list->GetScrollVertical()->GetPosition(), 100);
    // The position maps onto the hidden part: 100 × 480 / 640 = 75 pixels of offset.
    EXPECT_EQ(list->GetVisibleRows().offset, 75);
    // An offset of 75 divided by 32 rows puts row 2 at the top.
    EXPECT_EQ(list->GetVisibleRows().first, 2);
    // inside.y is 36, the centre of row 0 before scrolling; (36 − 20 + 75) / 32 = 2, so the hot
    // row follows the content under the pointer.
    EXPECT_EQ(list->GetHotItem(), (inside.y - kListRect.top + 75) / 32) << "the row now under the pointer";
    for (int i = 0; i < 10; ++i) {
        DeliverWheel(hwnd, -WHEEL_DELTA, inside);
    }
    Settle();
    // Eleven notches would go past the range, but the offset stops at 480 and the position at 640.
    EXPECT_EQ(list->GetVisibleRows().offset, 480) << "stops at the end";
    DeliverWheel(hwnd, WHEEL_DELTA, inside);
    Settle();
    // One notch up takes 100 off the clamped 640.
    EXPECT_EQ(list->GetScrollVertical()->GetPosition(), 540);
}

TEST_F(ListBox, PressReleaseAndRightClickNotifyWithTheRow) {
    Fill(3);
    // A left click on row 1 sends a press and a click, both with the row in wParam, and selects
    // it.
    ClickAt(RowPoint(1));
    ASSERT_EQ(Notes(kNotifyPress).size(), 1u);
    EXPECT_EQ(Notes(kNotifyPress)[0].wParam, 1u);
    ASSERT_EQ(Notes(kNotifyClick).size(), 1u);
    EXPECT_EQ(Notes(kNotifyClick)[0].wParam, 1u);
    EXPECT_EQ(list->GetCurSel(), 1);

    // The ClickAt with 3 reports a right click with row 2 and also selects that row.
    ClickAt(RowPoint(2), 3);
    ASSERT_EQ(Notes(kNotifyRightClick).size(), 1u);
    EXPECT_EQ(Notes(kNotifyRightClick)[0].wParam, 2u);
    EXPECT_EQ(list->GetCurSel(), 2);
    // Inside but below the rows: -1, and nothing is selected.
    ClickAt(CPoint(100, kListRect.bottom - 5), 3);
    ASSERT_EQ(Notes(kNotifyRightClick).size(), 2u);
    EXPECT_EQ(Notes(kNotifyRightClick)[1].wParam, unsigned(-1));
    EXPECT_EQ(list->GetCurSel(), -1);
    // A press below the rows selects nothing and reports nothing.
    ClickAt(CPoint(100, kListRect.bottom - 5));
    // The press count is still the one from row 1.
    EXPECT_EQ(Notes(kNotifyPress).size(), 1u);
    // Disabled: nothing at all.
    list->SetEnabled(0);
    owner.notes.clear();
    ClickAt(RowPoint(0));
    ClickAt(RowPoint(0), 3);
    EXPECT_TRUE(Notes(kNotifyPress).empty());
    EXPECT_TRUE(Notes(kNotifyRightClick).empty());
}

TEST_F(ListBox, RenamingReportsOnlyAChangedText) {
    struct Case {
        const char* name;
        std::wstring typed;
        std::function<void(ListBox&)> leave;
        bool reported;
        std::wstring text;
    };
    // Only a text that differs from the original is reported: typing X then deleting it reports
    // nothing, and Esc discards the typing; leaving by a click, the focus, HideEdit(1) or the
    // wheel keeps the text.
    const std::vector<Case> cases = {
        {"Enter after typing", L"X", [](ListBox& t) { t.Key(VK_RETURN); }, true, L"Item 1X"},
        {"Enter unchanged", L"", [](ListBox& t) { t.Key(VK_RETURN); }, false, L"Item 1"},
        {"typed back to the same", L"X",
         [](ListBox& t) {
             t.Key(VK_BACK);
             t.Key(VK_RETURN);
         },
         false, L"Item 1"},
        {"Esc", L"X", [](ListBox& t) { t.Key(VK_ESCAPE); }, false, L"Item 1"},
        {"press on another row", L"中文", [](ListBox& t) { t.ClickAt(t.RowPoint(2)); }, true, L"Item 1中文"},
        {"focus elsewhere", L"Y", [](ListBox& t) { t.ClickAt(t.other->GetRect().CenterPoint()); }, true,
         L"Item 1Y"},
        {"HideEdit(1)", L"Z", [](ListBox& t) { t.list->HideEdit(1); }, true, L"Item 1Z"},
        {"HideEdit(0) on the selected row keeps it open", L"Z",
         [](ListBox& t) {
             // HideEdit(0) leaves the editor open while its row is still selected; HideEdit(1)
             // then closes it.
             t.list->HideEdit(0);
             EXPECT_EQ(t.list->GetEditItem(), 1);
             t.list->HideEdit(1);
         },
         true, L"Item 1Z"},
        {"the wheel", L"W",
         [](ListBox& t) {
             DeliverWheel(t.hwnd, -WHEEL_DELTA, t.RowPoint(1));
             DispatchPendingMessages();
         },
         true, L"Item 1W"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from eight fresh rows with renaming enabled and row 1 selected.
        list->DeleteAllItems();
        Fill(8);
        list->EnableShowEdit(1);
        list->SetCurSel(1);
        ClickAt(RowPoint(1));
        // The press and click notes from the click are dropped, so only the editor's end report
        // remains to count.
        owner.notes.clear();
        ASSERT_EQ(list->ShowEdit(), 1);
        EditField* editor = list->GetEditField();
        ASSERT_NE(editor, nullptr);
        ASSERT_TRUE(editor->IsOpen());
        EXPECT_EQ(editor->GetText(), L"Item 1");
        EXPECT_EQ(list->GetEditItem(), 1);
        Type(c.typed);
        c.leave(*this);
        Settle();
        EXPECT_FALSE(editor->IsOpen());
        EXPECT_EQ(list->GetEditItem(), -1);
        EXPECT_EQ(list->GetItemText(1), c.text);
        const std::vector<Notification> ended = Notes(kNotifyEditEnded);
        ASSERT_EQ(ended.size(), c.reported ? 1u : 0u);
        if (c.reported) {
            // lParam carries the edited row's index.
            EXPECT_EQ(ended[0].lParam, 1);
        }
    }
}

TEST_F(ListBox, TheEditorSitsOverTheTextAndOpensOnlyWhenEnabled) {
    Fill(3);
    // ShowEdit needs a selected row and renaming enabled; without either it returns 0.
    EXPECT_EQ(list->ShowEdit(), 0) << "nothing selected";
    list->SetCurSel(0);
    EXPECT_EQ(list->ShowEdit(), 0) << "editing not enabled";
    // Return does not open the editor while renaming is off.
    Key(VK_RETURN);
    EXPECT_EQ(list->GetEditItem(), -1);
    list->EnableShowEdit(1);
    struct Case {
        int font;
        int top;
        int height;
    };
    // Each case pairs a font size with where the box starts below the row top and how tall it is;
    // for example, size 14 gives a box 5 pixels down and 20 tall.
    const Case cases[] = {{8, 10, 12}, {14, 5, 20}, {16, 3, 24}, {12, 7, 18}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.font);
        list->SetFontWidth(c.font);
        const CRect row = list->GetItemRect(0);
        const CRect box = list->EditRect(0);
        // The box always spans from 50 pixels in from the row's left to 10 pixels short of its
        // right.
        EXPECT_EQ(box, CRect(row.left + 50, row.top + c.top, row.right - 10, row.top + c.top + c.height));
    }
    // With an image list the text, and the editor, move 50 pixels further.
    MImageList images;
    list->SetImageList(&images);
    // With an image list the box starts 100 pixels in rather than 50.
    EXPECT_EQ(list->EditRect(0).left, list->GetItemRect(0).left + 100);
    list->SetImageList(nullptr);
    // F2 opens it from the keyboard; a disabled list closes it and will not open it.
    ClickAt(RowPoint(0));
    Key(VK_F1 + 1);
    EXPECT_EQ(list->GetEditItem(), 0);
    Type(L"q");
    Key(VK_F1 + 1);
    // Pressing F2 while the editor is open leaves what was typed in place.
    EXPECT_EQ(list->GetEditField()->GetText(), L"Item 0q") << "opening it again keeps the typing";
    list->SetEnabled(0);
    // Disabling the list closes the editor, and ShowEdit then refuses to open it.
    EXPECT_EQ(list->GetEditItem(), -1);
    EXPECT_EQ(list->ShowEdit(), 0);
}

TEST_F(ListBox, ChangingTheRowsEndsRenamingAndDroppingTheRowDropsTheRenaming) {
    list->EnableShowEdit(1);
    struct Case {
        const char* name;
        std::function<void(DListBox&)> change;
    };
    // Each change is made while row 1 is being renamed with "!" typed; the renaming ends and its
    // text is kept.
    const std::vector<Case> cases = {
        {"insert", [](DListBox& l) { l.InsertString(0, L"new", 0, 0); }},
        {"append", [](DListBox& l) { l.AddString(L"new", 0); }},
        {"delete another row", [](DListBox& l) { l.DeleteItem(0); }},
        {"swap", [](DListBox& l) { l.SwapItem(1, 2); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        list->DeleteAllItems();
        Fill(3);
        list->SetCurSel(1);
        ASSERT_EQ(list->ShowEdit(), 1);
        Type(L"!");
        owner.notes.clear();
        c.change(*list);
        EXPECT_EQ(list->GetEditItem(), -1);
        ASSERT_EQ(Notes(kNotifyEditEnded).size(), 1u);
        EXPECT_EQ(Notes(kNotifyEditEnded)[0].lParam, 1) << "reported before the rows moved";
        // The renamed text survives somewhere among the rows, wherever the change moved it.
        EXPECT_NE(list->FindString(L"Item 1!"), -1);
    }
    list->DeleteAllItems();
    Fill(3);
    owner.notes.clear();
    list->EnableShowEdit(1);
    list->SetCurSel(2);
    ASSERT_EQ(list->ShowEdit(), 1);
    Type(L"X");
    // Deleting the row under renaming closes the editor without a report and drops what was typed.
    list->DeleteItem(2);
    Settle();
    EXPECT_EQ(list->GetEditItem(), -1);
    EXPECT_FALSE(list->GetEditField()->IsOpen());
    EXPECT_TRUE(Notes(kNotifyEditEnded).empty());
    EXPECT_EQ(Texts(), (std::vector<std::wstring>{L"Item 0", L"Item 1"}));
}

TEST_F(ListBox, MListBoxReportsDoubleClicksAndDrawsImageListIcons) {
    // A second list of the MListBox kind, with id 60, placed below the first.
    auto* mlist = owner.CreateControl<MListBox>(60, CRect(20, 200, 220, 290));
    kw::test::TempDir dir;
    // Writes a strip of two 22-pixel slices, the first red and the second green.
    WriteStrip(dir.path() / "icons.png", {ARGB(0xFFFF0000), ARGB(0xFF00FF00)}, 22, 22);
    MImageList images;
    ASSERT_EQ(images.AddImage((dir.path() / "icons.png").wstring().c_str(), 1, 2), 0);
    images.SetDrawImgSize(CSize(22, 22));
    mlist->SetImageList(&images);
    mlist->AddString(L"One", 0);
    mlist->AddString(L"Two", 0);
    Settle();
    const CRect row0 = mlist->GetItemRect(0);
    const CRect row1 = mlist->GetItemRect(1);
    EXPECT_EQ(row0.Height(), MListBox::kRowHeight);
    // Press, then double click on row 1.
    Advance(1000);
    const CPoint p = row1.CenterPoint();
    DeliverPointerMove(hwnd, p);
    // Two press and release pairs at the same point, with no clock advance between them, make a
    // double click.
    DeliverButton(hwnd, 1, true, p);
    DeliverButton(hwnd, 1, false, p);
    DeliverButton(hwnd, 1, true, p);
    DeliverButton(hwnd, 1, false, p);
    Settle();
    std::vector<unsigned> codes;
    for (const Notification& n : owner.notes) {
        if (n.id == 60) {
            codes.push_back(n.code);
        }
    }
    // Only the first press and the double click are reported, with no click for either release.
    EXPECT_EQ(codes, (std::vector<unsigned>{kNotifyPress, kNotifyDoubleClick})) << "no release notification";
    EXPECT_EQ(mlist->GetCurSel(), 1);
    // The selected row's icon takes slice 1 (green), the others slice 0 (red): the icon is centred in
    // a 22-pixel square after an 8-pixel indent.
    DeliverPointerMove(hwnd, CPoint(300, 280));
    Settle();
    // 8 + 11 is the indent plus half the 22-pixel icon, its horizontal centre.
    EXPECT_EQ(Rgb(screen->Pixel(hwnd, row0.left + 8 + 11, row0.top + 15)), 0xFF0000u);
    EXPECT_EQ(Rgb(screen->Pixel(hwnd, row1.left + 8 + 11, row1.top + 15)), 0x00FF00u);
}

TEST_F(ListBox, TheFactoriesMakeTheListsByName) {
    // Each name is created through the factory, and the control's class name must equal the name
    // it was asked for.
    for (const wchar_t* name : {L"DListBox", L"MListBox", L"CRecordList"}) {
        SCOPED_TRACE(ToUtf8(name));
        auto control = ControlFactory::CreatePanelControl(name, &owner, 70, CRect(0, 0, 100, 100), L"", 1, 1);
        ASSERT_NE(control, nullptr);
        EXPECT_STREQ(control->GetClassNameW(), name);
    }
}

} // namespace
} // namespace vellum::test
