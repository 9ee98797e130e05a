/*
 * Loads PNG files, or the first frame of a GIF, into Image objects whose size is in logical
 * pixels. LoadAtScale tries a PNG's high-density twin first when the display scale reaches
 * kMaxScale. LoadFile gives that twin its device scale before the Image is built, so the
 * constructor reads the right scale.
 */
#include "ui/framework/Image.h"

#include "ui/framework/AnimatedImage.h"
#include "ui/framework/DisplayScale.h"

#include <system_error>

namespace vellum {

// A null or failed surface leaves surface_ null, so IsValid reports false. The logical size is the
// pixel size divided by the scale: a 200x80 surface at scale 2 gives 100x40.
Image::Image(CairoSurface surface) {
    if (surface && cairo_surface_status(surface.get()) == CAIRO_STATUS_SUCCESS) {
        surface_ = std::move(surface);
        scale_ = SurfaceScale(surface_.get());
        width_ = cairo_image_surface_get_width(surface_.get()) / scale_;
        height_ = cairo_image_surface_get_height(surface_.get()) / scale_;
    }
}

namespace {

std::unique_ptr<Image> LoadFile(const std::filesystem::path& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        return nullptr;
    }
    if (AnimatedImage::IsGifFile(path)) {
        const auto gif = AnimatedImage::LoadGif(path);
        return gif ? gif->ShareFrame(0) : nullptr;
    }
    CairoSurface surface(cairo_image_surface_create_from_png(path.c_str()));
    // The device scale must be set before the Image is constructed, because the constructor
    // derives the logical size from it.
    if (cairo_surface_status(surface.get()) == CAIRO_STATUS_SUCCESS && IsHighDensityTwin(path)) {
        cairo_surface_set_device_scale(surface.get(), kMaxScale, kMaxScale);
    }
    auto image = std::make_unique<Image>(std::move(surface));
    if (!image->IsValid()) {
        return nullptr;
    }
    return image;
}

} // namespace

std::unique_ptr<Image> Image::Load(const std::filesystem::path& path) {
    return LoadAtScale(path, CurrentScale());
}

std::unique_ptr<Image> Image::LoadAtScale(const std::filesystem::path& path, int scale) {
    // The twin is skipped for GIFs and for paths that already name a twin. A missing or unloadable
    // twin falls back to the path itself.
    if (scale >= kMaxScale && !AnimatedImage::IsGifFile(path) && !IsHighDensityTwin(path)) {
        if (auto twin = LoadFile(HighDensityTwin(path))) {
            return twin;
        }
    }
    return LoadFile(path);
}

std::unique_ptr<Image> Image::Create(int width, int height) {
    auto image =
        std::make_unique<Image>(CairoSurface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)));
    // A surface Cairo could not create yields null rather than an invalid Image.
    return image->IsValid() ? std::move(image) : nullptr;
}

} // namespace vellum
