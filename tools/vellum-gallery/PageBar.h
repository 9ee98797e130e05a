#pragma once

// The bar across the top of a gallery page, in the palette's surface colour, with the page's close
// button at its right end.

#include "tools/vellum-gallery/GalleryButton.h"
#include "ui/framework/MDialog.h"

namespace kw::gallery {

// Adds the bar and the close button `closeId`; returns the button (null when it was refused).
GalleryButton* AddPageBar(vellum::MDialog& page, vellum::CRect client, unsigned closeId);

} // namespace kw::gallery
