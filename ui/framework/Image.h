#pragma once

// A decoded picture: a premultiplied ARGB32 Cairo surface with its size in logical pixels. A picture
// drawn at twice the density ("name@2x.png") carries device scale 2: its logical size is half its pixel
// size, and it is drawn by the same slice maths as its 1x twin.

#include "ui/framework/CairoPtr.h"

#include <cairo.h>
#include <filesystem>
#include <memory>

namespace vellum {

class Image {
public:
    // Null or failed surfaces make an invalid image.
    explicit Image(CairoSurface surface);
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    // PNG files, and the first frame of GIF files; null when the file is missing or neither. On a
    // high-density display a PNG's @2x twin is taken instead when it exists.
    static std::unique_ptr<Image> Load(const std::filesystem::path& path);
    // The same for a display of `scale`.
    static std::unique_ptr<Image> LoadAtScale(const std::filesystem::path& path, int scale);
    static std::unique_ptr<Image> Create(int width, int height);

    bool IsValid() const { return surface_ != nullptr; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    // Device pixels per logical pixel of the surface (2 for an @2x picture).
    int Scale() const { return scale_; }
    cairo_surface_t* Surface() const { return surface_.get(); }

private:
    CairoSurface surface_;
    int width_ = 0;
    int height_ = 0;
    int scale_ = 1;
};

} // namespace vellum
