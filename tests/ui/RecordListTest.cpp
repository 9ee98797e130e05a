// The macro record list on the off-screen window system: adding rows scrolls to the last one, the
// delay of the last row, selection and moves with their index checks, the kind column, the
// notifications, and editing a delay in place.

#include "UiTestSupport.h"

#include "ui/controls/CRecordList.h"
#include "ui/controls/EditField.h"

#include <functional>
#include <optional>
#include <string>

namespace vellum::test {
namespace {

// Notes filters the owner's notifications by this id, so only the list's own notifications are
// counted; kOtherId is the probe that later takes the focus away from the list.
constexpr unsigned kListId = 70;
constexpr unsigned kOtherId = 71;
// 200 pixels: four rows of 41 fit, the fifth does not.
const CRect kListRect(10, 10, 450, 210);

// Fixture: each test gets one window holding the record list at kListRect and a Probe to its
// right, outside the list, so a click on the probe never lands on a row.
class RecordList : public DialogUi {
public:
    // The base SetUp runs first because the window and controls are made through its owner. Settle
    // comes last so rows and pixels are laid out before any test reads them.
    void SetUp() override {
        DialogUi::SetUp();
        hwnd = owner.Open(100, 100, 560, 300);
        list = owner.CreateControl<CRecordList>(kListId, kListRect);
        other = owner.CreateControl<Probe>(kOtherId, CRect(470, 10, 550, 60));
        Settle();
    }
    // Rows "A 0", "A 1", ... alternating key down and up, delays 50.
    void Fill(int count) {
        // The kind alternates with 2 + i % 2: 2 on even rows and 3 on odd ones. The value is 4 + i
        // and the delay is always 50; for example, i = 3 gives "A 3" with kind 3 and value 7.
        for (int i = 0; i < count; ++i) {
            list->AddString(L"A " + std::to_wstring(i), 2 + i % 2, 4 + i, 50);
        }
        Settle();
    }
    // A point in `row`'s column starting at `left`.
    CPoint At(int row, int left) const {
        // The point lies 10 pixels into the column that starts `left` pixels from the row's left
        // edge, at the row's vertical centre, so a click lands inside that column rather than on
        // its border.
        const CRect r = list->RowRect(row);
        return CPoint(r.left + left + 10, r.CenterPoint().y);
    }
    std::vector<Notification> Notes(unsigned code) const { return owner.NotesFrom(kListId, code); }
    std::vector<std::wstring> Texts() const {
        std::vector<std::wstring> out;
        for (const RecordItem& item : list->GetRecordItems()) {
            out.push_back(item.text);
        }
        return out;
    }
    // value() throws std::bad_optional_access if the row does not exist, so callers must pass a
    // row that is present.
    int Delay(int row) const { return list->GetRecordItem(row).value().delay; }

