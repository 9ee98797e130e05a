/*
 * Loads the tray icon's pictures from PNG files through cairo and turns each into the straight
 * ARGB a TrayPixmap holds. LoadTrayPixmaps tries one file per size in a fixed list and passes each
 * readable 32-bit surface to FromSurface, which un-premultiplies it pixel by pixel.
 */
#include "app/shell/tray/TrayPixmaps.h"

#include <cairo.h>

namespace kw {

namespace {

// Cairo keeps premultiplied native-endian ARGB; the notification area wants it straight.
TrayPixmap FromSurface(cairo_surface_t* surface) {
    TrayPixmap pixmap;
    cairo_surface_flush(surface);
    pixmap.width = cairo_image_surface_get_width(surface);
    pixmap.height = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    // RGB24 leaves the top byte unused, so such a picture is taken as fully opaque.
    const bool alpha = cairo_image_surface_get_format(surface) == CAIRO_FORMAT_ARGB32;
    pixmap.argb.reserve(static_cast<size_t>(pixmap.width) * pixmap.height);
    for (int y = 0; y < pixmap.height; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<size_t>(y) * stride);
        for (int x = 0; x < pixmap.width; ++x) {
            std::uint32_t p = row[x];
            const std::uint32_t a = alpha ? p >> 24 : 0xFF;
            // A fully transparent pixel carries no colour and would divide by zero, so it becomes
            // 0.
            if (a == 0) {
                pixmap.argb.push_back(0);
                continue;
            }
            auto straight = [a](std::uint32_t c) {
                // Rounds c*255/a to the nearest value and caps it at 255: c=64, a=128 gives
                // (16320+64)/128 = 128.
                return std::min<std::uint32_t>(255, (c * 255 + a / 2) / a);
            };
            const std::uint32_t r = straight((p >> 16) & 0xFF);
            const std::uint32_t g = straight((p >> 8) & 0xFF);
            const std::uint32_t b = straight(p & 0xFF);
            pixmap.argb.push_back(a << 24 | r << 16 | g << 8 | b);
        }
    }
    return pixmap;
}

} // namespace

std::vector<TrayPixmap> LoadTrayPixmaps(const std::filesystem::path& folder, const std::string& stem) {
    std::vector<TrayPixmap> pictures;
    for (int size : {16, 22, 24, 32, 48, 64}) {
        const std::filesystem::path file = folder / (stem + "_" + std::to_string(size) + ".png");
        // On failure cairo still returns a surface, in an error state, so the status check decides
        // and the destroy below runs either way.
        cairo_surface_t* surface = cairo_image_surface_create_from_png(file.c_str());
        if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
            const cairo_format_t format = cairo_image_surface_get_format(surface);
            // Only the 32-bit formats are kept, since FromSurface reads every pixel as one
            // uint32_t.
            if (format == CAIRO_FORMAT_ARGB32 || format == CAIRO_FORMAT_RGB24) {
                pictures.push_back(FromSurface(surface));
            }
        }
        cairo_surface_destroy(surface);
    }
    return pictures;
}

} // namespace kw
