#include "ui/framework/Image.h"

#include "ui/framework/AnimatedImage.h"

#include <system_error>

namespace vellum {

Image::Image(CairoSurface surface) {
    if (surface && cairo_surface_status(surface.get()) == CAIRO_STATUS_SUCCESS) {
        surface_ = std::move(surface);
        width_ = cairo_image_surface_get_width(surface_.get());
        height_ = cairo_image_surface_get_height(surface_.get());
    }
}

std::unique_ptr<Image> Image::Load(const std::filesystem::path& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        return nullptr;
    }
    if (AnimatedImage::IsGifFile(path)) {
        const auto gif = AnimatedImage::LoadGif(path);
        return gif ? gif->ShareFrame(0) : nullptr;
    }
    auto image = std::make_unique<Image>(CairoSurface(cairo_image_surface_create_from_png(path.c_str())));
    if (!image->IsValid()) {
        return nullptr;
    }
    return image;
}

std::unique_ptr<Image> Image::Create(int width, int height) {
    auto image =
        std::make_unique<Image>(CairoSurface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)));
    return image->IsValid() ? std::move(image) : nullptr;
}

} // namespace vellum
