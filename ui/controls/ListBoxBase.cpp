/*
 * Holds the rows of a list box as text, image index and data under one lock, while the selected
 * and hovered row indexes live outside it as atomics. Every change takes the lock only for the
 * vector itself. The selection, hover and row count are fixed afterwards and then a repaint is
 * requested, so the scroll panel's calls never run under the lock. An inline editor renames the
 * selected row; anything that moves or removes rows closes or informs it first. The mouse, the
 * arrow and paging keys, and typed prefixes all move the selection, and each change notifies the
 * parent.
 */
#include "ui/controls/ListBoxBase.h"

#include "ui/controls/EditField.h"
#include "ui/framework/Clock.h"
#include "ui/framework/ControlNotify.h"
#include "ui/framework/MImageList.h"
#include "ui/framework/MRender.h"
#include "ui/framework/Manager.h"

#include <algorithm>

namespace vellum {

namespace {

// The editor ends this far before the row's right edge.
constexpr int kEditRightGap = 10;
// Windows numbers the function keys consecutively, so this value is the F2 key.
constexpr UINT kKeyF2 = VK_F1 + 1;

// A negative index is rejected before the cast, so it cannot wrap round to a large unsigned value.
bool ValidIndex(int index, std::size_t count) {
    return index >= 0 && static_cast<std::size_t>(index) < count;
}

} // namespace

ListBoxBase::ListBoxBase(MObject* parent, unsigned id, CRect rect, int visible, int rowHeight, int textLeft)
    : RowScrollPanel(parent, id, rect, visible, rowHeight), textLeft_(textLeft) {
    SetTextColor(ARGB(0xFFFFFFFF));
}

ListBoxBase::~ListBoxBase() = default;

// An index of -1 appends; any other index must name an existing row, before which the item is
// inserted. The result is the new count minus one.
int ListBoxBase::InsertString(int index, const wchar_t* text, int image, long data) {
    // This is checked before the editor is closed so that a bad call leaves editing alone, and it
    // is checked again under the lock because the list may change in between.
    if (index < -1 || index >= GetItemCount()) {
        return -1;
    }
    // The rows move under an open editor: the renaming ends first.
    HideEdit(1);
    int count = 0;
    int inserted = 0;
    {
        std::lock_guard guard(itemsLock_);
        const int size = static_cast<int>(items_.size());
        if (index < -1 || index >= size) {
            return -1;
        }
        // With 5 items, -1 gives 5 (appended) and 2 gives 2 (inserted before the old third item).
        inserted = index == -1 ? size : index;
        items_.insert(items_.begin() + inserted, ListItem{text ? text : L"", image, data});
        count = size + 1;
    }
    // The selection stays on its item.
    if (index != -1 && selected_ >= inserted) {
        ++selected_;
    }
    // The hover is cleared because a different item may now be under the pointer.
    hovered_ = -1;
    SetRowCount(count, BarMove::kToEnd);
    UpdateControl(1, 0);
    return count - 1;
}

int ListBoxBase::ModifyItemString(int index, const wchar_t* text) {
    {
        std::lock_guard guard(itemsLock_);
        if (!ValidIndex(index, items_.size())) {
            return 0;
        }
        items_[static_cast<std::size_t>(index)].text = text ? text : L"";
    }
    UpdateControl(1, 0);
    return 1;
}

int ListBoxBase::SetItemData(int index, long data) {
    std::lock_guard guard(itemsLock_);
    if (!ValidIndex(index, items_.size())) {
        return 0;
    }
    items_[static_cast<std::size_t>(index)].data = data;
    return 1;
}

// A row that is out of range reads as 0 here, as an empty string for text and as -1 for the image.
long ListBoxBase::GetItemData(int index) const {
    std::lock_guard guard(itemsLock_);
    return ValidIndex(index, items_.size()) ? items_[static_cast<std::size_t>(index)].data : 0;
}

std::wstring ListBoxBase::GetItemText(int index) const {
    std::lock_guard guard(itemsLock_);
    return ValidIndex(index, items_.size()) ? items_[static_cast<std::size_t>(index)].text : std::wstring();
}

int ListBoxBase::GetItemImage(int index) const {
    std::lock_guard guard(itemsLock_);
    return ValidIndex(index, items_.size()) ? items_[static_cast<std::size_t>(index)].image : -1;
}

// Returns the first row whose text equals the given text exactly, or -1; a null pointer searches
// for an empty string.
int ListBoxBase::FindString(const wchar_t* text) const {
    const std::wstring wanted = text ? text : L"";
    std::lock_guard guard(itemsLock_);
    const auto it =
        std::find_if(items_.begin(), items_.end(), [&](const ListItem& i) { return i.text == wanted; });
    return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

int ListBoxBase::FindItemData(long data) const {
    std::lock_guard guard(itemsLock_);
    const auto it =
        std::find_if(items_.begin(), items_.end(), [&](const ListItem& i) { return i.data == data; });
    return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

int ListBoxBase::GetItemCount() const {
    std::lock_guard guard(itemsLock_);
    return static_cast<int>(items_.size());
}

// Passing -1 clears the selection. The editor is closed and the list repainted only when the
// selection actually changes, but the row is always scrolled into view.
int ListBoxBase::SetCurSel(int index) {
    if (index < -1 || index >= GetItemCount()) {
        return 0;
    }
    if (selected_.exchange(index) != index) {
        HideEdit(0);
        UpdateControl(1, 0);
    }
    EnsureRowVisible(index);
    return 1;
}

// Returns the found index or -1, not the result of SetCurSel.
int ListBoxBase::SetCurData(long data) {
    const int index = FindItemData(data);
    if (index >= 0) {
        SetCurSel(index);
    }
    return index;
}

long ListBoxBase::GetCurData() const {
    const int selected = selected_;
    return selected >= 0 ? GetItemData(selected) : 0;
}

int ListBoxBase::DeleteItem(int index) {
    if (index < 0 || index >= GetItemCount()) {
        return 0;
    }
    // The editor is told about the row before it is erased, while the indexes still refer to the
    // old order.
    editor_.OnRowDeleting(index);
    int count = 0;
    {
        std::lock_guard guard(itemsLock_);
        if (!ValidIndex(index, items_.size())) {
            return 0;
        }
        items_.erase(items_.begin() + index);
        count = static_cast<int>(items_.size());
    }
    // With row 4 selected, deleting row 2 moves the selection to 3; deleting the selected row
    // clears it.
    if (selected_ == index) {
        selected_ = -1;
    } else if (selected_ > index) {
        --selected_;
    }
    hovered_ = -1;
    SetRowCount(count, BarMove::kKeep);
    UpdateControl(1, 0);
    return 1;
}

int ListBoxBase::DeleteAllItems() {
    // Every row goes away, so the editor is ended outright instead of being told about one row.
    editor_.End(true);
    {
        std::lock_guard guard(itemsLock_);
        items_.clear();
    }
    hovered_ = -1;
    selected_ = -1;
    SetRowCount(0, BarMove::kToTop);
    UpdateControl(1, 0);
    return 1;
}

CRect ListBoxBase::GetItemRect(int index) const {
    return RowRect(index);
}

// Only the items trade places; the selected index stays where it was, so it now shows the other
// item.
int ListBoxBase::SwapItem(int a, int b) {
    const int count = GetItemCount();
    if (a == b || a < 0 || b < 0 || a >= count || b >= count) {
        return 0;
    }
    HideEdit(1);
    {
        std::lock_guard guard(itemsLock_);
        if (a == b || !ValidIndex(a, items_.size()) || !ValidIndex(b, items_.size())) {
            return 0;
        }
        std::swap(items_[static_cast<std::size_t>(a)], items_[static_cast<std::size_t>(b)]);
    }
    UpdateControl(1, 0);
    return 1;
}

// A changed height moves every row, so an open editor is forced closed first.
int ListBoxBase::SetItemHeight(int height) {
    if (height <= 0) {
        return 0;
    }
    HideEdit(1);
    SetRowHeightValue(height);
    UpdateControl(1, 0);
    return 1;
}

int ListBoxBase::SetImageList(MImageList* list) {
    imageList_ = list;
    UpdateControl(1, 0);
    return 1;
}

int ListBoxBase::TextLeft() const {
    return textLeft_;
}

// For font widths 8, 14 and 16 the box has a fixed height (12, 20, 24); for any other width f it
// is f + 6. Either way it is centred in the row. For example, a 30-pixel row with f = 14 gives top
// = row top + 4 and height 20. The right edge is never left of the left edge, so a narrow row
// gives an empty box rather than an inverted one.
CRect ListBoxBase::EditRect(int row) const {
    const CRect r = RowRect(row);
    if (r.IsRectEmpty()) {
        return CRect();
    }
    const int height = GetRowHeight();
    const int f = GetFontWidth();
    int top = 0;
    int boxHeight = 0;
    switch (f) {
    case 8:
        top = r.top + (height - 12) / 2;
        boxHeight = 12;
        break;
    case 14:
        top = r.top + (height - 20) / 2 - 1;
        boxHeight = 20;
        break;
    case 16:
        top = r.top + (height - 24) / 2 - 1;
        boxHeight = 24;
        break;
    default:
        top = r.top + (height - f - 6) / 2;
        boxHeight = f + 6;
        break;
    }
    const int left = r.left + TextLeft();
    return CRect(left, top, std::max(left, r.right - kEditRightGap), top + boxHeight);
}

// Opens the editor on the selected row, seeded with that row's current text, only when editing is
// allowed and the control is enabled.
int ListBoxBase::ShowEdit() {
    const int row = selected_;
    if (!editEnabled_ || !IsEnabled() || row < 0 || row >= GetItemCount()) {
        return 0;
    }
    return editor_.Open(row, GetItemText(row)) ? 1 : 0;
}

void ListBoxBase::HideEdit(int force) {
    editor_.Hide(force, selected_);
}

// Returns true only when the row still exists and its text really changed.
bool ListBoxBase::OnRowEditCommit(int row, const std::wstring& text) {
    std::lock_guard guard(itemsLock_);
    if (!ValidIndex(row, items_.size()) || items_[static_cast<std::size_t>(row)].text == text) {
        return false;
    }
    items_[static_cast<std::size_t>(row)].text = text;
    return true;
}

long ListBoxBase::OnMessage(unsigned id, unsigned code, unsigned wParam, long lParam) {
    // The editor's own messages are consumed here and never reach the scroll panel.
    if (editor_.OnListMessage(id, code, wParam)) {
        return 0;
    }
    return RowScrollPanel::OnMessage(id, code, wParam, lParam);
}

// Losing the focus, being hidden and being disabled all force the editor closed; disabling also
// drops the hover.
int ListBoxBase::SetControlFocus(int focus) {
    if (!focus) {
        HideEdit(1);
    }
    return RowScrollPanel::SetControlFocus(focus);
}

void ListBoxBase::SetControlVisible(int visible) {
    if (!visible) {
        HideEdit(1);
    }
    RowScrollPanel::SetControlVisible(visible);
}

void ListBoxBase::SetControlEnabled(int enabled) {
    if (!enabled) {
        HideEdit(1);
        hovered_ = -1;
    }
    RowScrollPanel::SetControlEnabled(enabled);
}

// Draws the icon centred in the box and no larger than it. A 16×16 icon in a 24×20 box lands at
// box.left + 4, box.top + 2. Returns false when there is no list, the index is negative or the
// image list has no picture for it.
bool ListBoxBase::DrawListIcon(cairo_t* cr, int image, const CRect& box, bool selected) const {
    MImageList* list = imageList_;
    if (!list || image < 0) {
        return false;
    }
    const Image* picture = list->GetItemImageData(image);
    if (!picture) {
        return false;
    }
    CSize size = list->GetIconSize();
    if (size.cx <= 0 || size.cy <= 0) {
        // Without a drawing size the slices are taken as square.
        size = CSize(picture->Height(), picture->Height());
    }
    const int w = std::min<int>(size.cx, box.Width());
    const int h = std::min<int>(size.cy, box.Height());
    const int x = box.left + (box.Width() - w) / 2;
    const int y = box.top + (box.Height() - h) / 2;
    list->DrawItemIcon(cr, CRect(x, y, x + w, y + h), image, selected ? 1 : 0);
    return true;
}

void ListBoxBase::DrawControl(HDC& hdc, CRect) {
    const CRect r = GetRect();
    if (r.IsRectEmpty()) {
        return;
    }
    // The selection, hover and edited row are read once, so the whole pass draws one consistent
    // state.
    const VisibleRows rows = GetVisibleRows();
    const int height = GetRowHeight();
    const int width = RowsWidth();
    const int selected = selected_;
    const int hovered = hovered_;
    const int edited = editor_.GetRow();
    cairo_save(hdc);
    PathRect(hdc, CRect(r.left, r.top, r.left + width, r.bottom));
    cairo_clip(hdc);
    {
        std::lock_guard guard(itemsLock_);
        // Clamps the visible range to the items that exist: with rows.last at 9 and only 5 items,
        // rows 0 to 4 are drawn.
        const int last = std::min(rows.last, static_cast<int>(items_.size()) - 1);
        for (int i = rows.first; i <= last; ++i) {
            const int top = r.top + i * height - rows.offset;
            const CRect row(r.left, top, r.left + width, top + height);
            // When a row is both hovered and selected, the hover colour wins.
            if (i == hovered || i == selected) {
                MRender::DrawColor(hdc, CRect(row.left + 1, row.top, row.right, row.bottom),
                                   i == hovered ? HoverColor() : SelectColor());
            }
            DrawRow(hdc, RowPaint{&items_[static_cast<std::size_t>(i)], i, row, i == selected, i == hovered,
                                  i == edited});
        }
    }
    cairo_restore(hdc);
}

int ListBoxBase::OnControlMouseMove(unsigned, CPoint pt) {
    if (!IsEnabled()) {
        return 0;
    }
    const int row = RowAt(pt);
    SetHovered(row);
    // Moves report handled only while the pointer is inside the control.
    return GetRect().PtInRect(pt) ? 1 : 0;
}

int ListBoxBase::OnControlLButtonDown(unsigned, CPoint pt) {
    pressed_ = false;
    if (!IsEnabled()) {
        return 0;
    }
    const int row = RowAt(pt);
    SetHovered(row);
    if (row < 0) {
        return 1;
    }
    // Only a press on a row arms the release, so a drag that starts on empty space never produces
    // a click.
    pressed_ = true;
    if (selected_.exchange(row) != row) {
        UpdateControl(1, 0);
    }
    HideEdit(0); // an editor open on another row ends
    SendMessageW(kNotifyPress, static_cast<unsigned>(row), 0);
    return 1;
}

int ListBoxBase::OnControlLButtonUp(unsigned, CPoint pt) {
    const bool pressed = pressed_;
    pressed_ = false;
    if (!IsEnabled() || !pressed) {
        return 0;
    }
    const int row = RowAt(pt);
    // The click counts only when it is released on the row still marked as hovered.
    if (row < 0 || row != hovered_) {
        return 1;
    }
    if (selected_.exchange(row) != row) {
        UpdateControl(1, 0);
    }
    if (NotifiesRelease()) {
        SendMessageW(kNotifyClick, static_cast<unsigned>(row), 0);
    }
    return 1;
}

int ListBoxBase::OnControlRButtonUp(unsigned, CPoint pt) {
    if (!IsEnabled()) {
        return 0;
    }
    // A right click on empty space sets the selection to -1 and still notifies the parent with -1
    // if the pointer is inside the control.
    const int row = RowAt(pt);
    SetHovered(row);
    if (selected_.exchange(row) != row) {
        HideEdit(0);
        UpdateControl(1, 0);
    }
    if (GetRect().PtInRect(pt)) {
        SendMessageW(kNotifyRightClick, static_cast<unsigned>(row), 0);
        return 1;
    }
    return 0;
}

int ListBoxBase::OnControlScroll(int, unsigned down, CPoint pt) {
    if (!IsEnabled() || !CanScroll()) {
        return 0;
    }
    // The editor is closed only when the view actually scrolled.
    if (ScrollByNotches(down ? 1 : -1)) {
        HideEdit(1);
        SetHovered(RowAt(pt)); // the row that moved under the pointer
    }
    return 1;
}

// The row is always scrolled into view, but the editor is closed and the parent notified only when
// the selection changes.
void ListBoxBase::SelectFromKeys(int row) {
    if (row < 0 || row >= GetItemCount()) {
        return;
    }
    EnsureRowVisible(row);
    if (selected_.exchange(row) == row) {
        return;
    }
    HideEdit(0);
    UpdateControl(1, 0);
    SendMessageW(kNotifyPress, static_cast<unsigned>(row), 0);
}

int ListBoxBase::OnControlKeyDown(unsigned vk, unsigned, unsigned) {
    const int count = GetItemCount();
    if (!IsEnabled() || count == 0) {
        return 0;
    }
    const int selected = selected_;
    // One page is the number of whole rows that fit in the control, at least 1; a 200-pixel
    // control with 24-pixel rows gives 8.
    const int page = std::max(1, GetRect().Height() / GetRowHeight());
    switch (vk) {
    case VK_DOWN:
        // With nothing selected, Down picks the first row and Up the last; both stop at the ends
        // without wrapping.
        SelectFromKeys(selected < 0 ? 0 : std::min(selected + 1, count - 1));
        return 1;
    case VK_UP:
        SelectFromKeys(selected < 0 ? count - 1 : std::max(selected - 1, 0));
        return 1;
    case VK_NEXT:
        SelectFromKeys(std::min(std::max(selected, 0) + page, count - 1));
        return 1;
    case VK_PRIOR:
        SelectFromKeys(std::max(selected - page, 0));
        return 1;
    case VK_HOME:
        SelectFromKeys(0);
        return 1;
    case VK_END:
        SelectFromKeys(count - 1);
        return 1;
    case kKeyF2:
    case VK_RETURN:
        return editEnabled_ && selected >= 0 ? ShowEdit() : 0;
    default:
        return 0;
    }
}

int ListBoxBase::OnControlChar(wchar_t ch) {
    // Control characters and DEL are ignored; printable characters extend a timed prefix, and the
    // first row whose text starts with that prefix is selected. The key counts as handled even
    // when nothing matches.
    if (!IsEnabled() || ch < L' ' || ch == 0x7F || GetItemCount() == 0) {
        return 0;
    }
    const std::wstring prefix = typeAhead_.Add(ch, Clock::Get().NowMs());
    int found = -1;
    {
        std::lock_guard guard(itemsLock_);
        for (std::size_t i = 0; i < items_.size(); ++i) {
            if (TypeAhead::StartsWith(items_[i].text, prefix)) {
                found = static_cast<int>(i);
                break;
            }
        }
    }
    if (found >= 0) {
        SelectFromKeys(found);
    }
    return 1;
}

} // namespace vellum
