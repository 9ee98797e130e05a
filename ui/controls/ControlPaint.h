#pragma once

// Drawing steps the standard controls share: copying the window beneath into a cached state picture,
// showing one state picture of a cache, and the flat faces drawn when a skin image is missing.

#include "ui/framework/Gdi.h"

namespace vellum::ControlPaint {

// Paints what lies beneath `control` on `hdc` into `slot` of `cache`, so that translucent pictures
// blend with the window.
void CopyBeneath(cairo_t* cache, HDC hdc, const CRect& control, const CRect& slot);
// Shows picture `index` of a cache of side-by-side pictures, each the size of `control`.
void ShowCachedSlice(HDC hdc, cairo_surface_t* cache, const CRect& control, int index);
// A push button face for state 0 normal, 1 hover, 2 pressed, 3 disabled.
void FlatButtonFace(cairo_t* cr, const CRect& rect, int state);
// A check mark box (or a round radio mark) of side `box.Height()` for the eight check states
// (0-3 unchecked normal, hover, pressed, disabled; 4-7 the same checked).
void FlatCheckMark(cairo_t* cr, const CRect& box, int index, bool round);
// A horizontal bar of rounded ends, filled with `color`.
void FlatBar(cairo_t* cr, const CRect& rect, ARGB color);

} // namespace vellum::ControlPaint
