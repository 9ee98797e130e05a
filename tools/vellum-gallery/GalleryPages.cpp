#include "tools/vellum-gallery/GalleryPages.h"

#include "tools/vellum-gallery/ControlsPage.h"

#include <string>

namespace kw::gallery {

namespace {

// One row per page.
const GalleryPage kPages[] = {
    {"controls", 760, 600, BuildControlsPage},
};

} // namespace

const GalleryPage* FindGalleryPage(std::string_view name) {
    for (const GalleryPage& page : kPages) {
        if (name == page.name) {
            return &page;
        }
    }
    return nullptr;
}

std::string GalleryPageNames() {
    std::string names;
    for (const GalleryPage& page : kPages) {
        names += names.empty() ? "" : " ";
        names += page.name;
    }
    return names;
}

} // namespace kw::gallery
