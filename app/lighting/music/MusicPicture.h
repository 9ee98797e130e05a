#pragma once

// The music picture: 64 rows × 256 columns of colours (red in bits 0 to 7, green 8 to 15, blue 16
// to 23), row-major. Row 63 is the bottom of a band, row 1 its top, row 0 the bass strip.
//
// A layer fills the whole picture with one of 21 patterns at a brightness in percent: 0 black,
// 1 to 8 one colour, 9 to 14 gradients, 15 and 16 rainbows along the columns, 17 and 18 hue around
// a point, 19 and 20 one moving colour; types 15 to 20 move with the hue angle. Other types are
// black. The picture of a frame shows the foreground layer where a band is loud (and in the bass
// strip as far as the bass reaches from the centre), the background layer elsewhere.

#include "app/device/protocol/KeyGridSampling.h"

#include <array>
#include <cstdint>
#include <span>

namespace kw {

class MusicPicture {
public:
    static constexpr int kRows = kPictureRows;
    static constexpr int kColumns = kPictureColumns;
    static constexpr int kCells = kRows * kColumns;
    static constexpr int kLastType = 20;
    // The smoothed band whose level drives the bass strip.
    static constexpr int kBassBand = 5;
    using Picture = std::array<uint32_t, kCells>;

    static uint32_t Cell(const Picture& picture, int row, int column) {
        return picture[row * kColumns + column];
    }

    // Layer `type` at `brightness` percent (0 to 100) for the hue angle `hue` (degrees).
    static void DrawLayer(Picture& picture, int type, int brightness, float hue);
    // The frame's picture from the two layers and the 256 smoothed band levels.
    static void Compose(Picture& picture, const Picture& foreground, const Picture& background,
                        std::span<const float, kColumns> levels);

    // The brightness level 0 to 255 of `brightness` percent (0 to 100, truncated).
    static int Level(int brightness);
    // Each byte of `colour` times `level` / 256.
    static uint32_t Scale(uint32_t colour, int level);
    // Integer HSV: hue in degrees (any whole number), saturation and value 0 to 255.
    static uint32_t Hsv(int hue, int saturation, int value);
    // The sine rainbow's colour at `column` for the hue angle (types 15 and 20).
    static uint32_t SineRainbow(int column, float hue, int level);
};

} // namespace kw