    CRecordList* list = nullptr;
    Probe* other = nullptr;
};

// InsertString returns the index the row landed at. An index of 0..count goes before that row;
// anything past the end, or -1, appends.
TEST_F(RecordList, InsertedRowsGoBeforeTheirIndexOrAtTheEnd) {
    Fill(2);
    // Trace from ["A 0", "A 1"]: "first" at 0 gives 3 rows; "middle" at 2 goes before "A 1"; "end"
    // at 4 equals the count and appends; 99 lands at 5; -1 lands at 6.
    const struct {
        int index;
        const wchar_t* text;
        int at;
    } inserts[] = {{0, L"first", 0}, {2, L"middle", 2}, {4, L"end", 4}, {99, L"after", 5}, {-1, L"last", 6}};
    for (const auto& insert : inserts) {
        EXPECT_EQ(list->InsertString(insert.index, insert.text, 1, 0, 7), insert.at) << insert.index;
    }
    EXPECT_EQ(Texts(),
              (std::vector<std::wstring>{L"first", L"A 0", L"middle", L"A 1", L"end", L"after", L"last"}));
    // Row 2 is "middle", whose delay argument was 7.
    EXPECT_EQ(Delay(2), 7);
    // Rows beyond the height bring the bar; an insert at the end scrolls to it.
    for (int i = 0; i < 10; ++i) {
        // Ten inserts at index 1 take the list to 17 rows, far past the four that fit, so the
        // scroll bar must appear.
        list->InsertString(1, L"more", 2, 4, 0);
    }
    // An index equal to the count is the end, which is the case that scrolls the new row into
    // view.
    list->InsertString(list->GetItemCount(), L"tail", 3, 4, 0);
    Settle();
    EXPECT_TRUE(list->GetScrollVertical()->IsVisible());
    EXPECT_EQ(list->GetVisibleRows().last, list->GetItemCount() - 1);
}

TEST_F(RecordList, AddingRowsShowsTheBarAndScrollsToTheLastRow) {
    // Rows are 41 pixels high and the list is 200 high: 4 × 41 = 164 fits, 5 × 41 = 205 does not.
    Fill(4);
    CScrollVertical* bar = list->GetScrollVertical();
    EXPECT_FALSE(bar->IsVisible());
    EXPECT_EQ(list->GetVisibleRows().offset, 0);
    EXPECT_EQ(list->AddString(L"E", 2, 8, 0), 4);
    Settle();
    EXPECT_TRUE(bar->IsVisible());
    // The range is the whole content height, 5 × 41 = 205. A position equal to the range means the
    // list is scrolled to its end.
    EXPECT_EQ(bar->GetRange(), 5 * 41);
    EXPECT_EQ(bar->GetPosition(), bar->GetRange());
    EXPECT_EQ(list->GetVisibleRows().last, 4);
    // When scrolled to the end, row 4 spans 169..210, so its bottom meets the list's bottom edge.
    EXPECT_EQ(list->RowRect(4).bottom, kListRect.bottom) << "the last row ends at the bottom";
    for (int i = 0; i < 20; ++i) {
        list->AddString(L"more", 3, 9, 10);
    }
    // After 20 more adds there are 25 rows, and each add keeps the newest one, row 24, at the
    // bottom.
    EXPECT_EQ(list->GetVisibleRows().last, 24);
    EXPECT_EQ(list->RowRect(24).bottom, kListRect.bottom);
    // Deleting keeps the place (clamped); the bar goes once the rows fit.
    list->DeleteItem(0);
    // With one row gone the range shrinks to 24 × 41 = 984, still taller than the list.
    EXPECT_EQ(bar->GetRange(), 24 * 41);
    EXPECT_TRUE(bar->IsVisible());
    list->DeleteAllItems();
    EXPECT_FALSE(bar->IsVisible());
    EXPECT_EQ(list->GetItemCount(), 0);
}

TEST_F(RecordList, UpdateDelayTimeSetsTheLastRowsDelay) {
    // With no rows there is no last row to change, so the call returns false.
    EXPECT_FALSE(list->UpdateDelayTime(30)) << "empty list";
    Fill(3);
    // Only the last row, row 2, takes the new delay; row 1 keeps the 50 that Fill gave it.
    EXPECT_TRUE(list->UpdateDelayTime(123));
    EXPECT_EQ(Delay(2), 123);
    EXPECT_EQ(Delay(1), 50);
}

// Each case starts from four rows with row 1 selected and checks the return value, the selection
// afterwards and the row order.
TEST_F(RecordList, SelectionSwapsAndDeletionCheckTheirIndexes) {
    Fill(4);
    // result is what `call` returns; the two move cases add up two calls, so 2 means both returned
    // 1.
    struct Case {
        const char* name;
        std::function<int(CRecordList&)> call;
        int result;
        int selected;
        std::vector<std::wstring> texts;
    };
    const std::vector<std::wstring> same = {L"A 0", L"A 1", L"A 2", L"A 3"};
    // Out-of-range indexes return 0 and leave the selection and rows alone. Selecting the current
    // row returns 1, and -1 returns 1 and clears the selection. A swap of a row with itself
    // returns 0. Deleting the selected row clears the selection.
    const std::vector<Case> cases = {
        {"SetCurSel(count)", [](CRecordList& l) { return l.SetCurSel(4); }, 0, 1, same},
        {"SetCurSel(-2)", [](CRecordList& l) { return l.SetCurSel(-2); }, 0, 1, same},
        {"SetCurSel(same)", [](CRecordList& l) { return l.SetCurSel(1); }, 1, 1, same},
        {"SetCurSel(-1) clears", [](CRecordList& l) { return l.SetCurSel(-1); }, 1, -1, same},
        {"SwapItem(2, 2)", [](CRecordList& l) { return l.SwapItem(2, 2); }, 0, 1, same},
        {"SwapItem(0, count)", [](CRecordList& l) { return l.SwapItem(0, 4); }, 0, 1, same},
        {"SwapItem(-1, 0)", [](CRecordList& l) { return l.SwapItem(-1, 0); }, 0, 1, same},
        {"move row 1 up",
         [](CRecordList& l) { return l.SwapItem(1, 0) + l.SetCurSel(0); },
         2,
         0,
         {L"A 1", L"A 0", L"A 2", L"A 3"}},
        {"move row 1 down",
         [](CRecordList& l) { return l.SwapItem(1, 2) + l.SetCurSel(2); },
         2,
         2,
         {L"A 0", L"A 2", L"A 1", L"A 3"}},
        {"DeleteItem(count)", [](CRecordList& l) { return l.DeleteItem(4); }, 0, 1, same},
        {"DeleteItem(1) clears the selection",
         [](CRecordList& l) { return l.DeleteItem(1); },
         1,
         -1,
         {L"A 0", L"A 2", L"A 3"}},
    };
    // Rebuilding the rows for every case keeps an earlier case's swap or deletion from leaking
    // into the next one.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        list->DeleteAllItems();
        Fill(4);
        list->SetCurSel(1);
        EXPECT_EQ(c.call(*list), c.result);
        EXPECT_EQ(list->GetCurSel(), c.selected);
        EXPECT_EQ(Texts(), c.texts);
    }
    // The rows keep every field through a move.
    list->DeleteAllItems();
    // Two rows with different kinds, values and delays show that a swap moves every field, not
    // just the text.
    list->AddString(L"Shift", 2, 225, 15);
    list->AddString(L"A", 3, 4, 30);
    list->SwapItem(0, 1);
    const std::vector<RecordItem> items = list->GetRecordItems();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[1].text, L"Shift");
    EXPECT_EQ(items[1].type, 2);
    EXPECT_EQ(items[1].value, 225);
    EXPECT_EQ(items[1].delay, 15);
    // Index 2 is one past the end, so an empty optional is expected rather than a throw.
    EXPECT_FALSE(list->GetRecordItem(2).has_value());
}

