#pragma once

// The gallery's "editors" page: text boxes with a tip, with text, for a password, for numbers with a
// limit, read-only, disabled, multi-line and with a button part, labelled in the user's language
// (LANG). Once the page is up the first box with text opens with part of its text selected.

#include "tools/vellum-gallery/GalleryPages.h"

namespace kw::gallery {

int RunEditorsPage(const GalleryRun& run);

} // namespace kw::gallery
