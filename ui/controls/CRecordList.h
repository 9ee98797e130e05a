#pragma once

// The steps of the macro being edited: one 41-pixel row per event with three centred columns, its
// name (x 0, 160 wide), its kind (x 180, 100 wide: "Key Down" for type 2, "Key Up" for type 3) and
// the delay after it (x 300, 120 wide). Rows are selected with the mouse; a press in the selected
// row's delay column opens an editor there (digits only, at most 5) to change the delay.
//
// Notifications: 1 a left press inside (wParam = the selection, -1 when the press was on no row),
// 5 a right button release over a row (wParam = that row, now selected), 29 a delay changed by the
// editor (lParam = the row). The scroll bars' notifications go on to the owner too.
//
// A delay typed in the editor is read as decimal digits and kept within 0..kMaxDelay; an empty text
// counts as kEmptyDelay. The kind texts are English until the owner gives its own (SetKindTexts).
//
// AddString, InsertString, UpdateDelayTime and SwapItem belong to the window's thread.

#include "ui/controls/RecordItem.h"
#include "ui/controls/RowEditor.h"
#include "ui/controls/RowScrollPanel.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace vellum {

class EditField;
class MImageList;

class CRecordList : public RowScrollPanel, private RowEditor::Owner {
public:
    static constexpr int kRowHeight = 41;
    static constexpr unsigned kEditorId = 3;
    static constexpr int kMaxDelay = 31000;
    static constexpr int kEmptyDelay = 10;
    static constexpr int kDelayLimit = 5; // characters
    // The columns: left edge and width, from the row's left.
    static constexpr int kTextLeft = 0, kTextWidth = 160;
    static constexpr int kKindLeft = 180, kKindWidth = 100;
    static constexpr int kDelayLeft = 300, kDelayWidth = 120;

    CRecordList(MObject* parent, unsigned id, CRect rect, int visible = 1);
    ~CRecordList() override;

    const wchar_t* GetClassNameW() const override { return L"CRecordList"; }

    // Appends a row and scrolls to it; returns its index.
    int AddString(const std::wstring& text, int type, int value, int delay);
    // Inserts a row before `index` (at the end for an index outside 0..count-1); returns its index.
    int InsertString(int index, const std::wstring& text, int type, int value, int delay);
    // The delay of the last row; false when there is none.
    bool UpdateDelayTime(int delay);
    int GetItemCount() const;
    // -1..count-1 (-1 clears); 0 outside, else 1.
    int SetCurSel(int index);
    // Pixels > 0 (no repaint).
    void SetItemHeight(int height);
    // 0 for an index outside the rows, else 1.
    int DeleteItem(int index);
    int DeleteAllItems();
    // Exchanges two rows when both are valid and different (no repaint); 1 when it did.
    int SwapItem(int a, int b);
    // Copies of the rows, in order.
    std::vector<RecordItem> GetRecordItems() const;
    // The row, or nothing outside the rows.
    std::optional<RecordItem> GetRecordItem(int index) const;
    int SetImageList(MImageList* list);
    MImageList* GetImageList() const { return imageList_; }
    void SetKindTexts(const std::wstring& keyDown, const std::wstring& keyUp);
    // The kind column's text for an event type.
    std::wstring KindText(int type) const;

    // The delay editor.
    void EnableEditDelay(int on) { editDelay_ = on; }
    // Opens it on the selected row (delays editable, list enabled); 1 when open.
    int ShowEdit();
    // Ends it unless the edited row is still the selected one and `force` is 0.
    void HideEdit(int force);
    int GetEditItem() const { return editor_.GetRow(); }
    EditField* GetEditField() const { return editor_.GetField(); }
    // The delay box of `row` in window coordinates.
    CRect DelayRect(int row) const;

    // The delay a text stands for: digits only (else nothing), at most kMaxDelay, empty = kEmptyDelay.
    static std::optional<int> ParseDelay(const std::wstring& text);

    void DrawControl(HDC& hdc, CRect clip) override;
    int SetControlFocus(int focus) override;
    void SetControlVisible(int visible) override;
    void SetControlEnabled(int enabled) override;
    int OnControlMouseMove(unsigned keys, CPoint pt) override;
    int OnControlLButtonDown(unsigned keys, CPoint pt) override;
    int OnControlRButtonUp(unsigned keys, CPoint pt) override;
    int OnControlScroll(int bar, unsigned down, CPoint pt) override;
    long OnMessage(unsigned id, unsigned code, unsigned wParam, long lParam) override;

private:
    CRect RowEditRect(int row) const override { return DelayRect(row); }
    // A delay typed for the row: a text that is not a number (only the owner could have put one there)
    // leaves the delay.
    bool OnRowEditCommit(int row, const std::wstring& text) override;
    void OnRowEditorMade(EditField& field) override;

    mutable std::mutex rowsLock_;
    std::vector<std::unique_ptr<RecordItem>> rows_;
    std::atomic<MImageList*> imageList_ = nullptr;
    std::atomic<int> editDelay_ = 1;
    ARGB textColor_ = ARGB(0xFFFFFFFF);
    ARGB selectedTextColor_ = ARGB(0xFFFFFFFF);
    std::wstring keyDownText_ = L"Key Down";
    std::wstring keyUpText_ = L"Key Up";
    RowEditor editor_{*this, *this, kEditorId};
};

} // namespace vellum
