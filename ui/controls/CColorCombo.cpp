/*
 * Drives and draws the colour drop-down's face. The mouse handlers move state_ between normal,
 * hover and pressed and send the press and click notifications to the owner; each state change
 * repaints. DrawControl gives state_ and RenderFrame to DrawStatePictures, and RenderFrame fills
 * the area colour, outlines it and crosses it out while disabled.
 */
#include "ui/controls/CColorCombo.h"

#include "ui/framework/ControlNotify.h"
#include "ui/framework/MRender.h"

namespace vellum {

namespace {

constexpr ARGB kOutline(0xFE050505);
constexpr ARGB kDisabledOutline(0xFE808080);
constexpr ARGB kCross(0xFEFF0000);

} // namespace

CColorCombo::CColorCombo(MObject* parent, unsigned id, CRect rect, int visible, int enabled)
    : MControlFont(parent, id, rect, L"", visible, enabled, 1), state_(enabled ? kNormal : kDisabled) {
    SetCursorEx(kCursorHand);
}

void CColorCombo::SetAreaColor(ARGB color) {
    // The area colour keeps its alpha and repaints only when it changes.
    if (area_.exchange(color) != color) {
        UpdateControl(1, 0);
    }
}

void CColorCombo::SetControlRect(CRect rect) {
    MControlFont::SetControlRect(rect);
}

int CColorCombo::SetImage(const wchar_t* file, int count) {
    return MControlFont::SetImage(file, count);
}

void CColorCombo::SetState(int state) {
    if (state_.exchange(state) != state) {
        UpdateControl(0, 0);
    }
}

void CColorCombo::SetControlEnabled(int enabled) {
    MControlFont::SetControlEnabled(enabled);
    // Re-enabling always returns to normal, even with the pointer over the face.
    SetState(enabled ? kNormal : kDisabled);
}

int CColorCombo::OnControlMouseMove(unsigned, CPoint pt) {
    // Ignored while pressed, so the pressed look holds until the button is released, inside or
    // out.
    if (!IsEnabled() || state_ == kPressed) {
        return 0;
    }
    const bool inside = GetRect().PtInRect(pt);
    SetState(inside ? kHover : kNormal);
    return inside ? 1 : 0;
}

int CColorCombo::OnControlLButtonDown(unsigned, CPoint pt) {
    if (!IsEnabled() || !GetRect().PtInRect(pt)) {
        return 0;
    }
    SetState(kPressed);
    SendMessageW(kNotifyPress, 0, 0);
    return 1;
}

int CColorCombo::OnControlLButtonUp(unsigned, CPoint pt) {
    // While enabled, a release anywhere is handled; only a release inside sends the click and
    // leaves the hover look.
    if (!IsEnabled()) {
        return 0;
    }
    if (GetRect().PtInRect(pt)) {
        SetState(kHover);
        SendMessageW(kNotifyClick, 0, 0);
    } else {
        SetState(kNormal);
    }
    return 1;
}

void CColorCombo::RenderFrame(cairo_t* cache, const CRect& slot, int frame) const {
    MRender::DrawColor(cache, slot, area_);
    cairo_save(cache);
    // Half-pixel offsets put the one-pixel stroke on pixel centres: a slot from x = 10 to 50 is
    // stroked along 10.5 and 49.5.
    cairo_rectangle(cache, slot.left + 0.5, slot.top + 0.5, slot.Width() - 1.0, slot.Height() - 1.0);
    SetSourceARGB(cache, frame == kDisabled ? kDisabledOutline : kOutline);
    cairo_set_line_width(cache, 1);
    cairo_stroke(cache);
    if (frame == kDisabled) {
        // The disabled stroke runs from the bottom-left corner to the top-right one.
        cairo_move_to(cache, slot.left + 0.5, slot.bottom - 0.5);
        cairo_line_to(cache, slot.right - 0.5, slot.top + 0.5);
        SetSourceARGB(cache, kCross);
        cairo_stroke(cache);
    }
    cairo_restore(cache);
}

void CColorCombo::DrawControl(HDC& hdc, CRect) {
    // The clip is not used; the whole face is drawn with four as the frame count and state_ as the
    // state.
    DrawStatePictures(hdc, 4, state_,
                      [&](cairo_t* cache, const CRect& slot, int frame) { RenderFrame(cache, slot, frame); });
}

} // namespace vellum
