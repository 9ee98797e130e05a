#pragma once

// The gallery's "tabs" page: the program's vertical navigation strip with a page per tab, and a
// horizontal strip of icons with its own pages, labelled in the user's language (LANG).

#include "tools/vellum-gallery/GalleryPages.h"

namespace kw::gallery {

int RunTabsPage(const GalleryRun& run);

} // namespace kw::gallery
