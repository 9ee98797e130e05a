#pragma once

// The gallery's pages: one row per page, chosen on the command line with --page NAME. A page runs its
// window until it closes; with a screenshot file it saves what the screen shows once the page is ready
// and ends.

#include <chrono>
#include <string>
#include <vector>

namespace kw::gallery {

struct GalleryRun {
    bool exitAfterFirstFrame = false;
    std::string screenshot;
    std::chrono::steady_clock::time_point start;
};

using PageRunner = int (*)(const GalleryRun& run);

struct GalleryPageEntry {
    const char* name;
    PageRunner run;
};

// The first row is the page shown without --page.
const std::vector<GalleryPageEntry>& GalleryPageTable();

} // namespace kw::gallery