// Counts the pixels in `box` that differ from the pixel at its top-left corner.
int InkIn(OffscreenWindowSystem* screen, HWND hwnd, const CRect& box) {
    // The top-left pixel is taken as the background, so a box that starts on ink would count the
    // background as ink; a uniform box gives 0.
    const std::uint32_t background = screen->Pixel(hwnd, box.left, box.top);
    int ink = 0;
    for (int y = box.top; y < box.bottom; ++y) {
        for (int x = box.left; x < box.right; ++x) {
            ink += screen->Pixel(hwnd, x, y) != background ? 1 : 0;
        }
    }
    return ink;
}

TEST_F(RecordList, OnlyKeyDownAndKeyUpShowAKind) {
    // One row per kind, 1 to 4, so row r holds kind r + 1.
    for (int type : {1, 2, 3, 4}) {
        list->AddString(L"K", type, 0, 7);
    }
    Settle();
    for (int row = 0; row < 4; ++row) {
        SCOPED_TRACE(row);
        const int type = row + 1;
        const CRect r = list->RowRect(row);
        // Both boxes are inset 2 pixels from the row's top and bottom. The kind box is 100 pixels
        // wide from kKindLeft and the delay box is 120 wide from kDelayLeft.
        const CRect kind(r.left + CRecordList::kKindLeft, r.top + 2, r.left + CRecordList::kKindLeft + 100,
                         r.bottom - 2);
        const CRect delay(r.left + CRecordList::kDelayLeft, r.top + 2, r.left + CRecordList::kDelayLeft + 120,
                          r.bottom - 2);
        // Ink in the kind column is expected only for kinds 2 and 3. Kinds 1 and 4 leave it blank.
        EXPECT_EQ(InkIn(screen, hwnd, kind) > 0, type == 2 || type == 3);
        EXPECT_GT(InkIn(screen, hwnd, delay), 0) << "every row shows its delay";
    }
    EXPECT_EQ(list->KindText(2), L"Key Down");
    EXPECT_EQ(list->KindText(3), L"Key Up");
    // Kind 4 has no label, matching its blank column.
    EXPECT_EQ(list->KindText(4), L"");
    // SetKindTexts replaces the two labels. The check below shows that its first argument is the
    // one for kind 2.
    list->SetKindTexts(L"按下", L"弹起");
    EXPECT_EQ(list->KindText(2), L"按下");
}

