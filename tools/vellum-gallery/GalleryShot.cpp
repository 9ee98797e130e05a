#include "tools/vellum-gallery/GalleryShot.h"

#include "ui/framework/CairoPtr.h"
#include "ui/framework/DisplayScale.h"
#include "ui/framework/WindowApi.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cairo.h>
#include <cstdio>

namespace kw::gallery {

bool SaveScreen(const vellum::CRect& r, const std::string& path) {
    Display* d = XOpenDisplay(nullptr);
    if (!d) {
        return false;
    }
    XSync(d, False);
    XImage* image =
        XGetImage(d, DefaultRootWindow(d), r.left, r.top, r.Width(), r.Height(), AllPlanes, ZPixmap);
    bool ok = false;
    if (image) {
        const vellum::CairoSurface owned =
            vellum::MakeImageSurface(CAIRO_FORMAT_RGB24, r.Width(), r.Height());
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

int RunPage(vellum::MDialog& dialog, std::function<void()>& ready, const GalleryRun& run,
            const wchar_t* title, vellum::CSize size) {
    if (run.exitAfterFirstFrame) {
        ready = [&dialog, start = run.start] {
            const double ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            std::printf("first frame after %.1f ms\n", ms);
            std::fflush(stdout);
            dialog.DoClose();
        };
    } else if (!run.screenshot.empty()) {
        ready = [&dialog, path = run.screenshot] {
            // The window's logical rectangle covers this many device pixels on the screen.
            if (!SaveScreen(vellum::ToDevice(dialog.GetWindowRect(), vellum::CurrentScale()), path)) {
                std::fprintf(stderr, "vellum-gallery: cannot save %s\n", path.c_str());
            }
            dialog.DoClose();
        };
    }
    if (!dialog.Create(0, title, vellum::WS_POPUP | vellum::WS_MINIMIZEBOX, 0,
                       vellum::CRect(0, 0, size.cx, size.cy))) {
        std::fprintf(stderr, "vellum-gallery: cannot create the window\n");
        return 1;
    }
    dialog.CenterWindow();
    dialog.ShowModal();
    return 0;
}

} // namespace kw::gallery
