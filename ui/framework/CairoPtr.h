#pragma once

// Owning handles for Cairo objects: contexts, surfaces and patterns are released by one deleter when
// their handle goes, so no code destroys them by hand.

#include <cairo.h>

#include <memory>

namespace vellum {

struct CairoRelease {
    void operator()(cairo_t* cr) const { cairo_destroy(cr); }
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
    void operator()(cairo_pattern_t* pattern) const { cairo_pattern_destroy(pattern); }
};

using CairoContext = std::unique_ptr<cairo_t, CairoRelease>;
using CairoSurface = std::unique_ptr<cairo_surface_t, CairoRelease>;
using CairoPattern = std::unique_ptr<cairo_pattern_t, CairoRelease>;

// A drawing context on `target`.
inline CairoContext MakeCairoContext(cairo_surface_t* target) {
    return CairoContext(cairo_create(target));
}

// An image surface of at least 1 x 1 pixels; null when Cairo cannot make it.
inline CairoSurface MakeImageSurface(cairo_format_t format, int width, int height) {
    CairoSurface surface(cairo_image_surface_create(format, width < 1 ? 1 : width, height < 1 ? 1 : height));
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
        return nullptr;
    }
    return surface;
}

} // namespace vellum