TEST_F(RecordList, PressesAndRightClicksNotifyWithTheRow) {
    Fill(3);
    // A press in row 1's text column sends one press notification carrying the row in wParam,
    // selects the row and opens no editor.
    ClickAt(At(1, CRecordList::kTextLeft));
    ASSERT_EQ(Notes(kNotifyPress).size(), 1u);
    EXPECT_EQ(Notes(kNotifyPress)[0].wParam, 1u);
    EXPECT_EQ(list->GetCurSel(), 1);
    EXPECT_EQ(list->GetEditItem(), -1) << "the text column opens nothing";
    // This point lies 5 pixels above the list's bottom, below the three rows, which reach only 3 ×
    // 41 = 123 pixels down.
    ClickAt(CPoint(100, kListRect.bottom - 5));
    ASSERT_EQ(Notes(kNotifyPress).size(), 2u);
    // wParam is unsigned, so "no row" is compared as unsigned(-1).
    EXPECT_EQ(Notes(kNotifyPress)[1].wParam, unsigned(-1)) << "a press on no row clears the selection";
    EXPECT_EQ(list->GetCurSel(), -1);
    // Button 3 sends a right-click notification with the row and also selects that row.
    ClickAt(At(2, CRecordList::kKindLeft), 3);
    ASSERT_EQ(Notes(kNotifyRightClick).size(), 1u);
    EXPECT_EQ(Notes(kNotifyRightClick)[0].wParam, 2u);
    EXPECT_EQ(list->GetCurSel(), 2);
    // A right click on empty space sends nothing, yet it still clears the selection.
    ClickAt(CPoint(100, kListRect.bottom - 5), 3);
    EXPECT_EQ(Notes(kNotifyRightClick).size(), 1u) << "no row, no notification";
    EXPECT_EQ(list->GetCurSel(), -1);
}

TEST_F(RecordList, HoverFollowsThePointer) {
    Fill(3);
    // A pointer move must be dispatched before the hot row updates. It goes from row 2 to -1 once
    // the pointer is off the rows.
    DeliverPointerMove(hwnd, At(2, 0));
    DispatchPendingMessages();
    EXPECT_EQ(list->GetHotItem(), 2);
    DeliverPointerMove(hwnd, CPoint(100, kListRect.bottom - 5));
    DispatchPendingMessages();
    EXPECT_EQ(list->GetHotItem(), -1);
}

TEST(RecordListDelay, TextsAreDigitsClampedTo31000AndEmptyIsTen) {
    struct Case {
        const wchar_t* text;
        std::optional<int> delay;
    };
    // Empty text means 10. Leading zeros are accepted and values above 31000 clamp to it, even
    // past the int range as with eleven nines. A sign, a letter, a space or a non-ASCII digit
    // gives no value.
    const Case cases[] = {{L"", 10},
                          {L"0", 0},
                          {L"007", 7},
                          {L"31000", 31000},
                          {L"31001", 31000},
                          {L"99999", 31000},
                          {L"99999999999", 31000},
                          {L"-5", std::nullopt},
                          {L"1a", std::nullopt},
                          {L" 5", std::nullopt},
                          {L"５", std::nullopt}};
    for (const Case& c : cases) {
        SCOPED_TRACE(ToUtf8(c.text));
        EXPECT_EQ(CRecordList::ParseDelay(c.text), c.delay);
    }
}

