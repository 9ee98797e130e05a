/*
 * Draws a push button in four states and moves it between them from the mouse and the keyboard.
 * DrawControl hands RenderState to DrawStatePictures as the painter of each cached picture.
 * RenderState lays down either the skin slice or a flat face, then the icon and the title. The
 * mouse handlers change state_ only through SetState, which repaints only when the value really
 * changes. A press reports kNotifyPress. A release inside after a press reports kNotifyClick, and
 * so does a key that the base class accepts.
 */
#include "ui/controls/MButton.h"

#include "ui/controls/ControlPaint.h"
#include "ui/framework/ControlNotify.h"
#include "ui/framework/MRender.h"
#include "ui/framework/Manager.h"

#include <algorithm>

namespace vellum {

MButton::MButton(MObject* parent, unsigned id, CRect rect, const wchar_t* title, int visible, int enabled)
    : MControlFont(parent, id, rect, title, visible, enabled, 1), state_(enabled ? kNormal : kDisabled) {
    SetCursorEx(kCursorHand);
}

int MButton::SetIconImage(const wchar_t* file, int count) {
    if (!file || count <= 0) {
        return 0;
    }
    std::unique_ptr<Image> icon = Image::Load(Manager::ResolveSkinFile(file));
    // A strip narrower than `count` would give zero-width slices, so it is refused; a 96-pixel
    // strip with count 4 gives 24-pixel slices.
    if (!icon || icon->Width() < count) {
        return 0;
    }
    iconWidth_ = icon->Width() / count;
    iconHeight_ = icon->Height();
    iconCount_ = count;
    icon_ = std::move(icon);
    UpdateControl(1, 0);
    return 1;
}

void MButton::SetFrameSize(int size) {
    frameSize_ = std::max(0, size);
    UpdateControl(1, 0);
}

void MButton::SetTextRect(CRect rect) {
    textRect_ = rect;
    UpdateControl(1, 0);
}

void MButton::SetIconRect(CRect rect) {
    iconRect_ = rect;
    UpdateControl(1, 0);
}

void MButton::SetState(int state) {
    // The exchange reads the old state and stores the new one in one step, so the button repaints
    // only when the state actually changes.
    if (state_.exchange(state) != state) {
        UpdateControl(0, 0);
    }
}

CRect MButton::TextArea(const CRect& slot) const {
    const CRect r = GetRect();
    CRect area = textRect_.IsRectEmpty() ? r : textRect_;
    // The stored rect is in window coordinates. For a button at left 100 drawn into a slot at left
    // 400, a text rect starting at 110 moves to 410.
    area.OffsetRect(slot.left - r.left, slot.top - r.top);
    return area;
}

CRect MButton::IconArea(const CRect& slot) const {
    const CRect r = GetRect();
    CRect area = iconRect_.IsRectEmpty() ? r : iconRect_;
    area.OffsetRect(slot.left - r.left, slot.top - r.top);
    return area;
}

void MButton::DrawIcon(cairo_t* cr, CRect area, int state, CPoint offset) const {
    if (!icon_) {
        return;
    }
    // An icon strip with fewer slices than states reuses its last slice: with count 2, the
    // disabled state 3 draws slice 1.
    const int index = std::min(state, iconCount_ - 1);
    area.OffsetRect(offset.x, offset.y);
    const CPoint at = MRender::GetOriginPoint(area.Width(), area.Height(), iconWidth_, iconHeight_,
                                              kAlignCenter, kVAlignCenter);
    const CRect dst(area.left + at.x, area.top + at.y, area.left + at.x + iconWidth_,
                    area.top + at.y + iconHeight_);
    MRender::DrawImage(cr, icon_.get(), dst, index * iconWidth_, 0, iconWidth_, iconHeight_);
}

void MButton::DrawTitle(cairo_t* cr, CRect area, int state, ARGB color, const std::wstring& text) const {
    if (state == kPressed) {
        area.OffsetRect(1, 1);
    }
    MRender::DrawTextW(cr, area, text, state == kDisabled ? ARGB(0xFF808080) : color, GetTextStyle(),
                       kAlignCenter, kVAlignCenter);
}

void MButton::RenderState(cairo_t* cache, const CRect& slot, int state) {
    if (GetImage()) {
        DrawImageSlice(cache, state, slot, frameSize_);
    } else {
        ControlPaint::FlatButtonFace(cache, slot, state);
    }
    DrawIcon(cache, IconArea(slot), state);
    DrawTitle(cache, TextArea(slot), state, GetTextColor(), GetTitle());
}

void MButton::DrawControl(HDC& hdc, CRect) {
    DrawStatePictures(hdc, 4, ShownPicture(),
                      [&](cairo_t* cache, const CRect& slot, int state) { RenderState(cache, slot, state); });
}

int MButton::OnControlMouseMove(unsigned, CPoint pt) {
    // While the button is pressed, moves leave the state alone, so the pressed picture stays until
    // the release.
    if (!IsEnabled() || state_ == kPressed) {
        return 0;
    }
    const bool inside = GetRect().PtInRect(pt);
    SetState(inside ? kHover : kNormal);
    return inside ? 1 : 0;
}

int MButton::OnControlLButtonDown(unsigned, CPoint pt) {
    if (!IsEnabled() || !GetRect().PtInRect(pt)) {
        return 0;
    }
    SetState(kPressed);
    SendMessageW(kNotifyPress, 0, 0);
    return 1;
}

int MButton::OnControlLButtonUp(unsigned, CPoint pt) {
    if (!IsEnabled()) {
        return 0;
    }
    // Read before SetState below overwrites the pressed state, so a click is reported only for a
    // release that follows a press.
    const bool wasPressed = state_ == kPressed;
    if (GetRect().PtInRect(pt)) {
        SetState(kHover);
        if (wasPressed) {
            SendMessageW(kNotifyClick, 0, 0);
        }
    } else {
        SetState(kNormal);
    }
    return 1;
}

int MButton::OnControlKeyDown(unsigned vk, unsigned repeat, unsigned modifiers) {
    // The click is reported only when the base class accepts the key.
    if (!IsEnabled() || !MControlFont::OnControlKeyDown(vk, repeat, modifiers)) {
        return 0;
    }
    SendMessageW(kNotifyClick, 0, 0);
    return 1;
}

void MButton::SetControlEnabled(int enabled) {
    // Without this check, enabling an enabled button would turn a hover state back to normal.
    if (enabled == IsEnabled()) {
        return;
    }
    MControlFont::SetControlEnabled(enabled);
    SetState(enabled ? kNormal : kDisabled);
}

} // namespace vellum
