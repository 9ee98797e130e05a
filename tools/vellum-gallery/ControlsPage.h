#pragma once

// The gallery page of the standard controls: buttons, check boxes, radio buttons, colour swatches,
// sliders, progress bars, scroll bars and text, each in its states.

#include "ui/framework/MDialog.h"

namespace kw::gallery {

void BuildControlsPage(vellum::MDialog& dialog, vellum::CRect client);

} // namespace kw::gallery
