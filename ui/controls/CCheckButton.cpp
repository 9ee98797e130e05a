/*
 * Draws a check box as eight slices side by side in a cached surface, each with the mark for its
 * index and the title, and shows one slice chosen by GetPictureIndex. Mouse events move state_ to
 * 0 or 1 on hover, 2 while pressed and 3 when disabled. A press released inside toggles the check
 * through NextCheck and sends kNotifyClick. Space, or a key the base accepts, toggles it and sends
 * kNotifyKeyToggle with the new value.
 */
#include "ui/controls/CCheckButton.h"

#include "ui/controls/ControlPaint.h"
#include "ui/framework/ControlNotify.h"
#include "ui/framework/MRender.h"

#include <algorithm>

namespace vellum {

namespace {
constexpr int kTextGap = 8;
constexpr int kFlatMark = 16;
} // namespace

CCheckButton::CCheckButton(MObject* parent, unsigned id, CRect rect, const wchar_t* title, int visible,
                           int enabled)
    : MControlFont(parent, id, rect, title, visible, enabled, 1), state_(enabled ? 0 : 3) {
    SetImageCount(8);
    SetCursorEx(kCursorHand);
}

int CCheckButton::SetCheck(int check) {
    if (!IsEnabled()) {
        // While disabled, the check cannot change here; the current value is returned.
        return check_;
    }
    SetControlCheck(check);
    return check_;
}

void CCheckButton::SetControlCheck(int check) {
    // Any nonzero value counts as 1; exchange returns the old value, so only a real change
    // repaints.
    check = check ? 1 : 0;
    if (check_.exchange(check) != check) {
        UpdateControl(0, 0);
    }
}

void CCheckButton::SetState(int state) {
    if (state_.exchange(state) != state) {
        UpdateControl(0, 0);
    }
}

void CCheckButton::DrawControl(HDC& hdc, CRect) {
    const CRect r = GetRect();
    if (r.IsRectEmpty()) {
        return;
    }
    // The eight slices are repainted only when an update is due or no cache exists yet.
    if (!GetUpdate() || !CacheSurface()) {
        cairo_t* cache = UpdateMemDC(hdc, r.Width() * 8, r.Height());
        if (!cache) {
            return;
        }
        const CSize slice = GetImage() ? GetImageSize() : CSize{kFlatMark, kFlatMark};
        const std::wstring title = GetTitle();
        const TextStyle style = GetTextStyle();
        for (int i = 0; i < 8; ++i) {
            const CRect slot(i * r.Width(), 0, (i + 1) * r.Width(), r.Height());
            ControlPaint::CopyBeneath(cache, hdc, r, slot);
            // Centres the mark: a 24-high control and a 16-high mark give top 4.
            const int top = (r.Height() - slice.cy) / 2;
            const CRect box(slot.left, top, slot.left + slice.cx, top + slice.cy);
            if (GetImage()) {
                DrawImageSlice(cache, i, box);
            } else {
                ControlPaint::FlatCheckMark(cache, box, i, RoundMark());
            }
            const CRect text(box.right + kTextGap, 0, slot.right, r.Height());
            // Slices 3 and 7 draw the title in a fixed colour instead of the text colour.
            const bool disabled = i % 4 == 3;
            MRender::DrawTextW(cache, text, title, disabled ? ARGB(0xFE808080) : GetTextColor(), style,
                               kAlignLeft, kVAlignCenter);
        }
    }
    ControlPaint::ShowCachedSlice(hdc, CacheSurface(), r, GetPictureIndex());
}

int CCheckButton::OnControlMouseMove(unsigned, CPoint pt) {
    // While pressed, moving does not change the state, so the press survives dragging out and
    // back.
    if (!IsEnabled() || state_ == 2) {
        return 0;
    }
    const bool inside = GetRect().PtInRect(pt);
    SetState(inside ? 1 : 0);
    return inside ? 1 : 0;
}

int CCheckButton::OnControlLButtonDown(unsigned, CPoint pt) {
    if (!IsEnabled() || !GetRect().PtInRect(pt)) {
        return 0;
    }
    SetState(2);
    return 1;
}

int CCheckButton::OnControlLButtonUp(unsigned, CPoint pt) {
    if (!IsEnabled()) {
        return 0;
    }
    const bool wasPressed = state_ == 2;
    // A release outside cancels the press without toggling.
    if (!GetRect().PtInRect(pt)) {
        SetState(0);
        return 1;
    }
    if (wasPressed) {
        SetCheck(NextCheck());
        SendMessageW(kNotifyClick, 0, ClickParam());
    }
    SetState(1);
    return 1;
}

int CCheckButton::OnControlKeyDown(unsigned vk, unsigned repeat, unsigned modifiers) {
    if (!IsEnabled()) {
        return 0;
    }
    const bool space = vk == VK_SPACE && modifiers == 0 && focused_;
    // Without a focused, unmodified Space, the base handler decides whether the key toggles.
    if (!space && !MControlFont::OnControlKeyDown(vk, repeat, modifiers)) {
        return 0;
    }
    const int check = SetCheck(NextCheck());
    SendMessageW(kNotifyKeyToggle, 0, check);
    return 1;
}

int CCheckButton::SetControlFocus(int focus) {
    focused_ = focus ? 1 : 0;
    return MControlFont::SetControlFocus(focus);
}

void CCheckButton::SetControlEnabled(int enabled) {
    // Disabling moves the state to 3, and enabling moves it back to 0.
    if (enabled == IsEnabled()) {
        return;
    }
    MControlFont::SetControlEnabled(enabled);
    SetState(enabled ? 0 : 3);
}

} // namespace vellum
