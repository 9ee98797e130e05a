/*
 * Draws a skinned push button whose picture follows a state derived from the enabled flag and two
 * atomic flags, hover and pressed. The mouse handlers change the flags only through SetFlags,
 * which repaints only when a flag actually changed. The button-up handler sends the click
 * notification when a press ends inside the rectangle.
 */
#include "app/shell/MessageButton.h"

#include "ui/framework/ControlNotify.h"
#include "ui/framework/MRender.h"

namespace kw {

using namespace vellum;

namespace {

constexpr int kFrame = 10;

} // namespace

MessageButton::MessageButton(MObject* parent, unsigned id, CRect rect, const wchar_t* caption)
    : MControlFont(parent, id, rect, caption) {
    SetAlignment(kAlignCenter, kVAlignCenter);
}

int MessageButton::GetState() const {
    if (!IsEnabled()) {
        return 3;
    }
    // Pressed outranks hover: a press that stays inside gives 2, although hover is also true then.
    return pressed_ ? 2 : hover_ ? 1 : 0;
}

void MessageButton::SetFlags(bool hover, bool pressed) {
    // exchange returns the previous value, so each flag is stored and compared in one step. Both
    // are held in separate constants, so both exchanges run even when the first one already
    // changed.
    const bool hoverChanged = hover_.exchange(hover) != hover;
    const bool pressChanged = pressed_.exchange(pressed) != pressed;
    if (hoverChanged || pressChanged) {
        UpdateControl(1, 0);
    }
}

void MessageButton::DrawControl(HDC& hdc, CRect) {
    const int state = GetState();
    CRect rect = GetRect();
    // Drawn as a frame, so that a button wider or narrower than its picture keeps the rounded ends.
    DrawImageSlice(hdc, state, rect, kFrame);
    if (state == 2) {
        // While the button is pressed, the caption moves one pixel down and one to the right.
        rect.OffsetRect(1, 1);
    }
    const ARGB color = state == 3 ? ARGB(0xFF808080) : GetTextColor();
    MRender::DrawTextW(hdc, rect, GetTitle(), color, GetTextStyle(), kAlignCenter, kVAlignCenter);
}

int MessageButton::OnControlMouseMove(unsigned, CPoint pt) {
    const bool inside = GetRect().PtInRect(pt) != 0;
    // Leaving the rectangle clears pressed as well. Coming back in does not restore it, because
    // pressed_ is already false by then.
    SetFlags(inside, pressed_ && inside);
    return inside ? 1 : 0;
}

int MessageButton::OnControlLButtonDown(unsigned, CPoint pt) {
    if (!IsEnabled() || !GetRect().PtInRect(pt)) {
        return 0;
    }
    SetFlags(true, true);
    return 1;
}

int MessageButton::OnControlLButtonUp(unsigned, CPoint pt) {
    // The click is decided before SetFlags clears pressed_. A release outside, or one without a
    // press inside, sends nothing.
    const bool click = pressed_ && GetRect().PtInRect(pt);
    SetFlags(GetRect().PtInRect(pt) != 0, false);
    if (click) {
        SendMessageW(kNotifyClick);
    }
    return 1;
}

} // namespace kw
