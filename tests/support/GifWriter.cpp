/*
 * Encodes GIF files through giflib for the tests. WriteGif pads the palette, writes the screen
 * descriptor with that global colour map, then writes each frame as a graphics control extension
 * followed by an image descriptor and the frame's pixel indices. Any giflib call that fails stops
 * the later frames and makes the result false. SolidFrame and WriteSpinnerGif build frame lists
 * for WriteGif.
 */
#include "tests/support/GifWriter.h"

#include <gif_lib.h>

#include <cmath>
#include <memory>

namespace kw::test {

namespace {

// The unique_ptr deleter closes the encoder on any early exit and ignores the error that close
// reports.
struct EncoderCloser {
    void operator()(GifFileType* gif) const {
        int error = 0;
        EGifCloseFile(gif, &error);
    }
};

} // namespace

bool WriteGif(const std::filesystem::path& path, int width, int height, const std::vector<GifColor>& palette,
              const std::vector<GifFrameData>& frames) {
    // Starting at 2, the size doubles until it covers the palette, because giflib needs a colour
    // map whose size is a power of two. So 3 colours give 4 entries, 0 or 1 colour give 2, and the
    // extra entries are black.
    int size = 2;
    while (size < static_cast<int>(palette.size())) {
        size *= 2;
    }
    std::vector<GifColorType> colors(static_cast<std::size_t>(size), GifColorType{0, 0, 0});
    for (std::size_t i = 0; i < palette.size(); ++i) {
        colors[i] = GifColorType{palette[i][0], palette[i][1], palette[i][2]};
    }
    ColorMapObject* map = GifMakeMapObject(size, colors.data());
    if (!map) {
        return false;
    }
    int error = 0;
    std::unique_ptr<GifFileType, EncoderCloser> gif(EGifOpenFileName(path.c_str(), false, &error));
    bool ok = gif != nullptr;
    if (ok) {
        // Passing true selects GIF89, the version that carries graphics control extensions.
        EGifSetGifVersion(gif.get(), true);
        // The 8 is the colour resolution and the 0 is the background colour index.
        ok = EGifPutScreenDesc(gif.get(), width, height, 8, 0, map) == GIF_OK;
    }
    for (const GifFrameData& f : frames) {
        if (!ok) {
            break;
        }
        GraphicsControlBlock gcb{};
        gcb.DisposalMode = f.disposal;
        gcb.UserInputFlag = false;
        gcb.DelayTime = f.delayCs;
        gcb.TransparentColor = f.transparent;
        GifByteType ext[4];
        EGifGCBToExtension(&gcb, ext);
        // EGifPutLine takes a non-const buffer, so the frame's indices are copied. The whole frame
        // goes in one call as width * height pixels.
        std::vector<GifPixelType> pixels(f.pixels.begin(), f.pixels.end());
        ok = EGifPutExtension(gif.get(), GRAPHICS_EXT_FUNC_CODE, 4, ext) == GIF_OK &&
             EGifPutImageDesc(gif.get(), f.left, f.top, f.width, f.height, false, nullptr) == GIF_OK &&
             EGifPutLine(gif.get(), pixels.data(), f.width * f.height) == GIF_OK;
    }
    GifFreeMapObject(map);
    // The pointer is released before the explicit close, so the deleter never closes the file a
    // second time. A close that fails also makes the result false.
    if (gif) {
        ok = EGifCloseFile(gif.release(), &error) == GIF_OK && ok;
    }
    return ok;
}

GifFrameData SolidFrame(int width, int height, std::uint8_t index, int delayCs) {
    GifFrameData f;
    f.width = width;
    f.height = height;
    f.pixels.assign(static_cast<std::size_t>(width) * height, index);
    f.delayCs = delayCs;
    return f;
}

bool WriteSpinnerGif(const std::filesystem::path& path, int side, int frames, int delayCs) {
    std::vector<GifFrameData> pictures;
    // r is the distance of the dot's centre from the canvas centre, and the dot's radius is side *
    // 0.1. For side 40, a dot of radius 4 circles 14 pixels out from the centre.
    const double r = side * 0.35;
    for (int i = 0; i < frames; ++i) {
        GifFrameData f = SolidFrame(side, side, 0, delayCs);
        f.transparent = 0;
        f.disposal = 2; // each frame replaces the last one
        // Frame i of n sits at i/n of a full turn; with 8 frames, each frame moves the dot 45
        // degrees.
        const double angle = 2 * M_PI * i / frames;
        const double cx = side / 2.0 + r * std::cos(angle);
        const double cy = side / 2.0 + r * std::sin(angle);
        for (int y = 0; y < side; ++y) {
            for (int x = 0; x < side; ++x) {
                // Each pixel is tested at its centre, x + 0.5 and y + 0.5, so the dot stays
                // symmetric.
                if (std::hypot(x + 0.5 - cx, y + 0.5 - cy) < side * 0.1) {
                    f.pixels[static_cast<std::size_t>(y) * side + x] = 1;
                }
            }
        }
        pictures.push_back(std::move(f));
    }
    // Palette index 0 is black and is marked transparent in every frame. Index 1 is the dot's
    // colour.
    return WriteGif(path, side, side, {{0, 0, 0}, {0x10, 0xA8, 0xFD}}, pictures);
}

} // namespace kw::test
