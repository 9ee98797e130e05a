#pragma once

// Runs a gallery page's dialog: shows it centred and modal; when the page reports that it is ready
// (after its first frame) it prints the start-up time or saves a screenshot and closes, as asked.

#include "tools/vellum-gallery/GalleryPages.h"
#include "ui/framework/MDialog.h"

#include <functional>
#include <string>

namespace kw::gallery {

// Reads the screen's `rect` back through a second connection and writes it as a PNG file.
bool SaveScreen(const vellum::CRect& rect, const std::string& path);

// `dialog` calls `ready` once its page is ready to be seen.
int RunPage(vellum::MDialog& dialog, std::function<void()>& ready, const GalleryRun& run,
            const wchar_t* title, vellum::CSize size);

} // namespace kw::gallery
