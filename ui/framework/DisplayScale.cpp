/*
 * Converts between logical and device pixels and builds Cairo surfaces that carry a device scale.
 * ScaleFromDesktop decides the factor from GDK_SCALE or Xft.dpi. ToDevice multiplies coordinates,
 * and ToLogical divides them with floor and ceiling rounding so that negative coordinates round
 * correctly too. Surfaces are created device-sized with a device scale set, and SurfaceAtScale
 * resamples one into another scale by painting it.
 */
#include "ui/framework/DisplayScale.h"

#include "ui/framework/WindowSystem.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace vellum {

namespace {

// Xft.dpi at or above this threshold selects scale 2.
constexpr double kHighDensityDpi = 144.0;
constexpr std::string_view kTwinSuffix = "@2x";

int FloorDiv(int value, int scale) {
    // Integer division in C++ truncates toward zero; this rounds toward negative infinity instead.
    // Example: FloorDiv(-3, 2) = -((3 + 1) / 2) = -2, where -3 / 2 would give -1.
    return value >= 0 ? value / scale : -((-value + scale - 1) / scale);
}

int CeilDiv(int value, int scale) {
    // Example: CeilDiv(3, 2) = -FloorDiv(-3, 2) = 2.
    return -FloorDiv(-value, scale);
}

// The value of Xft.dpi in a resource manager string ("name:\tvalue" lines); 0 when absent.
double XftDpi(std::string_view resources) {
    constexpr std::string_view key = "Xft.dpi:";
    std::size_t at = 0;
    while (at < resources.size()) {
        std::size_t end = resources.find('\n', at);
        if (end == std::string_view::npos) {
            end = resources.size();
        }
        const std::string_view line = resources.substr(at, end - at);
        // The key includes the colon, so a line such as "Xft.dpis:" does not match. strtod skips
        // the tab that follows the colon.
        if (line.starts_with(key)) {
            const std::string value(line.substr(key.size()));
            char* stop = nullptr;
            const double dpi = std::strtod(value.c_str(), &stop);
            // Text that holds no number, or a value that is infinite or NaN, counts as absent.
            return stop != value.c_str() && std::isfinite(dpi) ? dpi : 0.0;
        }
        // On the last line without a newline, `end` equals size(), so this moves past the end and
        // the loop stops.
        at = end + 1;
    }
    return 0.0;
}

} // namespace

int ClampScale(int scale) {
    return std::clamp(scale, 1, kMaxScale);
}

int ScaleFromDesktop(const char* gdkScale, const char* xResources) {
    if (gdkScale && *gdkScale) {
        char* stop = nullptr;
        errno = 0;
        // The whole string must be a base-10 integer. "2x" fails and falls through to Xft.dpi, and
        // out-of-range input sets errno and is rejected.
        const long value = std::strtol(gdkScale, &stop, 10);
        if (stop != gdkScale && *stop == '\0' && errno == 0) {
            // The clamp happens while the value is still a long, so the cast to int cannot
            // overflow. A "0" becomes 1 through ClampScale, and "3" becomes 2.
            return ClampScale(static_cast<int>(std::clamp<long>(value, 0, kMaxScale)));
        }
    }
    if (xResources && XftDpi(xResources) >= kHighDensityDpi) {
        return 2;
    }
    return 1;
}

int CurrentScale() {
    const WindowSystem* system = WindowSystem::Current();
    return system ? system->Scale() : 1;
}

CRect ToDevice(const CRect& r, int scale) {
    // Plain multiplication with no rounding. Example: {1, 2, 3, 4} at scale 2 gives {2, 4, 6, 8}.
    return {r.left * scale, r.top * scale, r.right * scale, r.bottom * scale};
}

CPoint ToLogical(CPoint p, int scale) {
    return {FloorDiv(p.x, scale), FloorDiv(p.y, scale)};
}

CRect ToLogical(const CRect& r, int scale) {
    // Example: device {1, 1, 3, 3} at scale 2 becomes {0, 0, 2, 2}, which covers both half-covered
    // logical pixels.
    return {FloorDiv(r.left, scale), FloorDiv(r.top, scale), CeilDiv(r.right, scale),
            CeilDiv(r.bottom, scale)};
}

CairoSurface MakeScaledSurface(CSize logical, int scale) {
    scale = ClampScale(scale);
    // MakeImageSurface raises each side to at least 1, so a logical size of 0 still yields a 1 x 1
    // device surface.
    CairoSurface surface = MakeImageSurface(CAIRO_FORMAT_ARGB32, logical.cx * scale, logical.cy * scale);
    if (surface) {
        cairo_surface_set_device_scale(surface.get(), scale, scale);
    }
    return surface;
}

int SurfaceScale(cairo_surface_t* surface) {
    double x = 1.0, y = 1.0;
    if (surface) {
        cairo_surface_get_device_scale(surface, &x, &y);
    }
    // Only the horizontal scale is read, rounded to the nearest integer and then clamped.
    return ClampScale(static_cast<int>(std::lround(x)));
}

CSize LogicalSize(cairo_surface_t* surface) {
    if (!surface) {
        return {};
    }
    const int scale = SurfaceScale(surface);
    // Truncating division: a device width of 5 at scale 2 reports a logical width of 2.
    return {cairo_image_surface_get_width(surface) / scale, cairo_image_surface_get_height(surface) / scale};
}

CairoSurface SurfaceAtScale(cairo_surface_t* surface, int scale) {
    if (!surface) {
        return nullptr;
    }
    if (SurfaceScale(surface) == scale) {
        // The reference is released when the returned handle goes, leaving the caller's own
        // reference untouched.
        return CairoSurface(cairo_surface_reference(surface));
    }
    // Pending drawing is written out to the pixels before they are read as a source.
    cairo_surface_flush(surface);
    CairoSurface copy = MakeScaledSurface(LogicalSize(surface), scale);
    if (copy) {
        const CairoContext cr = MakeCairoContext(copy.get());
        // SOURCE replaces destination pixels, alpha included, instead of blending over the copy's
        // initial transparent content.
        cairo_set_operator(cr.get(), CAIRO_OPERATOR_SOURCE);
        // Both surfaces work in logical units, so offset 0,0 lines them up and Cairo does the
        // resampling between the two device scales.
        cairo_set_source_surface(cr.get(), surface, 0, 0);
        // The edges keep their colour instead of fading into what lies outside the frame.
        cairo_pattern_set_extend(cairo_get_source(cr.get()), CAIRO_EXTEND_PAD);
        cairo_paint(cr.get());
        cairo_surface_flush(copy.get());
    }
    return copy;
}

std::filesystem::path HighDensityTwin(const std::filesystem::path& path) {
    std::filesystem::path twin = path;
    twin.replace_filename(path.stem().string() + std::string(kTwinSuffix) + path.extension().string());
    return twin;
}

bool IsHighDensityTwin(const std::filesystem::path& path) {
    return path.stem().string().ends_with(kTwinSuffix);
}

} // namespace vellum