TEST_F(RecordList, EditingADelayInPlace) {
    // before is row 3's starting delay and typed is what is typed into the emptied editor. shown
    // is what the editor then holds, leave is how editing ends, after is the delay afterwards, and
    // reported says whether an edit-ended notification is expected.
    struct Case {
        const char* name;
        int before;
        std::wstring typed; // after clearing the editor
        std::wstring shown; // what the editor holds then
        std::function<void(RecordList&)> leave;
        int after;
        bool reported;
    };
    const auto enter = [](RecordList& t) { t.Key(VK_RETURN); };
    // The editor filters keys: a minus sign and letters are dropped and input stops at five
    // digits. A notification comes only when the delay changes, so 10 on a row of 10, the same 50,
    // or Esc report nothing. Both focus moving elsewhere and a press on another row commit the
    // typed value.
    const std::vector<Case> cases = {
        {"empty is 10", 50, L"", L"", enter, 10, true},
        {"empty on a row of 10", 10, L"", L"", enter, 10, false},
        {"the minus sign is not typed", 50, L"-5", L"5", enter, 5, true},
        {"letters are not typed", 50, L"abc", L"", enter, 10, true},
        {"clamped", 50, L"99999", L"99999", enter, 31000, true},
        {"five digits at most", 50, L"123456", L"12345", enter, 12345, true},
        {"the same number", 50, L"50", L"50", enter, 50, false},
        {"Esc keeps the delay", 50, L"7", L"7", [](RecordList& t) { t.Key(VK_ESCAPE); }, 50, false},
        {"focus elsewhere keeps the typing", 50, L"8", L"8",
         [](RecordList& t) { t.ClickAt(t.other->GetRect().CenterPoint()); }, 8, true},
        {"a press on another row", 50, L"9", L"9", [](RecordList& t) { t.ClickAt(t.At(0, 0)); }, 9, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case rebuilds three filled rows plus row 3, "Z", which carries the case's starting
        // delay.
        list->DeleteAllItems();
        Fill(3);
        list->AddString(L"Z", 2, 29, c.before);
        Settle();
        // Clearing the notes leaves only this case's edit-ended notifications to count.
        owner.notes.clear();
        // A press in row 3's delay column opens the editor on that row, holding the current delay
        // and placed at DelayRect(3).
        ClickAt(At(3, CRecordList::kDelayLeft));
        EditField* editor = list->GetEditField();
        ASSERT_NE(editor, nullptr);
        ASSERT_TRUE(editor->IsOpen());
        EXPECT_EQ(list->GetEditItem(), 3);
        EXPECT_EQ(editor->GetText(), std::to_wstring(c.before));
        EXPECT_EQ(editor->GetRect(), list->DelayRect(3));
        // Six Backspaces are more than the five digits the editor accepts, so the text is empty
        // before typing.
        for (int i = 0; i < 6; ++i) {
            Key(VK_BACK);
        }
        ASSERT_EQ(editor->GetText(), L"");
        Type(c.typed);
        EXPECT_EQ(editor->GetText(), c.shown);
        // leave receives the fixture itself so a case can press keys or click elsewhere.
        c.leave(*this);
        Settle();
        EXPECT_FALSE(editor->IsOpen());
        EXPECT_EQ(list->GetEditItem(), -1);
        EXPECT_EQ(Delay(3), c.after);
        // The notification carries the edited row, 3, in lParam and 0 in wParam.
        const std::vector<Notification> ended = Notes(kNotifyEditEnded);
        ASSERT_EQ(ended.size(), c.reported ? 1u : 0u);
        if (c.reported) {
            EXPECT_EQ(ended[0].lParam, 3);
            EXPECT_EQ(ended[0].wParam, 0u);
        }
    }
}

TEST_F(RecordList, TheDelayBoxIsCentredOnTheRowAndTheWheelClosesTheEditor) {
    // Ten rows overflow the list, and adding them scrolls to the end, so row 9 is on screen.
    Fill(10);
    list->SetFontWidth(14);
    const CRect row = list->RowRect(9);
    // With a font width of 14 the box top is row.top + (41 − 14) / 2 − 3 = row.top + 13 − 3 =
    // row.top + 10 in integer division. The box is 17 high and spans 300..420 from the row's left
    // edge.
    EXPECT_EQ(list->DelayRect(9), CRect(row.left + 300, row.top + (41 - 14) / 2 - 3, row.left + 420,
                                        row.top + (41 - 14) / 2 - 3 + 17));
    ClickAt(At(9, CRecordList::kDelayLeft));
    ASSERT_EQ(list->GetEditItem(), 9);
    Type(L"1");
    owner.notes.clear();
    // A wheel turn over the list while the editor is open closes it and reports one edit-ended
    // notification.
    DeliverWheel(hwnd, WHEEL_DELTA, At(9, 0));
    Settle();
    EXPECT_EQ(list->GetEditItem(), -1);
    EXPECT_EQ(Notes(kNotifyEditEnded).size(), 1u) << "scrolling ends the editor, keeping what was typed";
    // Delays not editable: a press in the column opens nothing.
    list->EnableEditDelay(0);
    // The list is scrolled, so the row is counted from the first visible one to make sure the
    // press lands on a row on screen.
    ClickAt(At(list->GetVisibleRows().first + 1, CRecordList::kDelayLeft));
    EXPECT_EQ(list->GetEditItem(), -1);
}

} // namespace
} // namespace vellum::test
