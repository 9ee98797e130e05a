/*
 * Keeps the rows as owned RecordItems under rowsLock_. It feeds their count to RowScrollPanel's
 * row count and scroll, and paints the visible rows with a selection or hover outline and three
 * text columns. The delay column is edited through a RowEditor owned by the list, which calls back
 * for the box's rect, the field's setup and the commit. Anything that moves rows, scrolls, hides
 * or disables the list hides or ends the editor first. Deleting rows resets the hover and
 * selection indices to -1.
 */
#include "ui/controls/CRecordList.h"

#include "ui/controls/EditField.h"
#include "ui/framework/ControlNotify.h"
#include "ui/framework/MRender.h"
#include "ui/framework/Manager.h"

#include <algorithm>

namespace vellum {

namespace {

// A negative index is rejected before the size_t cast, so it cannot wrap to a huge value.
bool ValidIndex(int index, std::size_t count) {
    return index >= 0 && static_cast<std::size_t>(index) < count;
}

} // namespace

CRecordList::CRecordList(MObject* parent, unsigned id, CRect rect, int visible)
    : RowScrollPanel(parent, id, rect, visible, kRowHeight) {
    SetAlignment(kAlignCenter, kVAlignCenter);
}

CRecordList::~CRecordList() = default;

int CRecordList::AddString(const std::wstring& text, int type, int value, int delay) {
    // The list scrolls to the new row: an open delay editor ends first.
    HideEdit(1);
    int count = 0;
    {
        std::lock_guard guard(rowsLock_);
        // rect starts empty; DrawControl fills it in when the row is painted.
        rows_.push_back(std::make_unique<RecordItem>(RecordItem{text, type, value, delay, CRect()}));
        count = static_cast<int>(rows_.size());
    }
    SetRowCount(count, BarMove::kToEnd);
    UpdateControl(1, 0);
    // The new row is the last one. For example, appending a fourth row returns 3.
    return count - 1;
}

int CRecordList::InsertString(int index, const std::wstring& text, int type, int value, int delay) {
    HideEdit(1);
    int count = 0;
    int at = 0;
    {
        std::lock_guard guard(rowsLock_);
        count = static_cast<int>(rows_.size());
        // An index out of range appends: with 5 rows, an index of 7 or -1 gives at = 5.
        at = index >= 0 && index < count ? index : count;
        rows_.insert(rows_.begin() + at,
                     std::make_unique<RecordItem>(RecordItem{text, type, value, delay, CRect()}));
        ++count;
    }
    // The hovered and selected rows keep their places in the list, not their rows.
    SetRowCount(count, at == count - 1 ? BarMove::kToEnd : BarMove::kKeep);
    UpdateControl(1, 0);
    return at;
}

bool CRecordList::UpdateDelayTime(int delay) {
    {
        std::lock_guard guard(rowsLock_);
        if (rows_.empty()) {
            return false;
        }
        // Only the last row changes, that is, the one appended most recently.
        rows_.back()->delay = delay;
    }
    UpdateControl(1, 0);
    return true;
}

int CRecordList::GetItemCount() const {
    std::lock_guard guard(rowsLock_);
    return static_cast<int>(rows_.size());
}

int CRecordList::SetCurSel(int index) {
    // -1 is accepted and clears the selection; a repaint happens only if the selection actually
    // changed.
    if (index < -1 || index >= GetItemCount()) {
        return 0;
    }
    if (selected_.exchange(index) != index) {
        UpdateControl(1, 0);
    }
    return 1;
}

void CRecordList::SetItemHeight(int height) {
    // Heights of zero or less are ignored. The editor is hidden first because its box is placed
    // from the row height.
    if (height > 0) {
        HideEdit(1);
        SetRowHeightValue(height);
    }
}

int CRecordList::DeleteItem(int index) {
    // This first check runs without the lock so the editor can be told before the erase. The check
    // is repeated under the lock because the rows may have changed in between.
    if (index < 0 || index >= GetItemCount()) {
        return 0;
    }
    editor_.OnRowDeleting(index);
    int count = 0;
    {
        std::lock_guard guard(rowsLock_);
        if (!ValidIndex(index, rows_.size())) {
            return 0;
        }
        rows_.erase(rows_.begin() + index);
        count = static_cast<int>(rows_.size());
    }
    // Hover and selection are cleared rather than shifted, since indices after the deleted row
    // would now name different rows.
    hovered_ = -1;
    selected_ = -1;
    SetRowCount(count, BarMove::kKeep);
    UpdateControl(1, 0);
    return 1;
}

int CRecordList::DeleteAllItems() {
    editor_.End(true);
    {
        std::lock_guard guard(rowsLock_);
        rows_.clear();
    }
    hovered_ = -1;
    selected_ = -1;
    // With no rows left the view goes back to the top.
    SetRowCount(0, BarMove::kToTop);
    UpdateControl(1, 0);
    return 1;
}

int CRecordList::SwapItem(int a, int b) {
    const int count = GetItemCount();
    if (a == b || a < 0 || b < 0 || a >= count || b >= count) {
        return 0;
    }
    HideEdit(1);
    // The lock is held through the swap, and the bounds are checked again under it.
    std::lock_guard guard(rowsLock_);
    if (!ValidIndex(a, rows_.size()) || !ValidIndex(b, rows_.size())) {
        return 0;
    }
    // Only the owning pointers are exchanged; each RecordItem stays at its address.
    std::swap(rows_[static_cast<std::size_t>(a)], rows_[static_cast<std::size_t>(b)]);
    return 1;
}

std::vector<RecordItem> CRecordList::GetRecordItems() const {
    std::lock_guard guard(rowsLock_);
    std::vector<RecordItem> out;
    out.reserve(rows_.size());
    for (const auto& row : rows_) {
        // Each item is copied, so callers keep nothing that points into rows_ once the lock is
        // released.
        out.push_back(*row);
    }
    return out;
}

std::optional<RecordItem> CRecordList::GetRecordItem(int index) const {
    std::lock_guard guard(rowsLock_);
    if (!ValidIndex(index, rows_.size())) {
        return std::nullopt;
    }
    return *rows_[static_cast<std::size_t>(index)];
}

int CRecordList::SetImageList(MImageList* list) {
    imageList_ = list;
    return 1;
}

void CRecordList::SetKindTexts(const std::wstring& keyDown, const std::wstring& keyUp) {
    {
        std::lock_guard guard(rowsLock_);
        keyDownText_ = keyDown;
        keyUpText_ = keyUp;
    }
    UpdateControl(1, 0);
}

std::wstring CRecordList::KindText(int type) const {
    std::lock_guard guard(rowsLock_);
    // Only types 2 and 3 have a kind text; every other type shows an empty column.
    return type == 2 ? keyDownText_ : type == 3 ? keyUpText_ : std::wstring();
}

// Reads digits left to right, clamping after each one so the value never passes kMaxDelay and
// cannot overflow. For example, "40000" goes 4, 40, 400, 4000, then min(31000, 40000) = 31000. Any
// other character, including a sign or a space, gives nothing.
std::optional<int> CRecordList::ParseDelay(const std::wstring& text) {
    if (text.empty()) {
        return kEmptyDelay;
    }
    int value = 0;
    for (wchar_t ch : text) {
        if (ch < L'0' || ch > L'9') {
            return std::nullopt;
        }
        value = std::min(kMaxDelay, value * 10 + (ch - L'0'));
    }
    return value;
}

CRect CRecordList::DelayRect(int row) const {
    const CRect r = RowRect(row);
    if (r.IsRectEmpty()) {
        return CRect();
    }
    const int font = GetFontWidth();
    // The box is centred on the font height, raised 3 pixels, and 3 pixels taller than the font.
    // With row height 41 and font 14, top = r.top + 13 - 3 = r.top + 10 and the bottom is r.top +
    // 27.
    const int top = r.top + (GetRowHeight() - font) / 2 - 3;
    return CRect(r.left + kDelayLeft, top, r.left + kDelayLeft + kDelayWidth, top + font + 3);
}

int CRecordList::ShowEdit() {
    // The selection is read once, so the row checked and the row opened are the same.
    const int row = selected_;
    const std::optional<RecordItem> item = GetRecordItem(row);
    if (!editDelay_ || !IsEnabled() || !item) {
        return 0;
    }
    return editor_.Open(row, std::to_wstring(item->delay), true) ? 1 : 0;
}

void CRecordList::HideEdit(int force) {
    editor_.Hide(force, selected_);
}

// Called when the editor makes its field: digits only, at most kDelayLimit characters, centred.
void CRecordList::OnRowEditorMade(EditField& field) {
    field.SetNumberOnly(1);
    field.SetLimitText(kDelayLimit);
    field.SetTextAlignment(kAlignCenter);
}

// True only when the text parses and the row still exists with a different delay. An unchanged
// value reports no change.
bool CRecordList::OnRowEditCommit(int row, const std::wstring& text) {
    const std::optional<int> delay = ParseDelay(text);
    if (!delay) {
        return false;
    }
    std::lock_guard guard(rowsLock_);
    if (!ValidIndex(row, rows_.size()) || rows_[static_cast<std::size_t>(row)]->delay == *delay) {
        return false;
    }
    rows_[static_cast<std::size_t>(row)]->delay = *delay;
    return true;
}

long CRecordList::OnMessage(unsigned id, unsigned code, unsigned wParam, long lParam) {
    // Enter, a press elsewhere or the focus moving on keep the typed delay; Esc the old one.
    if (editor_.OnListMessage(id, code, wParam)) {
        // A message the editor took goes no further.
        return 0;
    }
    return RowScrollPanel::OnMessage(id, code, wParam, lParam);
}

int CRecordList::SetControlFocus(int focus) {
    // Losing focus ends any open delay edit before the base class handles the focus.
    if (!focus) {
        HideEdit(1);
        UpdateControl(1, 0);
    }
    return RowScrollPanel::SetControlFocus(focus);
}

void CRecordList::SetControlVisible(int visible) {
    if (!visible) {
        HideEdit(1);
    }
    RowScrollPanel::SetControlVisible(visible);
}

void CRecordList::SetControlEnabled(int enabled) {
    if (!enabled) {
        // Disabling also drops the hover, since a disabled list ignores mouse moves that would
        // clear it.
        HideEdit(1);
        hovered_ = -1;
    }
    RowScrollPanel::SetControlEnabled(enabled);
}

void CRecordList::DrawControl(HDC& hdc, CRect) {
    const CRect r = GetRect();
    if (r.IsRectEmpty()) {
        return;
    }
    const VisibleRows rows = GetVisibleRows();
    const int height = GetRowHeight();
    const int width = RowsWidth();
    const int selected = selected_;
    const int hovered = hovered_;
    const TextStyle style = GetTextStyle();
    cairo_save(hdc);
    PathRect(hdc, CRect(r.left, r.top, r.left + width, r.bottom));
    cairo_clip(hdc);
    // The lock is taken after the clip and held for the whole loop. `last` is clamped so a visible
    // range longer than rows_ draws nothing past the end.
    std::lock_guard guard(rowsLock_);
    const int last = std::min(rows.last, static_cast<int>(rows_.size()) - 1);
    for (int i = rows.first; i <= last; ++i) {
        RecordItem& item = *rows_[static_cast<std::size_t>(i)];
        // item.rect is stored relative to the first visible row, not in window coordinates.
        item.rect = CRect(0, (i - rows.first) * height, width, (i - rows.first + 1) * height);
        // The row's window y: row 3 with height 41 and scroll offset 50 sits at r.top + 73.
        const int top = r.top + i * height - rows.offset;
        if (i == selected || i == hovered) {
            cairo_save(hdc);
            SetSourceARGB(hdc, i == selected ? SelectColor() : HoverColor());
            cairo_set_line_width(hdc, 1.0);
            // The half-pixel shift puts the 1-pixel line on whole pixels.
            cairo_rectangle(hdc, r.left + 0.5, top + 0.5, width - 2, height - 1);
            cairo_stroke(hdc);
            cairo_restore(hdc);
        }
        const ARGB color = i == selected ? selectedTextColor_ : textColor_;
        const auto column = [&](int left, int w, const std::wstring& text) {
            if (!text.empty()) {
                MRender::DrawTextW(hdc, CRect(r.left + left, top, r.left + left + w, top + height), text,
                                   color, style, kAlignCenter, kVAlignCenter);
            }
        };
        column(kTextLeft, kTextWidth, item.text);
        // The kind texts are read directly because rowsLock_ is already held, and KindText would
        // lock the same non-recursive mutex again.
        column(kKindLeft, kKindWidth, item.type == 2 ? keyDownText_ : item.type == 3 ? keyUpText_ : L"");
        // The row under edit skips its delay text so it does not show beneath the edit box.
        if (i != editor_.GetRow()) {
            column(kDelayLeft, kDelayWidth, std::to_wstring(item.delay));
        }
    }
    cairo_restore(hdc);
}

int CRecordList::OnControlMouseMove(unsigned, CPoint pt) {
    // Reports 0 when disabled or empty. Otherwise the hover follows the pointer and 1 means the
    // pointer is inside.
    if (!IsEnabled() || GetRowCount() == 0) {
        return 0;
    }
    SetHovered(RowAt(pt));
    return GetRect().PtInRect(pt) ? 1 : 0;
}

int CRecordList::OnControlLButtonDown(unsigned, CPoint pt) {
    if (!IsEnabled()) {
        // A disabled list, or a press outside it, returns 1 but changes nothing and sends no
        // notification.
        return 1;
    }
    const CRect r = GetRect();
    if (!r.PtInRect(pt)) {
        return 1;
    }
    const int row = RowAt(pt);
    SetHovered(row);
    if (selected_.exchange(row) != row) {
        UpdateControl(1, 0);
    }
    if (row >= 0) {
        // Only a press in the delay column, x 300..419 from the left, opens the editor. Any other
        // press passes 0, so an editor already on the newly selected row stays open.
        if (pt.x >= r.left + kDelayLeft && pt.x < r.left + kDelayLeft + kDelayWidth) {
            ShowEdit();
        } else {
            HideEdit(0);
        }
    } else {
        HideEdit(0);
    }
    // A press on no row sends -1 cast to unsigned.
    SendMessageW(kNotifyPress, static_cast<unsigned>(row), 0);
    return 1;
}

int CRecordList::OnControlRButtonUp(unsigned, CPoint pt) {
    if (!IsEnabled()) {
        return 0;
    }
    const int row = RowAt(pt);
    SetHovered(row);
    // A right release selects the row under it; the editor is hidden only when the selection
    // moved.
    if (selected_.exchange(row) != row) {
        HideEdit(0);
        UpdateControl(1, 0);
    }
    if (row >= 0) {
        SendMessageW(kNotifyRightClick, static_cast<unsigned>(row), 0);
        return 1;
    }
    return 0;
}

int CRecordList::OnControlScroll(int, unsigned down, CPoint pt) {
    if (!CanScroll()) {
        return 0;
    }
    // Wheel down moves one notch forward. Only an actual scroll hides the editor and finds the row
    // now under the pointer.
    if (ScrollByNotches(down ? 1 : -1)) {
        HideEdit(1);
        SetHovered(RowAt(pt));
    }
    return 1;
}

} // namespace vellum
