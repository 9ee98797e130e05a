/*
 * Decodes a GIF with giflib into full-canvas frames. Decode reads the whole file, checks canvas
 * size and frame count against the limits, then draws each sub-image onto one 32-bit canvas. It
 * copies that canvas into a cairo surface as the frame and applies the frame's disposal before the
 * next one. LoadGif chooses between the file and its "@2x" twin and the scale the frames carry.
 * ShareFrame hands out further references to a frame's surface. Any failure drops the whole
 * result.
 */
#include "ui/framework/AnimatedImage.h"

#include "ui/framework/DisplayScale.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <system_error>

namespace vellum {

namespace {

struct GifCloser {
    void operator()(GifFileType* gif) const {
        int error = 0;
        // The close error lands in a local and is dropped; the handle goes either way.
        DGifCloseFile(gif, &error);
    }
};
using GifHandle = std::unique_ptr<GifFileType, GifCloser>;

std::uint32_t Premultiplied(const GifColorType& c) {
    // GIF palette colours are opaque, so full alpha with unscaled channels is already
    // premultiplied ARGB32.
    return 0xFF000000u | (std::uint32_t(c.Red) << 16) | (std::uint32_t(c.Green) << 8) | c.Blue;
}

unsigned EffectiveDelay(int centiseconds) {
    // GIF delays are in centiseconds: 0 or 1 become kDefaultDelayMs, others are multiplied by 10,
    // so 5 gives 50 ms.
    return centiseconds <= 1 ? AnimatedImage::kDefaultDelayMs : static_cast<unsigned>(centiseconds) * 10u;
}

// Draws one decoded sub-image onto the canvas (0xAARRGGBB pixels, premultiplied; opaque or clear).
void Blit(std::vector<std::uint32_t>& canvas, int width, int height, const SavedImage& image,
          const ColorMapObject* map, int transparent) {
    const GifImageDesc& d = image.ImageDesc;
    for (int y = 0; y < d.Height; ++y) {
        const int cy = d.Top + y;
        // Rows and columns of a sub-image outside the canvas are clipped pixel by pixel.
        if (cy < 0 || cy >= height) {
            continue;
        }
        for (int x = 0; x < d.Width; ++x) {
            const int cx = d.Left + x;
            if (cx < 0 || cx >= width) {
                continue;
            }
            const int index = image.RasterBits[static_cast<std::size_t>(y) * d.Width + x];
            // A transparent index leaves what earlier frames drew; an index past the palette is
            // skipped as well.
            if (index == transparent || index >= map->ColorCount) {
                continue;
            }
            canvas[static_cast<std::size_t>(cy) * width + cx] = Premultiplied(map->Colors[index]);
        }
    }
}

void ClearRect(std::vector<std::uint32_t>& canvas, int width, int height, const GifImageDesc& d) {
    // Only the part of the frame's box inside the canvas is cleared, to 0, fully transparent.
    for (int y = std::max(0, d.Top); y < std::min(height, d.Top + d.Height); ++y) {
        for (int x = std::max(0, d.Left); x < std::min(width, d.Left + d.Width); ++x) {
            canvas[static_cast<std::size_t>(y) * width + x] = 0;
        }
    }
}

// `scale` device pixels to a logical one: a double-density file's frames are half as large logically.
std::unique_ptr<Image> ToImage(const std::vector<std::uint32_t>& canvas, int width, int height, int scale) {
    CairoSurface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
        return nullptr;
    }
    cairo_surface_t* s = surface.get();
    // cairo needs a flush before its pixels are written directly and mark_dirty after; the stride
    // can exceed width × 4, so rows are copied one by one.
    cairo_surface_flush(s);
    unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < height; ++y) {
        std::memcpy(data + static_cast<std::size_t>(y) * stride,
                    canvas.data() + static_cast<std::size_t>(y) * width, static_cast<std::size_t>(width) * 4);
    }
    cairo_surface_mark_dirty(s);
    if (scale > 1) {
        // With scale 2, a 200-px-wide surface measures 100 logical units.
        cairo_surface_set_device_scale(s, scale, scale);
    }
    auto image = std::make_unique<Image>(std::move(surface));
    return image->IsValid() ? std::move(image) : nullptr;
}

} // namespace

bool AnimatedImage::IsGifFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    char head[4] = {};
    // A file shorter than four bytes fails the read and is not a GIF.
    return in.read(head, 4) && std::memcmp(head, "GIF8", 4) == 0;
}

