#pragma once

// Reads a rectangle of the screen back (device pixels, root window coordinates) through a second
// connection to the X server and writes it as a PNG file: what a window really shows, compositing
// included. False when the display, the read or the file fails.

#include "ui/framework/Geometry.h"

#include <string>

namespace vellum {

bool SaveScreenRect(const CRect& deviceRect, const std::string& path);

} // namespace vellum
