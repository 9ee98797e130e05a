/*
 * Runs one gallery page. RunPage sets the page's ready callback for a timing run or a screenshot,
 * then creates, centres and shows the dialog modally until it closes.
 */
#include "tools/vellum-gallery/GalleryShot.h"

#include "ui/framework/DisplayScale.h"
#include "ui/framework/ScreenCapture.h"
#include "ui/framework/WindowApi.h"

#include <cstdio>

namespace kw::gallery {

bool SaveScreen(const vellum::CRect& r, const std::string& path) {
    return vellum::SaveScreenRect(r, path);
}

int RunPage(vellum::MDialog& dialog, std::function<void()>& ready, const GalleryRun& run,
            const wchar_t* title, vellum::CSize size) {
    // Timing wins over a screenshot; with neither asked for, ready is left as it was.
    if (run.exitAfterFirstFrame) {
        // The lambda keeps a reference to dialog, which lives until ShowModal below returns.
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
        // Returns 1 only when the window cannot be created, and 0 once the modal loop ends, even
        // after a failed screenshot.
        return 1;
    }
    dialog.CenterWindow();
    dialog.ShowModal();
    return 0;
}

} // namespace kw::gallery
