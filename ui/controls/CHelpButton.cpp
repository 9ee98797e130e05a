/*
 * Draws the help button's look for one state slot, handing over to MButton's strip drawing
 * whenever an image is set.
 */
#include "ui/controls/CHelpButton.h"

#include "ui/controls/ControlPalette.h"
#include "ui/framework/MRender.h"

#include <algorithm>
#include <cmath>

namespace vellum {

CHelpButton::CHelpButton(MObject* parent, unsigned id, CRect rect, const wchar_t* title, int visible,
                         int enabled)
    : MButton(parent, id, rect, title && *title ? title : L"?", visible, enabled) {}

void CHelpButton::RenderState(cairo_t* cache, const CRect& slot, int state) {
    if (GetImage()) {
        MButton::RenderState(cache, slot, state);
        return;
    }
    const ARGB rings[4] = {palette::kTextSecondary, palette::kAccentHover, palette::kAccentPressed,
                           palette::kTextDisabled};
    const ARGB faces[4] = {palette::kRaised, palette::kRaisedHover, palette::kPressedFace, palette::kRaised};
    // States outside 0..3 take the colours of the nearest end of the tables.
    const int s = std::clamp(state, 0, 3);
    // A 24 by 20 slot gives a circle 18 wide, radius 9, centred on the slot.
    const double side = std::min(slot.Width(), slot.Height()) - 2.0;
    const double cx = slot.left + slot.Width() / 2.0;
    const double cy = slot.top + slot.Height() / 2.0;
    cairo_save(cache);
    cairo_arc(cache, cx, cy, side / 2.0, 0, 2 * M_PI);
    SetSourceARGB(cache, faces[s]);
    // The path is kept so that the ring strokes the same circle; save and restore keep the line
    // width and colour from leaking into the cache.
    cairo_fill_preserve(cache);
    SetSourceARGB(cache, rings[s]);
    cairo_set_line_width(cache, 1.5);
    cairo_stroke(cache);
    cairo_restore(cache);
    CRect text = slot;
    if (s == kPressed) {
        text.OffsetRect(1, 1);
    }
    MRender::DrawTextW(cache, text, GetTitle(), s == kDisabled ? palette::kTextDisabled : rings[s],
                       GetTextStyle(), kAlignCenter, kVAlignCenter);
}

} // namespace vellum
