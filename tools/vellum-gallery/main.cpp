// vellum-gallery: the framework's controls, page by page, on a real X server.
//
//   vellum-gallery [--page NAME]        opens a page of the gallery on $DISPLAY (the first page without
//                                       --page; --page list prints the page names)
//   --exit-after-first-frame            prints the milliseconds from start to the first presented frame
//                                       and ends
//   --screenshot FILE                   writes what the screen shows of the window once the page is
//                                       ready as a PNG file and ends

#include "tools/vellum-gallery/GalleryPages.h"
#include "ui/framework/X11WindowSystem.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

// Pango's fontconfig font lists keep a small allocation until the process ends; the leak checker of
// sanitizer builds is told about it so that the gallery's exit code stays meaningful.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

int main(int argc, char** argv) {
    kw::gallery::GalleryRun run;
    run.start = std::chrono::steady_clock::now();
    const auto& pages = kw::gallery::GalleryPageTable();
    std::string page = pages.front().name;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--exit-after-first-frame") == 0) {
            run.exitAfterFirstFrame = true;
        } else if (std::strcmp(argv[i], "--screenshot") == 0 && i + 1 < argc) {
            run.screenshot = argv[++i];
        } else if (std::strcmp(argv[i], "--page") == 0 && i + 1 < argc) {
            page = argv[++i];
        } else {
            std::fprintf(stderr,
                         "usage: vellum-gallery [--page NAME] [--exit-after-first-frame | --screenshot "
                         "FILE]\n");
            return 2;
        }
    }
    const kw::gallery::GalleryPageEntry* chosen = nullptr;
    for (const auto& entry : pages) {
        if (page == entry.name) {
            chosen = &entry;
        }
    }
    if (!chosen) {
        std::fprintf(stderr, "vellum-gallery: pages:");
        for (const auto& entry : pages) {
            std::fprintf(stderr, " %s", entry.name);
        }
        std::fprintf(stderr, "\n");
        return page == "list" ? 0 : 2;
    }
    auto x11 = vellum::X11WindowSystem::Open(nullptr);
    if (!x11) {
        std::fprintf(stderr, "vellum-gallery: cannot open the X display\n");
        return 1;
    }
    vellum::WindowSystem::Install(std::move(x11));
    return chosen->run(run);
}