std::unique_ptr<AnimatedImage> AnimatedImage::LoadGif(const std::filesystem::path& path) {
    // On a double-density screen the file's twin ("name@2x.gif") is taken when there is one.
    if (CurrentScale() >= kMaxScale && !IsHighDensityTwin(path)) {
        if (auto twin = Decode(HighDensityTwin(path), kMaxScale)) {
            return twin;
        }
    }
    return Decode(path, IsHighDensityTwin(path) ? kMaxScale : 1);
}

std::unique_ptr<AnimatedImage> AnimatedImage::Decode(const std::filesystem::path& path, int scale) {
    std::error_code ec;
    // The error_code overload does not throw; a missing path gives false.
    if (!std::filesystem::is_regular_file(path, ec) || !IsGifFile(path)) {
        return nullptr;
    }
    int error = 0;
    GifHandle gif(DGifOpenFileName(path.c_str(), &error));
    if (!gif) {
        return nullptr;
    }
    // A damaged file is refused as a whole: what giflib could not read is not shown half.
    if (DGifSlurp(gif.get()) != GIF_OK || gif->ImageCount < 1 || gif->ImageCount > kMaxFrames) {
        return nullptr;
    }
    const int width = gif->SWidth;
    const int height = gif->SHeight;
    if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) {
        return nullptr;
    }
    auto result = std::unique_ptr<AnimatedImage>(new AnimatedImage);
    // Logical size is the pixel size divided down: 101 pixels at scale 2 give 50.
    result->width_ = width / scale;
    result->height_ = height / scale;
    std::vector<std::uint32_t> canvas(static_cast<std::size_t>(width) * height, 0);
    for (int i = 0; i < gif->ImageCount; ++i) {
        const SavedImage& image = gif->SavedImages[i];
        // The frame's own palette wins over the global one; with neither, the file is refused.
        const ColorMapObject* map = image.ImageDesc.ColorMap ? image.ImageDesc.ColorMap : gif->SColorMap;
        if (!map || !image.RasterBits) {
            return nullptr;
        }
        GraphicsControlBlock gcb{};
        // These defaults stand when the frame carries no graphics control block.
        gcb.DisposalMode = DISPOSAL_UNSPECIFIED;
        gcb.TransparentColor = NO_TRANSPARENT_COLOR;
        DGifSavedExtensionToGCB(gif.get(), i, &gcb);
        // Restoring to the previous picture needs the canvas as it was before this frame.
        std::vector<std::uint32_t> before;
        if (gcb.DisposalMode == DISPOSE_PREVIOUS) {
            // The canvas is copied only for frames that restore it afterwards.
            before = canvas;
        }
        Blit(canvas, width, height, image, map, gcb.TransparentColor);
        // The frame is taken before its disposal, so it shows the canvas as it looks while the
        // frame is up.
        auto frame = ToImage(canvas, width, height, scale);
        if (!frame) {
            return nullptr;
        }
        result->frames_.push_back({std::move(frame), EffectiveDelay(gcb.DelayTime)});
        if (gcb.DisposalMode == DISPOSE_BACKGROUND) {
            // The background of an animation is transparent, as browsers show it.
            ClearRect(canvas, width, height, image.ImageDesc);
        } else if (gcb.DisposalMode == DISPOSE_PREVIOUS) {
            // Swapping puts back the canvas from before this frame for the next one to draw on.
            canvas.swap(before);
        }
    }
    return result;
}

const Image* AnimatedImage::FrameImage(int index) const {
    // Indexes outside 0 .. FrameCount() - 1 give null, and DelayMs gives 0 for them.
    return index >= 0 && index < FrameCount() ? frames_[static_cast<std::size_t>(index)].image.get()
                                              : nullptr;
}

unsigned AnimatedImage::DelayMs(int index) const {
    return index >= 0 && index < FrameCount() ? frames_[static_cast<std::size_t>(index)].delayMs : 0;
}

std::vector<unsigned> AnimatedImage::Delays() const {
    std::vector<unsigned> delays;
    delays.reserve(frames_.size());
    for (const Frame& f : frames_) {
        delays.push_back(f.delayMs);
    }
    return delays;
}

std::unique_ptr<Image> AnimatedImage::ShareFrame(int index) const {
    const Image* frame = FrameImage(index);
    if (!frame) {
        return nullptr;
    }
    // The new Image holds its own reference to the frame's surface, so the shared pixels stay
    // until both images are released.
    return std::make_unique<Image>(CairoSurface(cairo_surface_reference(frame->Surface())));
}

} // namespace vellum
