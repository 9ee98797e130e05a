#pragma once

// The gallery's pages beside the framework page it opens with: each page has a name (chosen with
// --page NAME), a client size and a function that fills the dialog.

#include "ui/framework/MDialog.h"

#include <string_view>

namespace kw::gallery {

struct GalleryPage {
    const char* name;
    int width;
    int height;
    void (*build)(vellum::MDialog& dialog, vellum::CRect client);
};

// The page of that name; null when there is none.
const GalleryPage* FindGalleryPage(std::string_view name);
// The names, separated by spaces, for the usage text.
std::string GalleryPageNames();

} // namespace kw::gallery
