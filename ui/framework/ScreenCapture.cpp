/*
 * Opens a connection of its own to the X server and clamps the requested rectangle to the default
 * screen. It reads those root-window pixels with XGetImage, copies them one by one into an RGB24
 * cairo surface and writes that as PNG. Once opened, the display is closed on every return path.
 */
#include "ui/framework/ScreenCapture.h"

#include "ui/framework/CairoPtr.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cairo.h>
#include <cstdint>

namespace vellum {

bool SaveScreenRect(const CRect& r, const std::string& path) {
    if (r.Width() <= 0 || r.Height() <= 0) {
        return false;
    }
    Display* d = XOpenDisplay(nullptr);
    if (!d) {
        return false;
    }
    XSync(d, False);
    // Only the part on the screen can be read: a window reaching past its edge is cut there rather
    // than failing the whole picture.
    const int screenWidth = DisplayWidth(d, DefaultScreen(d));
    const int screenHeight = DisplayHeight(d, DefaultScreen(d));
    // Example: a rectangle from (-10, 20) to (110, 80) on a screen 100 wide becomes left 0, right
    // 100, so a 100 by 60 area is read.
    const int left = r.left < 0 ? 0 : r.left;
    const int top = r.top < 0 ? 0 : r.top;
    const int right = r.right > screenWidth ? screenWidth : r.right;
    const int bottom = r.bottom > screenHeight ? screenHeight : r.bottom;
    // A rectangle lying wholly off the screen leaves nothing to read and fails here.
    if (right <= left || bottom <= top) {
        XCloseDisplay(d);
        return false;
    }
    XImage* image =
        XGetImage(d, DefaultRootWindow(d), left, top, right - left, bottom - top, AllPlanes, ZPixmap);
    bool ok = false;
    if (image) {
        const CairoSurface owned = MakeImageSurface(CAIRO_FORMAT_RGB24, right - left, bottom - top);
        cairo_surface_t* s = owned.get();
        auto* data = cairo_image_surface_get_data(s);
        const int stride = cairo_image_surface_get_stride(s);
        for (int y = 0; y < bottom - top; ++y) {
            for (int x = 0; x < right - left; ++x) {
                // The X pixel value is stored unchanged as the 32-bit RGB24 word. That format
                // ignores the top byte.
                reinterpret_cast<std::uint32_t*>(data + y * stride)[x] =
                    static_cast<std::uint32_t>(XGetPixel(image, x, y));
            }
        }
        // Cairo must be told the data was written directly before the PNG writer reads the
        // surface.
        cairo_surface_mark_dirty(s);
        // The result is true only when the image was read and the PNG write reports success.
        ok = cairo_surface_write_to_png(s, path.c_str()) == CAIRO_STATUS_SUCCESS;
        XDestroyImage(image);
    }
    XCloseDisplay(d);
    return ok;
}

} // namespace vellum
