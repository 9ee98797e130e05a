/*
 * Draws the 21 layer patterns into a 64 × 256 picture and composes a frame's picture from a
 * foreground and a background layer. Colours are packed with red in the low byte, so the hex
 * constants read blue, green, red. Every pattern is scaled by a level from Level through Scale,
 * Hsv or SineRainbow, so brightness 0 gives black in every layer. Compose chooses cell by cell
 * from the band levels, then redraws row 0 from the bass band alone.
 */
#include "app/lighting/music/MusicPicture.h"

#include <algorithm>
#include <cmath>

namespace kw {

namespace {

constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kRed = 0x0000FF;
constexpr uint32_t kOrange = 0x0040FF;
constexpr uint32_t kYellow = 0x00FFFF;
constexpr uint32_t kGreen = 0x00FF00;
constexpr uint32_t kCyan = 0xFFFF00;
constexpr uint32_t kBlue = 0xFF0000;
constexpr uint32_t kViolet = 0xFF0040;
constexpr uint32_t kMagenta = 0xFF00FF;

constexpr uint32_t kPlainColours[] = {0, kWhite, kRed, kOrange, kYellow, kGreen, kCyan, kBlue, kViolet};

struct Gradient {
    uint32_t colours[6];
    int count;
};
// Types 9 to 14: the first colour at a band's bottom, the last at its top.
constexpr Gradient kGradients[] = {
    {{kGreen, kYellow, kRed}, 3},
    {{kGreen, kWhite, kRed}, 3},
    {{kBlue, kCyan, kWhite}, 3},
    {{kRed, kWhite, kBlue}, 3},
    {{kRed, kYellow, kGreen, kCyan, kBlue, kMagenta}, 6},
    {{kMagenta, kBlue, kCyan, kGreen, kYellow, kRed}, 6},
};

uint32_t Rgb(int red, int green, int blue) {
    return static_cast<uint32_t>(red) | static_cast<uint32_t>(green) << 8 | static_cast<uint32_t>(blue) << 16;
}

// The direction of every cell seen from (128, row), in whole degrees 0 to 359 (types 17 and 18).
struct Angles {
    explicit Angles(int centreRow) {
        for (int y = 0; y < MusicPicture::kRows; ++y) {
            for (int x = 0; x < MusicPicture::kColumns; ++x) {
                // atan2 gives −180 to 180 degrees and adding 180 maps that to 0 to 360; % 360
                // folds a result of 360 back to 0, so every entry indexes the 360-entry wheel.
                const double degrees = std::atan2(y - centreRow, x - 128) * 180.0 / 3.14159 + 180.0;
                degree[y * MusicPicture::kColumns + x] =
                    static_cast<int16_t>(static_cast<int>(degrees) % 360);
            }
        }
    }
    std::array<int16_t, MusicPicture::kCells> degree{};
};

const Angles& AnglesAround(int centreRow) {
    static const Angles middle(32);
    static const Angles bottom(64);
    return centreRow == 32 ? middle : bottom;
}

void FillRows(MusicPicture::Picture& picture, const std::array<uint32_t, MusicPicture::kColumns>& row) {
    for (int y = 0; y < MusicPicture::kRows; ++y) {
        std::copy(row.begin(), row.end(), picture.begin() + y * MusicPicture::kColumns);
    }
}

} // namespace

int MusicPicture::Level(int brightness) {
    // For example, 50 % gives 50 × 255 / 100 = 127; values outside 0 to 100 are clamped first.
    return std::clamp(brightness, 0, 100) * 255 / 100;
}

uint32_t MusicPicture::Scale(uint32_t colour, int level) {
    const auto part = [&](int shift) { return static_cast<int>((colour >> shift) & 0xFF) * level / 256; };
    return Rgb(part(0), part(8), part(16));
}

uint32_t MusicPicture::Hsv(int hue, int saturation, int value) {
    if (saturation == 0) {
        return Rgb(value, value, value);
    }
    // Brings any whole hue into 0 to 359, negatives included: −30 becomes 330.
    const int h = ((hue % 360) + 360) % 360;
    const int sector = h / 60;
    const int p = (256 - saturation) * value / 256;
    // 15360 is 60 × 256, a sector's width times the saturation scale. For hue 30 with saturation
    // and value 255: sector 0, p = 0, t = (−30 × 255 + 15360) × 255 / 15360 = 127, giving red 255,
    // green 127, blue 0.
    const int q = (((sector * 60 - h) * saturation + 15360) * value) / 15360;
    const int t = (((h - sector * 60 - 60) * saturation + 15360) * value) / 15360;
    switch (sector) {
    case 0:
        return Rgb(value, t, p);
    case 1:
        return Rgb(q, value, p);
    case 2:
        return Rgb(p, value, t);
    case 3:
        return Rgb(p, q, value);
    case 4:
        return Rgb(t, p, value);
    default:
        return Rgb(value, p, q);
    }
}

uint32_t MusicPicture::SineRainbow(int column, float hue, int level) {
    // 1.4117647 is 360 / 255, so the columns step through about one full turn. The hue angle
    // shifts the whole rainbow, and % can leave a negative result, which sin takes as it is.
    const int degrees = static_cast<int>(column * 1.4117647 - hue) % 360;
    const double angle = degrees / 360.0 * 2.0 * 3.14;
    const auto part = [&](double shift) {
        return level * static_cast<int>((std::sin(angle + shift) + 1.0) * 127.0) / 256;
    };
    return Rgb(part(0.0), part(-2.0933335), part(2.0933335));
}

void MusicPicture::DrawLayer(Picture& picture, int type, int brightness, float hue) {
    const int level = Level(brightness);
    // The visualizer keeps the angle within 0 to 360; anything else is brought near that range
    // before it is turned into whole degrees.
    if (!std::isfinite(hue)) {
        hue = 0.0f;
    } else if (std::fabs(hue) > 36000.0f) {
        hue = std::fmod(hue, 360.0f);
    }
    std::array<uint32_t, kColumns> row{};
    if (type >= 0 && type <= 8) {
        picture.fill(Scale(kPlainColours[type], level));
    } else if (type >= 9 && type <= 14) {
        const Gradient& gradient = kGradients[type - 9];
        const int n = gradient.count;
        auto colour = [&](int index) { return Scale(gradient.colours[std::clamp(index, 0, n - 1)], level); };
        // Row 0, the bass strip: the first colour at the centre, the last at both ends.
        for (int x = 0; x < kColumns; ++x) {
            // With n = 3: x = 0 gives 3, cut to 2 (the last colour at the left end); x = 127 and x
            // = 128 give 0; x = 255 gives 127 × 3 / 128 = 2.
            const int index =
                x < 128 ? std::min(static_cast<int>(n - n * x / 128.0), n - 1) : (x - 128) * n / 128;
            picture[x] = colour(index);
        }
        for (int y = 1; y < kRows; ++y) {
            // With n = 3: row 1 gives index 2 (the last colour at the top), row 42 gives 1 and row
            // 63 gives 0. The clamp in colour keeps rounding inside the table.
            const uint32_t cell = colour(static_cast<int>(n - (n / 63.0) * y));
            std::fill_n(picture.begin() + y * kColumns, kColumns, cell);
        }
    } else if (type == 15) {
        for (int x = 0; x < kColumns; ++x) {
            row[x] = SineRainbow(x, hue, level);
        }
        FillRows(picture, row);
    } else if (type == 16) {
        for (int x = 0; x < kColumns; ++x) {
            row[x] = Hsv(static_cast<int>(256 - x + hue) % 360, 255, level);
        }
        FillRows(picture, row);
    } else if (type == 17 || type == 18) {
        // Every cell's hue is its direction plus the whole part of the hue angle.
        std::array<uint32_t, 360> wheel{};
        // The 360 hues are computed once per draw rather than once per cell. Hsv normalises d +
        // turn into 0 to 359, and floor makes negative angles step the same way as positive ones.
        const int turn = static_cast<int>(std::floor(hue));
        for (int d = 0; d < 360; ++d) {
            wheel[d] = Hsv(d + turn, 255, level);
        }
        const Angles& angles = AnglesAround(type == 17 ? 32 : 64);
        for (int cell = 0; cell < kCells; ++cell) {
            picture[cell] = wheel[angles.degree[cell]];
        }
    } else if (type == 19) {
        picture.fill(Hsv(static_cast<int>(hue), 255, level));
    } else if (type == 20) {
        picture.fill(SineRainbow(1, hue, level));
    } else {
        picture.fill(0);
    }
}

void MusicPicture::Compose(Picture& picture, const Picture& foreground, const Picture& background,
                           std::span<const float, kColumns> levels) {
    for (int y = 0; y < kRows; ++y) {
        // A band lights row y when its level exceeds (64 − y) / 64: row 63 needs just over 1/64,
        // row 1 over 63/64. Row 0 is replaced by the loop below.
        const float threshold = static_cast<float>(64 - y) / 64.0f;
        const int start = y * kColumns;
        for (int x = 0; x < kColumns; ++x) {
            picture[start + x] = levels[x] > threshold ? foreground[start + x] : background[start + x];
        }
    }
    const float bass = levels[kBassBand] - 0.05f;
    for (int x = 0; x < kColumns; ++x) {
        // Reach is 0 at columns 127 and 128 and grows to 127/128 at both ends. For a bass level of
        // 0.55, bass is 0.5, and columns 64 to 191 take the foreground.
        const float reach =
            x <= 127 ? static_cast<float>(127 - x) / 128.0f : static_cast<float>(x - 128) / 128.0f;
        picture[x] = bass > reach ? foreground[x] : background[x];
    }
}

} // namespace kw
