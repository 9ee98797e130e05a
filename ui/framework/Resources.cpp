#include "ui/framework/Resources.h"

#include <cmath>

namespace vellum {

namespace {

// A scroll bar strip of 4 slices (the track, the hovered thumb, the thumb, the disabled thumb), each a
// rounded bar of the bar's thickness at its own opacity.
std::unique_ptr<Image> ScrollStrip(bool vertical) {
    constexpr int thickness = 7;
    constexpr int length = 28;
    const int sliceW = vertical ? thickness : length;
    const int h = vertical ? length : thickness;
    auto image = Image::Create(sliceW * 4, h);
    if (!image) {
        return nullptr;
    }
    const CairoContext context = MakeCairoContext(image->Surface());
    cairo_t* cr = context.get();
    // Slice 0 is the track, 1 the hovered thumb, 2 the thumb, 3 the disabled thumb.
    const double alphas[4] = {0.10, 0.85, 0.55, 0.25};
    for (int i = 0; i < 4; ++i) {
        const double x = i * sliceW + 0.5;
        const double w = sliceW - 1.0;
        const double hh = h - 1.0;
        const double r = thickness / 2.0 - 0.5;
        cairo_new_sub_path(cr);
        cairo_arc(cr, x + w - r, 0.5 + r, r, -M_PI / 2, 0);
        cairo_arc(cr, x + w - r, 0.5 + hh - r, r, 0, M_PI / 2);
        cairo_arc(cr, x + r, 0.5 + hh - r, r, M_PI / 2, M_PI);
        cairo_arc(cr, x + r, 0.5 + r, r, M_PI, 1.5 * M_PI);
        cairo_close_path(cr);
        cairo_set_source_rgba(cr, 0.63, 0.66, 0.72, alphas[i]);
        cairo_fill(cr);
    }
    cairo_surface_flush(image->Surface());
    return image;
}

} // namespace

std::unique_ptr<Image> LoadResourceImage(unsigned id) {
    switch (id) {
    case kResScrollHorizontal:
        return ScrollStrip(false);
    case kResScrollVertical:
        return ScrollStrip(true);
    default:
        return nullptr;
    }
}

} // namespace vellum
