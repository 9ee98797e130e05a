/*
 * Turns the premultiplied ARGB32 pixels of Cairo image surfaces into what X windows need beyond
 * the picture: colour-key tests, a 1-bit shape mask, cleared keyed pixels and icon property data.
 * ForEachPixel carries every pixel walk. It clips the area to the surface and passes each pixel to
 * a callback, either by value to read it or by reference to rewrite it in place.
 */
#include "ui/framework/WindowShape.h"

#include <algorithm>
#include <cstdlib>

namespace vellum {

namespace {

// Undoes premultiplication with rounding and caps the result at 255; `a` must be nonzero. Example:
// c=199, a=254 gives (50745+127)/254 = 200.
std::uint32_t Unpremultiply(std::uint32_t c, std::uint32_t a) {
    return std::min<std::uint32_t>(255, (c * 255 + a / 2) / a);
}

template <class F> void ForEachPixel(cairo_surface_t* surface, const CRect& area, F f) {
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const CRect bounds = CRect::Intersection(
        area, CRect(0, 0, cairo_image_surface_get_width(surface), cairo_image_surface_get_height(surface)));
    for (int y = bounds.top; y < bounds.bottom; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::size_t>(y) * stride);
        for (int x = bounds.left; x < bounds.right; ++x) {
            f(x, y, row[x]);
        }
    }
}

} // namespace

bool MatchesColorKey(std::uint32_t p, COLORREF key) {
    const std::uint32_t a = p >> 24;
    // Pixels below alpha 254 never match, so translucent edges are never keyed out.
    if (a < 254) {
        return false;
    }
    // Each channel may miss by one. Red 200 drawn at alpha 254 is stored as 199, unpremultiplies
    // back to 200 and matches.
    auto near = [&](int shift, unsigned expected) {
        const int c = static_cast<int>(Unpremultiply((p >> shift) & 0xFF, a));
        return std::abs(c - static_cast<int>(expected)) <= 1;
    };
    return near(16, key.Red()) && near(8, key.Green()) && near(0, key.Blue());
}

std::vector<unsigned char> ShapeMask(cairo_surface_t* surface, bool alphaCut, std::optional<COLORREF> key) {
    cairo_surface_flush(surface);
    const int width = cairo_image_surface_get_width(surface);
    const int height = cairo_image_surface_get_height(surface);
    // Each row is padded to whole bytes. With a width of 10, a row takes 2 bytes, and pixel x=9
    // sets bit 1 of byte 1.
    const int bytes = (width + 7) / 8;
    std::vector<unsigned char> bits(static_cast<std::size_t>(bytes) * height, 0);
    ForEachPixel(surface, CRect(0, 0, width, height), [&](int x, int y, std::uint32_t p) {
        // A pixel is cut when either test removes it: full transparency (with alphaCut) or a key
        // match.
        const bool cut = (alphaCut && (p >> 24) == 0) || (key && MatchesColorKey(p, *key));
        if (!cut) {
            bits[static_cast<std::size_t>(y) * bytes + x / 8] |= static_cast<unsigned char>(1u << (x % 8));
        }
    });
    return bits;
}

void ClearKeyedPixels(cairo_surface_t* surface, const CRect& area, COLORREF key) {
    cairo_surface_flush(surface);
    ForEachPixel(surface, area, [&](int, int, std::uint32_t& p) {
        if (MatchesColorKey(p, key)) {
            p = 0;
        }
    });
    cairo_surface_mark_dirty(surface);
}

std::vector<unsigned long> NetWmIconData(const std::vector<const Image*>& sizes) {
    std::vector<unsigned long> data;
    for (const Image* image : sizes) {
        if (!image || !image->IsValid()) {
            continue;
        }
        // The icon's own pixels, also for a picture of higher density.
        cairo_surface_t* s = image->Surface();
        cairo_surface_flush(s);
        const int width = cairo_image_surface_get_width(s);
        const int height = cairo_image_surface_get_height(s);
        data.push_back(static_cast<unsigned long>(width));
        data.push_back(static_cast<unsigned long>(height));
        ForEachPixel(s, CRect(0, 0, width, height), [&](int, int, std::uint32_t p) {
            const std::uint32_t a = p >> 24;
            // Fully transparent pixels are written as 0 directly, which also keeps Unpremultiply
            // from dividing by zero.
            if (a == 0) {
                data.push_back(0);
                return;
            }
            // Each colour channel is unpremultiplied and the original alpha is kept. For example,
            // 0x80404040 becomes 0x80808080.
            data.push_back((a << 24) | (Unpremultiply((p >> 16) & 0xFF, a) << 16) |
                           (Unpremultiply((p >> 8) & 0xFF, a) << 8) | Unpremultiply(p & 0xFF, a));
        });
    }
    return data;
}

} // namespace vellum
