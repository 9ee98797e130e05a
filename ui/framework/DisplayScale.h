#pragma once

// High-density screens. The program works in logical pixels; the window layer multiplies by the
// display's scale factor (1 or 2) where it meets the host: window geometry, pointer positions and the
// pixels of presented frames. Frames are device-sized Cairo surfaces that carry the scale as their
// device scale, so everything drawn on them is drawn in logical units and comes out sharp.

#include "ui/framework/CairoPtr.h"
#include "ui/framework/WinTypes.h"

#include <filesystem>

namespace vellum {

constexpr int kMaxScale = 2;

// Any requested factor brought to 1 .. kMaxScale.
int ClampScale(int scale);
// The factor a desktop asks for: GDK_SCALE (an integer, clamped) when it is set and readable, else the
// Xft.dpi entry of the X resources (192 dpi and 144 dpi give 2, less gives 1), else 1. Either may be null.
int ScaleFromDesktop(const char* gdkScale, const char* xResources);
// The factor of the installed window system (1 when none is installed).
int CurrentScale();

CRect ToDevice(const CRect& logical, int scale);
// Device pixels back to logical ones: points round down, rectangles grow to cover every device pixel.
CPoint ToLogical(CPoint device, int scale);
CRect ToLogical(const CRect& device, int scale);

// A device-sized ARGB32 surface for a logical size, drawn on in logical units; null on failure.
CairoSurface MakeScaledSurface(CSize logical, int scale);
// The device scale a surface carries (1 for a plain one).
int SurfaceScale(cairo_surface_t* surface);
// A surface's size in logical units.
CSize LogicalSize(cairo_surface_t* surface);
// `surface` itself (a new reference) when it carries `scale`, else a copy resampled to it.
CairoSurface SurfaceAtScale(cairo_surface_t* surface, int scale);

// The twin of a picture drawn at twice the density: "dir/name.png" -> "dir/name@2x.png".
std::filesystem::path HighDensityTwin(const std::filesystem::path& path);
bool IsHighDensityTwin(const std::filesystem::path& path);

} // namespace vellum
