#pragma once

// Writes small GIF files with giflib's encoder, so tests have animations of known frames, delays,
// transparency and disposal without shipping any.

#include <array>
#include <cstdint>
#include <filesystem>
#include <vector>

namespace kw::test {

struct GifFrameData {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels; // width * height palette indices, row by row
    int delayCs = 10;                 // in hundredths of a second, as the file stores it
    int transparent = -1;             // palette index shown as transparent, -1 for none
    int disposal = 0;                 // 0 unspecified, 1 keep, 2 clear to background, 3 restore previous
};

using GifColor = std::array<std::uint8_t, 3>;

// False when giflib refuses; the palette is padded to a power of two.
bool WriteGif(const std::filesystem::path& path, int width, int height, const std::vector<GifColor>& palette,
              const std::vector<GifFrameData>& frames);

// A frame covering the whole canvas in one palette colour.
GifFrameData SolidFrame(int width, int height, std::uint8_t index, int delayCs);

// A turning-dot animation like the wait dialog's, `frames` frames of `side` pixels with `delayCs` each.
bool WriteSpinnerGif(const std::filesystem::path& path, int side, int frames, int delayCs);

} // namespace kw::test
