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
    XImage* image =
        XGetImage(d, DefaultRootWindow(d), r.left, r.top, r.Width(), r.Height(), AllPlanes, ZPixmap);
    bool ok = false;
    if (image) {
        const CairoSurface owned = MakeImageSurface(CAIRO_FORMAT_RGB24, r.Width(), r.Height());
        cairo_surface_t* s = owned.get();
        auto* data = cairo_image_surface_get_data(s);
        const int stride = cairo_image_surface_get_stride(s);
        for (int y = 0; y < r.Height(); ++y) {
            for (int x = 0; x < r.Width(); ++x) {
                reinterpret_cast<std::uint32_t*>(data + y * stride)[x] =
                    static_cast<std::uint32_t>(XGetPixel(image, x, y));
            }
        }
        cairo_surface_mark_dirty(s);
        ok = cairo_surface_write_to_png(s, path.c_str()) == CAIRO_STATUS_SUCCESS;
        XDestroyImage(image);
    }
    XCloseDisplay(d);
    return ok;
}

} // namespace vellum
