/*
 * Keeps the device items in a vector guarded by lock_. Worker threads change the items through
 * AddDevice, SetDeviceState, ResetAllState and ClearList while the window thread paints and
 * handles the pointer. Painting lays out the connected rows and then the listed ones down the
 * control, writing each drawn row's rectangle back into its item. Hit testing on move and press
 * reads those rectangles again, so a row can be found only where the last paint put it. current_,
 * hovered_, connectCount_ and rowStep_ are atomics so the plain getters read them without the
 * lock, and every repaint request here is made with the lock released.
 */
#include "ui/controls/CDeviceCtrl.h"

#include "ui/framework/ControlNotify.h"
#include "ui/framework/MRender.h"
#include "ui/framework/PaintManager.h"

#include <algorithm>

namespace vellum {

namespace {

// Shows `shape` at once and from every later move over the control.
void ShowCursor(MControl& control, const wchar_t* name, CursorShape shape) {
    // Without a manager only the stored cursor name changes; the shape on screen stays until a
    // manager applies it.
    control.SetCursorEx(name);
    if (PaintManager* manager = control.GetManager()) {
        manager->SetCursor(shape);
    }
}

} // namespace

CDeviceCtrl::CDeviceCtrl(MObject* parent, unsigned id, CRect rect, int visible, int enabled)
    : MControlFont(parent, id, rect, L"", visible, enabled, 1) {
    SetAlignment(kAlignCenter, kVAlignCenter);
}

CDeviceCtrl::~CDeviceCtrl() = default;

int CDeviceCtrl::AddDevice(const std::wstring& name, int value1, int value2, int type, bool listed) {
    auto item = std::make_unique<DeviceItem>();
    item->name = name;
    item->value1 = value1;
    item->value2 = value2;
    item->type = type;
    item->state = listed ? DeviceItem::kListed : DeviceItem::kHidden;
    item->listed = listed;
    // Only the append needs the lock; the index is taken under it too, so an append from another
    // thread cannot shift it.
    std::lock_guard guard(lock_);
    items_.push_back(std::move(item));
    return static_cast<int>(items_.size()) - 1;
}

int CDeviceCtrl::SetDeviceState(int type, int state) {
    // A state of 3 or -1 returns 0 before the lock, the recount or the repaint.
    if (state < DeviceItem::kHidden || state > DeviceItem::kListed) {
        return 0;
    }
    int matched = 0;
    {
        std::lock_guard guard(lock_);
        // Only the first item of the type changes: with types {3, 5, 3}, SetDeviceState(3, 1)
        // connects item 0 and makes it current, and item 2 keeps its state.
        for (std::size_t i = 0; i < items_.size(); ++i) {
            if (items_[i]->type == type) {
                items_[i]->state = state;
                if (state != DeviceItem::kHidden) {
                    current_ = static_cast<int>(i);
                }
                matched = 1;
                break;
            }
        }
        // The count covers every item, not only the matched one, so it also takes in states that
        // ResetAllState set since the last count.
        connectCount_ = static_cast<int>(std::count_if(items_.begin(), items_.end(), [](const auto& item) {
            return item->state == DeviceItem::kConnected;
        }));
    }
    // Outside the lock, since DrawControl takes the same mutex and std::mutex is not recursive.
    UpdateControl(1, 0);
    return matched;
}

void CDeviceCtrl::ResetAllState() {
    {
        std::lock_guard guard(lock_);
        for (auto& item : items_) {
            item->state = DeviceItem::kHidden;
        }
    }
    UpdateControl(1, 0);
}

void CDeviceCtrl::ClearList() {
    {
        std::lock_guard guard(lock_);
        items_.clear();
        connectCount_ = 0;
        hovered_ = -1;
        current_ = -1;
    }
    UpdateControl(1, 0);
}

int CDeviceCtrl::GetCurDeviceType() {
    std::lock_guard guard(lock_);
    const int current = current_;
    // Gives 0 both when nothing was connected at the last count and when the current index lies
    // past the end of the list.
    if (connectCount_ == 0 || current < 0 || current >= static_cast<int>(items_.size())) {
        return 0;
    }
    return items_[current]->type;
}

void CDeviceCtrl::SetRowStep(int step) {
    // A step of 20 becomes 38, so rows never overlap; a step of 50 leaves a 12-pixel gap between
    // rows.
    rowStep_ = std::max(step, kRowHeight);
    UpdateControl(1, 0);
}

int CDeviceCtrl::GetItemCount() {
    std::lock_guard guard(lock_);
    return static_cast<int>(items_.size());
}

int CDeviceCtrl::GetItemState(int index) {
    std::lock_guard guard(lock_);
    return index >= 0 && index < static_cast<int>(items_.size()) ? items_[index]->state : -1;
}

std::wstring CDeviceCtrl::GetItemName(int index) {
    std::lock_guard guard(lock_);
    return index >= 0 && index < static_cast<int>(items_.size()) ? items_[index]->name : std::wstring();
}

CRect CDeviceCtrl::GetItemRect(int index) {
    std::lock_guard guard(lock_);
    return index >= 0 && index < static_cast<int>(items_.size()) ? items_[index]->rect : CRect();
}

bool CDeviceCtrl::IsShown(int index) const {
    // Hidden items keep the rectangle from the last paint that drew them, so this state check, not
    // the rectangle, decides whether they can be hit.
    if (index < 0 || index >= static_cast<int>(items_.size())) {
        return false;
    }
    const int state = items_[index]->state;
    return state == DeviceItem::kConnected || (state == DeviceItem::kListed && connectCount_ > 0);
}

int CDeviceCtrl::ItemAt(CPoint pt) const {
    const CRect r = GetRect();
    for (std::size_t i = 0; i < items_.size(); ++i) {
        CRect row = items_[i]->rect;
        // Rectangles are stored as DrawRows laid them out, with x from 0, and are moved here into
        // window coordinates by the control's top-left corner.
        row.OffsetRect(r.left, r.top);
        if (IsShown(static_cast<int>(i)) && row.PtInRect(pt)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

int CDeviceCtrl::DrawRows(cairo_t* cr, int state, int top, int width) {
    const TextStyle style = GetTextStyle();
    const ARGB color = state == DeviceItem::kConnected ? GetTextColor() : kListedTextColor;
    // Connected rows use slice 1 and the control's text colour; listed rows use slice 0 and the
    // fixed grey.
    const int slice = state == DeviceItem::kConnected ? 1 : 0;
    for (auto& item : items_) {
        if (item->state != state) {
            continue;
        }
        // With top 0 and the default step of 50, three rows take 0–38, 50–88 and 100–138, and 150
        // is returned for the next group.
        item->rect = CRect(0, top, width, top + kRowHeight);
        DrawImageSlice(cr, slice, item->rect, kRowCorner);
        MRender::DrawTextW(cr, item->rect, item->name, color, style, kAlignCenter, kVAlignCenter);
        top += rowStep_;
    }
    return top;
}

void CDeviceCtrl::DrawControl(HDC& hdc, CRect) {
    DrawStatePictures(hdc, 1, 0, [&](cairo_t* cache, const CRect& slot, int) {
        std::lock_guard guard(lock_);
        // With nothing connected no row is drawn, so no item's rectangle is refreshed either.
        if (connectCount_ == 0) {
            return;
        }
        const int next = DrawRows(cache, DeviceItem::kConnected, slot.top, slot.Width());
        // Listed rows start where the connected ones ended, so they always sit below them.
        DrawRows(cache, DeviceItem::kListed, next, slot.Width());
    });
}

int CDeviceCtrl::OnControlMouseMove(unsigned, CPoint pt) {
    if (!IsEnabled()) {
        return 0;
    }
    if (!GetRect().PtInRect(pt)) {
        // Leaving the control clears the hover without notifying anyone and sets only the stored
        // cursor name.
        hovered_ = -1;
        SetCursorEx(kCursorArrow);
        return 0;
    }
    int hovered = -1;
    {
        std::lock_guard guard(lock_);
        hovered = ItemAt(pt);
    }
    // The cursor is set again only when the hovered row changes, or on every move over space with
    // no row.
    if (hovered_.exchange(hovered) != hovered || hovered < 0) {
        if (hovered >= 0) {
            ShowCursor(*this, kCursorHand, CursorShape::Hand);
        } else {
            ShowCursor(*this, kCursorArrow, CursorShape::Arrow);
        }
    }
    return 1;
}

int CDeviceCtrl::OnControlLButtonDown(unsigned, CPoint pt) {
    if (!IsEnabled() || !GetRect().PtInRect(pt)) {
        return 0;
    }
    int pressed = -1;
    {
        std::lock_guard guard(lock_);
        // The row under the pointer now: the hovered index may name a row that has since been hidden,
        // removed or moved by a worker thread.
        pressed = ItemAt(pt);
        hovered_ = pressed;
        if (pressed >= 0) {
            current_ = pressed;
        }
    }
    if (pressed >= 0) {
        // Sent after the lock is released, so a handler that calls back into the locked getters
        // does not wait on a lock this thread still holds.
        SendMessageW(kNotifyPress, static_cast<unsigned>(pressed), 0);
    }
    return 1;
}

int CDeviceCtrl::OnControlLButtonUp(unsigned, CPoint) {
    // The release changes nothing; it is only claimed while the control is enabled.
    return IsEnabled() ? 1 : 0;
}

} // namespace vellum
