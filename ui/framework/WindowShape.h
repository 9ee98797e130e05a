#pragma once

// What the window layer makes of a presented frame beyond its pixels: which pixels a colour key cuts
// out, the 1-bit shape mask of the pixels that stay, and the CARDINAL layout of a window icon
// (_NET_WM_ICON: width, height, then width x height non-premultiplied 0xAARRGGBB values, size after
// size). Shared by the X11 and off-screen backends.

#include "ui/framework/Colors.h"
#include "ui/framework/Geometry.h"
#include "ui/framework/Image.h"

#include <cairo.h>
#include <cstdint>
#include <optional>
#include <vector>

namespace vellum {

// A premultiplied ARGB32 pixel is keyed out when it is (nearly) opaque and its colour is the key; one
// step per channel is allowed for the rounding of pixels drawn at alpha 254.
bool MatchesColorKey(std::uint32_t premultiplied, COLORREF key);

// The rows of an X bitmap (least significant bit first, rows padded to bytes) with a bit set for each
// pixel that stays visible: not fully transparent when `alphaCut`, and not keyed out when `key` is set.
std::vector<unsigned char> ShapeMask(cairo_surface_t* surface, bool alphaCut, std::optional<COLORREF> key);

// Makes keyed pixels of `area` fully transparent (the off-screen backend's picture of a cut window).
void ClearKeyedPixels(cairo_surface_t* surface, const CRect& area, COLORREF key);

// The property value of _NET_WM_ICON for these sizes; invalid images are left out. Items are
// `unsigned long` because Xlib passes 32-bit properties as longs.
std::vector<unsigned long> NetWmIconData(const std::vector<const Image*>& sizes);

} // namespace vellum
