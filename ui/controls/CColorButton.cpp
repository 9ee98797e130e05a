/*
 * Implements the grouped colour swatch. The colour, the check and the border flag live in atomics,
 * and each setter repaints. SetCheck and a left press clear the check of matching siblings through
 * ResetGroupCheck. RenderState paints one frame of the swatch into a cairo context: a bordered
 * fill, the image's first slice or an inset colour fill, then an outline for frames 1 and up.
 */
#include "ui/controls/CColorButton.h"

#include "ui/controls/ControlGroup.h"
#include "ui/framework/MRender.h"

namespace vellum {

CColorButton::CColorButton(MObject* parent, unsigned id, CRect rect, int visible, int enabled)
    : MButton(parent, id, rect, L"", visible, enabled) {}

void CColorButton::SetColor(COLORREF color) {
    // Only the low 24 bits are kept, so two values that differ only in the top byte compare equal
    // and cause no repaint.
    color = COLORREF(color.Value() & 0xFFFFFF);
    if (color_.exchange(color) != color) {
        UpdateControl(1, 0);
    }
}

int CColorButton::SetCheck(int check) {
    if (!IsEnabled()) {
        return check_;
    }
    // Any nonzero check becomes 1. The state is set before the exchange, so the look follows the
    // request even when the check itself does not change.
    check = check ? 1 : 0;
    SetState(check ? kPressed : kNormal);
    if (check_.exchange(check) != check) {
        ResetGroupCheck();
        UpdateControl(0, 0);
    }
    return check_;
}

void CColorButton::SetControlCheck(int check) {
    check_ = check ? 1 : 0;
    // A disabled swatch shows the disabled look whatever its check, and the swatch repaints even
    // when nothing changed.
    SetState(IsEnabled() ? (check_ ? kPressed : kNormal) : kDisabled);
    UpdateControl(0, 0);
}

int CColorButton::ResetGroupCheck() {
    const std::wstring group = GetGroupName();
    ControlGroup::ForEachSibling(*this, L"ColorButton", [&](MControl& sibling) {
        auto* swatch = dynamic_cast<CColorButton*>(&sibling);
        if (swatch && swatch->IsVisible() && swatch->IsEnabled() && swatch->GetGroupName() == group) {
            // Writing check_ directly, not through SetCheck, keeps each sibling from running a
            // group reset of its own.
            swatch->check_ = 0;
            swatch->SetState(kNormal);
            swatch->UpdateControl(0, 0);
        }
    });
    return 1;
}

void CColorButton::SetVisibleBorder(bool on) {
    visibleBorder_ = on;
    UpdateControl(1, 0);
}

int CColorButton::OnControlLButtonDown(unsigned keys, CPoint pt) {
    // The check is set and the group cleared before the base handler runs, and the base handler is
    // called whether or not the press landed inside.
    if (IsEnabled() && GetRect().PtInRect(pt)) {
        check_ = 1;
        ResetGroupCheck();
    }
    return MButton::OnControlLButtonDown(keys, pt);
}

void CColorButton::RenderState(cairo_t* cache, const CRect& slot, int frame) {
    const COLORREF color = color_;
    // On a 20 × 20 slot this fills the slot, then 18 × 18, then the colour on 14 × 14. It returns
    // before the outline, so the frame is ignored here.
    if (visibleBorder_) {
        MRender::DrawColor(cache, slot, ARGB(0xFFEBEBEB));
        CRect inner = slot;
        inner.DeflateRect(1, 1);
        MRender::DrawColor(cache, inner, ARGB(0xFF050505));
        inner.DeflateRect(2, 2);
        MRender::DrawColor(cache, inner, ColorRefToARGB(color));
        return;
    }
    if (GetImage()) {
        // An image always shows its first slice, whatever the frame.
        DrawImageSlice(cache, 0, slot);
    } else {
        CRect inner = slot;
        inner.DeflateRect(2, 2);
        MRender::DrawColor(cache, inner, ColorRefToARGB(color));
    }
    if (frame >= 1) {
        CRect outline = slot;
        outline.DeflateRect(1, 1);
        cairo_save(cache);
        PathRect(cache, outline);
        // Frame 3 takes the first outline colour and frames 1 and 2 the second; frame 0 draws no
        // outline.
        SetSourceARGB(cache, frame == 3 ? ARGB(0xFF808080) : ARGB(0xFFF5F5F5));
        cairo_set_line_width(cache, 2);
        cairo_stroke(cache);
        cairo_restore(cache);
    }
}

} // namespace vellum
