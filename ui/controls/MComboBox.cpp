/*
 * A drop-down picker over a list of items guarded by itemsLock_. current_ holds the selected index
 * and the title mirrors that item's text. Insertions and deletions shift current_ so that it stays
 * on the same item. ShowDropList copies the items into a ComboWnd popup placed under the control,
 * or above it when there is no room. When the popup closes, it calls OnDropClosed with the chosen
 * row. Every item change bumps itemsGeneration_ and posts a close to an open popup. A row picked
 * from a copy made before the change is then discarded rather than applied to the wrong item. Each
 * state's face is drawn by RenderState and cached through DrawStatePictures.
 */
#include "ui/controls/MComboBox.h"

#include "ui/controls/CComboBoxList.h"
#include "ui/controls/ControlPaint.h"
#include "ui/controls/ControlPalette.h"
#include "ui/framework/ControlNotify.h"
#include "ui/framework/Image.h"
#include "ui/framework/MPanel.h"
#include "ui/framework/MRender.h"
#include "ui/framework/Manager.h"
#include "ui/framework/PaintManager.h"
#include "ui/framework/WindowApi.h"
#include "ui/popups/ComboWnd.h"

#include <algorithm>

namespace vellum {

namespace {

constexpr int kTextLeft = 6;
// Keeps the default text rect clear of the arrow at the right edge.
constexpr int kTextRightGap = 30;
constexpr ARGB kDisabledText(0xFF808080);
// The flat arrow: a chevron this far from the right edge, this wide.
constexpr int kArrowRight = 18;
// The chevron is twice this wide (9 pixels) and this tall.
constexpr double kArrowHalf = 4.5;

// A missing or empty name gives no icon. The shared pointer lets the popup's copy of the items
// share each icon.
std::shared_ptr<const Image> LoadIcon(const wchar_t* file) {
    if (!file || !*file) {
        return nullptr;
    }
    return std::shared_ptr<const Image>(Image::Load(Manager::ResolveSkinFile(file)));
}

} // namespace

MComboBox::MComboBox(MObject* parent, unsigned id, CRect rect, int visible, int enabled)
    : MControlFont(parent, id, rect, L"", visible, enabled, 1), state_(enabled ? kNormal : kDisabled) {
    SetTabStop(1);
    SetCursorEx(kCursorHand);
}

MComboBox::~MComboBox() = default;

int MComboBox::AddItem(const wchar_t* text, long data, const wchar_t* icon, ARGB colour) {
    return InsertItem(-1, text, data, icon, colour);
}

int MComboBox::InsertItem(int index, const wchar_t* text, long data, const wchar_t* icon, ARGB colour) {
    ComboItem item{text ? text : L"", data, LoadIcon(icon), colour};
    int at = -1;
    {
        std::lock_guard guard(itemsLock_);
        const int count = static_cast<int>(items_.size());
        // The valid range is -1..count-1, so appending is done only with -1, and an index equal to
        // the count is refused.
        if (index < -1 || index >= count) {
            return -1;
        }
        at = index == -1 ? count : index;
        items_.insert(items_.begin() + at, std::move(item));
        // Keeps the selection on the same item: with current 2, an insert at 1 moves current_ to
        // 3.
        if (current_ >= at) {
            ++current_;
        }
    }
    ItemsChanged();
    return at;
}

int MComboBox::SetItemData(int index, long data) {
    std::lock_guard guard(itemsLock_);
    if (index < 0 || index >= static_cast<int>(items_.size())) {
        return 0;
    }
    items_[static_cast<std::size_t>(index)].data = data;
    return 1;
}

int MComboBox::SetItemText(int index, const wchar_t* text) {
    {
        std::lock_guard guard(itemsLock_);
        if (index < 0 || index >= static_cast<int>(items_.size())) {
            return 0;
        }
        items_[static_cast<std::size_t>(index)].text = text ? text : L"";
    }
    // The shown title is refreshed only when the renamed item is the selected one.
    if (index == current_) {
        SetTitle(text ? text : L"");
    }
    ItemsChanged();
    return 1;
}

int MComboBox::DeleteItem(int index) {
    bool lostCurrent = false;
    {
        std::lock_guard guard(itemsLock_);
        if (index < 0 || index >= static_cast<int>(items_.size())) {
            return 0;
        }
        items_.erase(items_.begin() + index);
        // Deleting the selected item clears the selection and the title. Deleting an earlier item
        // moves current_ down by one.
        if (current_ == index) {
            current_ = -1;
            lostCurrent = true;
        } else if (current_ > index) {
            --current_;
        }
    }
    if (lostCurrent) {
        SetTitle(L"");
    }
    ItemsChanged();
    return 1;
}

void MComboBox::DelAllItems() {
    {
        std::lock_guard guard(itemsLock_);
        items_.clear();
        current_ = -1;
    }
    SetTitle(L"");
    ItemsChanged();
}

long MComboBox::GetItemData(int index) const {
    std::lock_guard guard(itemsLock_);
    if (index < 0 || index >= static_cast<int>(items_.size())) {
        return 0;
    }
    return items_[static_cast<std::size_t>(index)].data;
}

std::wstring MComboBox::GetItemText(int index) const {
    std::lock_guard guard(itemsLock_);
    if (index < 0 || index >= static_cast<int>(items_.size())) {
        return {};
    }
    return items_[static_cast<std::size_t>(index)].text;
}

int MComboBox::GetCount() const {
    std::lock_guard guard(itemsLock_);
    return static_cast<int>(items_.size());
}

int MComboBox::SetCurSel(int index) {
    std::wstring title;
    {
        std::lock_guard guard(itemsLock_);
        // -1 clears the selection and leaves an empty title.
        if (index < -1 || index >= static_cast<int>(items_.size())) {
            return 0;
        }
        current_ = index;
        if (index >= 0) {
            title = items_[static_cast<std::size_t>(index)].text;
        }
    }
    SetTitle(title.c_str());
    return 1;
}

long MComboBox::GetCurData() const {
    // With no selection, current_ is -1 and GetItemData's range check returns 0.
    return GetItemData(current_);
}

int MComboBox::FindData(long data) const {
    std::lock_guard guard(itemsLock_);
    const auto found =
        std::find_if(items_.begin(), items_.end(), [&](const ComboItem& item) { return item.data == data; });
    return found == items_.end() ? -1 : static_cast<int>(found - items_.begin());
}

int MComboBox::SelectData(long data) {
    const int index = FindData(data);
    if (index < 0 || !SetCurSel(index)) {
        return -1;
    }
    return index;
}

int MComboBox::SetBackImage(const wchar_t* file) {
    // The image is loaded only to check that the file resolves and decodes. Only the name is kept,
    // and it goes to the popup's look.
    if (!file || !*file || !Image::Load(Manager::ResolveSkinFile(file))) {
        return 0;
    }
    backImage_ = file;
    return 1;
}

void MComboBox::SetScrollResID(unsigned vertical, unsigned horizontal) {
    scrollV_ = vertical;
    scrollH_ = horizontal;
}

void MComboBox::SetTextRect(CRect rect) {
    textRect_ = rect;
    UpdateControl(1, 0);
}

void MComboBox::ResetTextRect() {
    SetTextRect(CRect());
}

CRect MComboBox::GetTextRect() const {
    if (!textRect_.IsRectEmpty()) {
        return textRect_;
    }
    const CRect r = GetRect();
    // The default text box for a control spanning 0..200 runs from 6 to 170.
    return CRect(r.left + kTextLeft, r.top, r.right - kTextRightGap, r.bottom);
}

void MComboBox::SetShowModeMID(int left, int top, int right, int bottom) {
    // The order is left, top, right, bottom, as passed to DrawImageFrameMID. Negative margins
    // become 0.
    frame_[0] = std::max(0, left);
    frame_[1] = std::max(0, top);
    frame_[2] = std::max(0, right);
    frame_[3] = std::max(0, bottom);
    UpdateControl(1, 0);
}

CRect MComboBox::DropRect(CRect control, int rows, CRect workArea) {
    // The list is narrower than the control by kListNarrowing and centred under it, and never less
    // than one pixel wide. The rows shown are capped at kMaxVisibleRows.
    const int width = std::max(1, control.Width() - kListNarrowing);
    const int height = std::clamp(rows, 0, kMaxVisibleRows) * CComboBoxList::kRowHeight + kListPadding;
    const int left = control.left + kListNarrowing / 2;
    int top = control.bottom;
    // The list flips above the control when it would pass the work area's bottom. A control with
    // bottom 700, a list 120 high and a work area ending at 768 give 820 > 768, so the top becomes
    // control.top - 120.
    if (top + height > workArea.bottom) {
        top = control.top - height;
    }
    return CRect(left, top, left + width, top + height);
}

ComboWnd* MComboBox::GetDropWnd() const {
    return dropped_ ? drop_.get() : nullptr;
}

int MComboBox::ShowDropList() {
    PaintManager* manager = GetManager();
    const HWND owner = manager ? manager->GetPaintWnd() : 0;
    // The list opens only with a paint window to own the popup, when it is not already open, and
    // while the control and its parent are shown and enabled.
    if (!owner || dropped_ || !IsEnabled() || !IsVisible() || !IsParentVisible()) {
        return 0;
    }
    std::vector<ComboItem> items;
    {
        std::lock_guard guard(itemsLock_);
        // The popup works on this snapshot, so the lock is not held while it is open.
        items = items_;
    }
    if (items.empty()) {
        return 0;
    }
    // The control's rect is corrected for parent panel scrolling, then converted to screen
    // coordinates through the owner window.
    CRect screen = ClientRect();
    CPoint topLeft = screen.TopLeft();
    ClientToScreen(owner, topLeft);
    screen.OffsetRect(topLeft.x - screen.left, topLeft.y - screen.top);
    const CRect rect = DropRect(screen, static_cast<int>(items.size()), GetWorkArea(screen));
    const ComboWnd::Look look{GetTextStyle(), GetTextColor(), backImage_, scrollV_, scrollH_};
    // The popup of the last opening is gone by now; its object goes with the new one.
    drop_ = std::make_unique<ComboWnd>();
    if (!drop_->Open(owner, rect, look, std::move(items), current_, [this](int row) { OnDropClosed(row); })) {
        drop_.reset();
        return 0;
    }
    // This remembers which item set the popup was built from, so OnDropClosed can reject a stale
    // row. The handle lets ItemsChanged post a close from any thread.
    openedGeneration_ = itemsGeneration_;
    dropHwnd_ = drop_->GetSafeHwnd();
    dropped_ = true;
    SetState(kPressed);
    drop_->ShowWindow(SW_SHOW);
    return 1;
}

void MComboBox::CloseDropList() {
    // Only the popup is cancelled here. dropped_, dropHwnd_ and the state are cleared in
    // OnDropClosed.
    if (dropped_ && drop_) {
        drop_->Cancel();
    }
}

void MComboBox::ItemsChanged() {
    // The new generation differs from openedGeneration_, so a row picked in the open popup is
    // discarded.
    ++itemsGeneration_;
    // Posting is safe from any thread; a window already gone ignores it.
    if (const HWND popup = dropHwnd_) {
        PostMessageW(popup, WM_CLOSE, 0, 0);
    }
}

void MComboBox::OnDropClosed(int row) {
    dropHwnd_ = 0;
    dropped_ = false;
    // A row from the old copy may name a different item. For example, if an insert follows an
    // opening at generation 5, the generation is now 6 and the row is dropped.
    if (itemsGeneration_ != openedGeneration_) {
        row = -1;
    }
    pressed_ = false;
    SetState(IsEnabled() ? kNormal : kDisabled);
    // kNotifyClick carries the row in wParam and is sent only when SetCurSel accepts the row as
    // still in range.
    if (row >= 0 && SetCurSel(row)) {
        SendMessageW(kNotifyClick, static_cast<unsigned>(row), 0);
    }
}

CRect MComboBox::ClientRect() const {
    CRect rect = GetRect();
    // Walks up the parents and subtracts each MPanel's scroll offset. The walk stops at the first
    // parent that is not an MControl.
    for (MObject* parent = GetParantObject(); parent;) {
        if (const auto* panel = dynamic_cast<const MPanel*>(parent)) {
            const CPoint offset = panel->GetScrollOffset();
            rect.OffsetRect(-offset.x, -offset.y);
        }
        const auto* control = dynamic_cast<const MControl*>(parent);
        parent = control ? control->GetParantObject() : nullptr;
    }
    return rect;
}

void MComboBox::SetState(int state) {
    if (state_.exchange(state) != state) {
        UpdateControl(0, 0);
    }
}

void MComboBox::DrawFlatFace(cairo_t* cr, const CRect& slot, int state) const {
    ControlPaint::FlatButtonFace(cr, slot, state);
    const double x = slot.right - kArrowRight;
    const double y = slot.top + slot.Height() / 2.0;
    // The save and restore keep the line settings and the source colour from reaching later
    // drawing.
    cairo_save(cr);
    if (state == kDisabled) {
        // When disabled, the chevron is drawn into a group and then painted at 40% opacity instead
        // of in a grey colour.
        cairo_push_group(cr);
    }
    // The three points form a downward chevron from (x-4.5, y-2.25) through (x, y+2.25) to (x+4.5,
    // y-2.25).
    cairo_move_to(cr, x - kArrowHalf, y - kArrowHalf / 2);
    cairo_line_to(cr, x, y + kArrowHalf / 2);
    cairo_line_to(cr, x + kArrowHalf, y - kArrowHalf / 2);
    SetSourceARGB(cr, state == kHover || state == kPressed ? palette::kAccent : palette::kTextSecondary);
    cairo_set_line_width(cr, 1.5);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
    if (state == kDisabled) {
        cairo_pop_group_to_source(cr);
        cairo_paint_with_alpha(cr, 0.4);
    }
    cairo_restore(cr);
}

void MComboBox::RenderState(cairo_t* cache, const CRect& slot, int state) {
    const Image* image = GetImage();
    const CSize slice = GetImageSize();
    if (image && slice.cx > 0) {
        // A skin with fewer slices than states reuses its last slice: with a 3-slice image, the
        // disabled state 3 draws slice 2.
        const int index = std::clamp(state, 0, std::max(0, GetImageCount() - 1));
        MRender::DrawImageFrameMID(cache, image, slot, index * slice.cx, 0, slice.cx, slice.cy, frame_[0],
                                   frame_[1], frame_[2], frame_[3]);
    } else {
        DrawFlatFace(cache, slot, state);
    }
    const CRect r = GetRect();
    CRect text = GetTextRect();
    text.OffsetRect(slot.left - r.left, slot.top - r.top);
    MRender::DrawTextW(cache, text, GetTitle(), state == kDisabled ? kDisabledText : GetTextColor(),
                       GetTextStyle(), kAlignLeft, kVAlignCenter);
}

void MComboBox::DrawControl(HDC& hdc, CRect) {
    // While the popup is open, the pressed picture is shown whatever state_ holds.
    DrawStatePictures(hdc, 4, dropped_ ? kPressed : state_.load(),
                      [&](cairo_t* cache, const CRect& slot, int state) { RenderState(cache, slot, state); });
}

int MComboBox::OnControlMouseMove(unsigned, CPoint pt) {
    // Moves are ignored while the popup is open or the button is held, so the pressed look stays.
    if (!IsEnabled() || dropped_ || pressed_) {
        return 0;
    }
    const bool inside = GetRect().PtInRect(pt);
    SetState(inside ? kHover : kNormal);
    return inside ? 1 : 0;
}

int MComboBox::OnControlLButtonDown(unsigned, CPoint pt) {
    if (!IsEnabled() || dropped_ || !GetRect().PtInRect(pt)) {
        return 0;
    }
    pressed_ = true;
    SetState(kPressed);
    return 1;
}

int MComboBox::OnControlLButtonUp(unsigned, CPoint pt) {
    const bool pressed = pressed_;
    // Cleared before the checks so that a later release cannot open the list from a stale press.
    pressed_ = false;
    if (!IsEnabled() || dropped_) {
        return 0;
    }
    const bool inside = GetRect().PtInRect(pt);
    // The list opens only for a press that began on the control and ends inside it. If opening
    // fails, the state falls back to hover or normal.
    if (pressed && inside && ShowDropList()) {
        return 1;
    }
    SetState(inside ? kHover : kNormal);
    return 1;
}

int MComboBox::OnControlKeyDown(unsigned vk, unsigned repeat, unsigned modifiers) {
    if (IsEnabled() && focused_ && !dropped_) {
        // Down with no modifier or with Alt, or Space alone, opens the list. Any other key goes to
        // the base class.
        const bool opens = (vk == VK_DOWN && (modifiers == kModNone || modifiers == kModAlt)) ||
                           (vk == VK_SPACE && modifiers == kModNone);
        if (opens) {
            return ShowDropList();
        }
    }
    return MControlFont::OnControlKeyDown(vk, repeat, modifiers);
}

int MComboBox::SetControlFocus(int focus) {
    // Stored so that OnControlKeyDown opens the list only while the control has the focus.
    focused_ = focus ? 1 : 0;
    return MControlFont::SetControlFocus(focus);
}

void MComboBox::SetControlEnabled(int enabled) {
    MControlFont::SetControlEnabled(enabled);
    // A disabled or hidden control closes its open popup. The state is reset on both enabling and
    // disabling.
    if (!enabled) {
        CloseDropList();
    }
    SetState(enabled ? kNormal : kDisabled);
}

void MComboBox::SetControlVisible(int visible) {
    MControlFont::SetControlVisible(visible);
    if (!visible) {
        CloseDropList();
    }
}

} // namespace vellum
