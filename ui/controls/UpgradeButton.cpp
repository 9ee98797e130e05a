/*
 * Renders each of MButton's state pictures into its slot: the image slice or a flat face, then the
 * icon and the title, then, while upgradeStatus_ is nonzero, the badge on top. SetUpgradeStatus
 * repaints only when the value changes.
 */
#include "ui/controls/UpgradeButton.h"

#include "ui/controls/ControlPaint.h"
#include "ui/framework/MRender.h"

#include <cmath>

namespace vellum {

UpgradeButton::UpgradeButton(MObject* parent, unsigned id, CRect rect, const wchar_t* title, int visible,
                             int enabled)
    : MButton(parent, id, rect, title, visible, enabled) {
    SetCursorEx(kCursorArrow);
    SetFrameSize(8);
    SetAlignment(kAlignCenter);
}

void UpgradeButton::SetUpgradeStatus(int status) {
    if (upgradeStatus_.exchange(status) != status) {
        UpdateControl(1, 0);
    }
}

void UpgradeButton::RenderState(cairo_t* cache, const CRect& slot, int state) {
    if (GetImage()) {
        // A slice of exactly the slot's size is drawn with frame 0; any other is drawn with
        // GetFrameSize() corners (8, set by the constructor).
        const bool ownSize = GetImageSize() == CSize(slot.Width(), slot.Height());
        DrawImageSlice(cache, state, slot, ownSize ? 0 : GetFrameSize());
    } else {
        ControlPaint::FlatButtonFace(cache, slot, state);
    }
    DrawIcon(cache, IconArea(slot), state);
    if (const std::wstring title = GetTitle(); !title.empty()) {
        DrawTitle(cache, TextArea(slot), state, GetTextColor(), title);
    }
    if (upgradeStatus_ != 0) {
        // In every state's picture, so that the mark does not come and go with the pointer.
        DrawBadge(cache, slot);
    }
}

void UpgradeButton::DrawBadge(cairo_t* cr, const CRect& slot) const {
    const double left = slot.right - kBadgeSize;
    const double top = slot.top;
    cairo_save(cr);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_BEST);
    SetSourceARGB(cr, kBadgeColor);
    // A disc of diameter kBadgeSize flush with the slot's top-right corner; save and restore keep
    // the antialias mode and colour from reaching later drawing.
    cairo_arc(cr, left + kBadgeSize / 2.0, top + kBadgeSize / 2.0, kBadgeSize / 2.0, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_restore(cr);
    // The digit's box sits one pixel right of and below the disc: with slot right 100 and top 0,
    // the disc spans x 84..100 and the box x 85..101, y 1..17.
    const CRect box(slot.right - kBadgeSize + 1, slot.top + 1, slot.right + 1, slot.top + 1 + kBadgeSize);
    MRender::DrawTextW(cr, box, L"1", GetTextColor(), GetTextStyle(), kAlignCenter, kVAlignCenter);
}

} // namespace vellum
