/*
 * Wraps MButton's mouse handlers so that each state change can show or hide a balloon tip. Each
 * state is drawn as one picture slice at its own size, centred in the slot, or as a flat face when
 * there is no picture, with the icon and title drawn over it.
 */
#include "ui/controls/CImageButton.h"

#include "ui/controls/ControlPaint.h"
#include "ui/framework/MRender.h"
#include "ui/framework/PaintManager.h"
#include "ui/framework/WindowApi.h"

#include <algorithm>

namespace vellum {

CImageButton::CImageButton(MObject* parent, unsigned id, CRect rect, const wchar_t* title, int visible,
                           int enabled)
    : MButton(parent, id, rect, title, visible, enabled) {}

CImageButton::~CImageButton() = default;

void CImageButton::SetBladderTip(const std::wstring& text, AIRBLADDER_TYPE type) {
    std::lock_guard guard(tipLock_);
    tipText_ = text;
    tipType_ = type;
}

// Runs after MButton's handler. `result` is that handler's return and is passed through unchanged
// on every path. While the state is unchanged nothing is done, so moves inside the button do not
// re-show the balloon.
int CImageButton::UpdateBladder(int before, int result) {
    const int state = GetState();
    if (state == before) {
        return result;
    }
    std::lock_guard guard(tipLock_);
    // Leaving hover, or having no tip text, hides a balloon already made; none is created here.
    if (state != kHover || tipText_.empty()) {
        if (bladder_) {
            bladder_->Hide();
        }
        return result;
    }
    PaintManager* manager = GetManager();
    const HWND owner = manager ? manager->GetPaintWnd() : 0;
    const CRect r = GetRect();
    // The anchor is the middle of the side the balloon sits on, and any other type takes the right
    // edge. For example, rect (10,20)-(110,60) with kBladderBelow gives (60,60).
    CPoint anchor = tipType_ == kBladderBelow   ? CPoint(r.CenterPoint().x, r.bottom)
                    : tipType_ == kBladderAbove ? CPoint(r.CenterPoint().x, r.top)
                    : tipType_ == kBladderLeft  ? CPoint(r.left, r.CenterPoint().y)
                                                : CPoint(r.right, r.CenterPoint().y);
    // Without a paint window, or when the screen conversion fails, the balloon is left as it is.
    if (!owner || !ClientToScreen(owner, anchor)) {
        return result;
    }
    // The balloon is made on the first hover with a tip and is reused after that.
    if (!bladder_) {
        bladder_ = std::make_unique<MAirBladder>();
    }
    bladder_->SetAirBladderMsg(tipText_, anchor, tipType_, static_cast<AIRBLADDER_MODE>(bladderMode_.load()),
                               owner);
    return result;
}

int CImageButton::OnControlMouseMove(unsigned keys, CPoint pt) {
    // The state is read before the base handler runs, so UpdateBladder can tell whether it
    // changed.
    const int before = GetState();
    return UpdateBladder(before, MButton::OnControlMouseMove(keys, pt));
}

int CImageButton::OnControlLButtonDown(unsigned keys, CPoint pt) {
    const int before = GetState();
    return UpdateBladder(before, MButton::OnControlLButtonDown(keys, pt));
}

int CImageButton::OnControlLButtonUp(unsigned keys, CPoint pt) {
    const int before = GetState();
    return UpdateBladder(before, MButton::OnControlLButtonUp(keys, pt));
}

void CImageButton::RenderState(cairo_t* cache, const CRect& slot, int state) {
    if (GetImage()) {
        const CSize size = GetImageSize();
        const CPoint at = MRender::GetOriginPoint(slot.Width(), slot.Height(), size.cx, size.cy, kAlignCenter,
                                                  kVAlignCenter);
        const CRect dst(slot.left + at.x, slot.top + at.y, slot.left + at.x + size.cx,
                        slot.top + at.y + size.cy);
        // States past the strip's last slice clamp to it, so a one-slice picture serves every
        // state.
        DrawImageSlice(cache, std::min(state, GetImageCount() - 1), dst);
    } else {
        ControlPaint::FlatButtonFace(cache, slot, state);
    }
    DrawIcon(cache, IconArea(slot), state, CPoint(2, -4));
    DrawTitle(cache, TextArea(slot), state, GetTextColor(), GetTitle());
}

} // namespace vellum
