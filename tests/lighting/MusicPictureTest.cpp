// The music picture's layers and composition: the plain colours scaled by the brightness, where a
// gradient puts its colours in the bands and the bass strip, the rainbows and hue wheels at known
// points, integer HSV in each sector, the rule that a level exactly at a row's threshold shows the
// background, and how far the bass strip reaches from the centre.

#include "app/lighting/music/MusicPicture.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <set>

namespace kw {
namespace {

using Picture = MusicPicture::Picture;

std::unique_ptr<Picture> Layer(int type, int brightness, float hue = 0.0f) {
    auto picture = std::make_unique<Picture>();
    picture->fill(0xDEADBE); // every cell must be drawn
    MusicPicture::DrawLayer(*picture, type, brightness, hue);
    return picture;
}

uint32_t At(const Picture& picture, int row, int column) {
    return MusicPicture::Cell(picture, row, column);
}

TEST(MusicPicture, PlainLayersAreOneColourScaledByTheBrightness) {
    const struct {
        int type;
        int brightness;
        uint32_t cell;
    } cases[] = {
        {0, 100, 0x000000}, {1, 100, 0xFEFEFE}, {2, 100, 0x0000FE}, {3, 50, 0x001F7E},
        {4, 100, 0x00FEFE}, {5, 100, 0x00FE00}, {6, 100, 0xFEFE00}, {7, 100, 0xFE0000},
        {8, 100, 0xFE003F}, {1, 0, 0x000000},   {1, 150, 0xFEFEFE}, {1, -5, 0x000000},
        {21, 100, 0},       {-1, 100, 0},       {1000, 100, 0}, // unknown types are black
    };
    for (const auto& c : cases) {
        const auto picture = Layer(c.type, c.brightness);
        for (uint32_t cell : *picture) {
            ASSERT_EQ(cell, c.cell) << "type " << c.type << " at " << c.brightness << " %";
        }
    }
}

TEST(MusicPicture, GradientsRunUpTheBandsAndOutFromTheBassStripCentre) {
    const struct {
        int type;
        uint32_t first, middle, last;
    } cases[] = {
        {9, 0x00FE00, 0x00FEFE, 0x0000FE},  // green, yellow, red
        {10, 0x00FE00, 0xFEFEFE, 0x0000FE}, // green, white, red
        {11, 0xFE0000, 0xFEFE00, 0xFEFEFE}, // blue, cyan, white
        {12, 0x0000FE, 0xFEFEFE, 0xFE0000}, // red, white, blue
        {13, 0x0000FE, 0x00FE00, 0xFE00FE}, // red, yellow, green (index 2 at row 32) ... magenta
        {14, 0xFE00FE, 0xFEFE00, 0x0000FE}, // magenta, blue, cyan (index 2) ... red
    };
    for (const auto& c : cases) {
        const auto picture = Layer(c.type, 100);
        EXPECT_EQ(At(*picture, 63, 0), c.first) << "type " << c.type << ": a band's bottom";
        EXPECT_EQ(At(*picture, 63, 200), c.first) << "type " << c.type;
        EXPECT_EQ(At(*picture, 1, 77), c.last) << "type " << c.type << ": a band's top";
        EXPECT_EQ(At(*picture, 32, 5), c.middle) << "type " << c.type;
        EXPECT_EQ(At(*picture, 0, 127), c.first) << "type " << c.type << ": the bass strip's centre";
        EXPECT_EQ(At(*picture, 0, 128), c.first) << "type " << c.type;
        EXPECT_EQ(At(*picture, 0, 0), c.last) << "type " << c.type << ": the strip's ends";
        EXPECT_EQ(At(*picture, 0, 255), c.last) << "type " << c.type;
    }
    // Three colours over the strip's left half: the last up to column 42, the middle to 85.
    const auto picture = Layer(9, 100);
    EXPECT_EQ(At(*picture, 0, 42), 0x0000FEu);
    EXPECT_EQ(At(*picture, 0, 43), 0x00FEFEu);
    EXPECT_EQ(At(*picture, 0, 85), 0x00FEFEu);
    EXPECT_EQ(At(*picture, 0, 86), 0x00FE00u);
    // ... and over its right half from the centre: the first up to 170, the middle up to 213.
    EXPECT_EQ(At(*picture, 0, 170), 0x00FE00u);
    EXPECT_EQ(At(*picture, 0, 171), 0x00FEFEu);
    EXPECT_EQ(At(*picture, 0, 214), 0x0000FEu);
    // Half brightness scales the gradient too.
    EXPECT_EQ(At(*Layer(9, 50), 63, 0), 0x007E00u);
}

TEST(MusicPicture, IntegerHsvInEverySector) {
    const struct {
        int hue, saturation, value;
        uint32_t colour;
    } cases[] = {
        {0, 255, 255, 0x0000FF},   {30, 255, 255, 0x007FFF},  {60, 255, 255, 0x00FFFF},
        {90, 255, 255, 0x00FF7F},  {120, 255, 255, 0x00FF00}, {180, 255, 255, 0xFFFF00},
        {240, 255, 255, 0xFF0000}, {300, 255, 255, 0xFF00FF}, {359, 255, 255, 0x0500FF},
        {360, 255, 255, 0x0000FF}, {-60, 255, 255, 0xFF00FF}, {720, 255, 255, 0x0000FF},
        {123, 0, 77, 0x4D4D4D},    {0, 255, 128, 0x000080},   {0, 128, 255, 0x7F7FFF},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MusicPicture::Hsv(c.hue, c.saturation, c.value), c.colour)
            << "HSV(" << c.hue << ", " << c.saturation << ", " << c.value << ")";
    }
}

TEST(MusicPicture, MovingLayersAtKnownPoints) {
    // The sine rainbow along the columns (the same in every row).
    const struct {
        int column;
        float hue;
        uint32_t colour;
    } rainbow[] = {{0, 0.0f, 0xEC0F7E}, {1, 100.0f, 0xADCB00}, {128, 40.0f, 0x00A9CF}};
    for (const auto& c : rainbow) {
        const auto picture = Layer(15, 100, c.hue);
        EXPECT_EQ(At(*picture, 0, c.column), c.colour) << "column " << c.column << " hue " << c.hue;
        EXPECT_EQ(At(*picture, 63, c.column), c.colour);
        // Type 20 is the whole picture in the rainbow's colour of column 1.
        EXPECT_EQ(At(*Layer(20, 100, c.hue), 17, 200), At(*picture, 0, 1)) << "hue " << c.hue;
    }
    // The hue wheel along the columns: column x has hue 256 - x + angle.
    EXPECT_EQ(At(*Layer(16, 100, 0.0f), 10, 256 - 240), MusicPicture::Hsv(240, 255, 255));
    EXPECT_EQ(At(*Layer(16, 100, 104.0f), 10, 0), MusicPicture::Hsv(0, 255, 255)); // 360 wraps
    // One colour: the hue angle itself.
    EXPECT_EQ(At(*Layer(19, 100, 120.0f), 40, 40), 0x00FF00u); // the level is the value itself
    EXPECT_EQ(At(*Layer(19, 50, 120.9f), 3, 3), MusicPicture::Hsv(120, 255, 127));
}

TEST(MusicPicture, OddHueAnglesStillFillEveryCell) {
    const float angles[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                            -1e30f, 1e30f, -725.0f};
    for (int type = 15; type <= MusicPicture::kLastType; ++type) {
        for (const float hue : angles) {
            const auto picture = Layer(type, 100, hue);
            for (uint32_t cell : *picture) {
                ASSERT_NE(cell, 0xDEADBEu) << "type " << type << " hue " << hue;
                ASSERT_EQ(cell >> 24, 0u) << "type " << type << " hue " << hue;
            }
        }
    }
}

TEST(MusicPicture, HueAroundAPointTurnsWithTheAngle) {
    // Seen from (128, 32): right of it 180 degrees, above it (smaller rows) just under 90 (the
    // degrees come from 3.14159, not pi), below it 270, left 360, which is 0.
    const auto middle = Layer(17, 100, 0.0f);
    EXPECT_EQ(At(*middle, 32, 200), MusicPicture::Hsv(180, 255, 255));
    EXPECT_EQ(At(*middle, 0, 128), MusicPicture::Hsv(89, 255, 255));
    EXPECT_EQ(At(*middle, 63, 128), MusicPicture::Hsv(270, 255, 255));
    EXPECT_EQ(At(*middle, 32, 0), MusicPicture::Hsv(0, 255, 255));
    const auto turned = Layer(17, 100, 30.5f);
    EXPECT_EQ(At(*turned, 32, 200), MusicPicture::Hsv(210, 255, 255));
    // From (128, 64), below the picture: the whole picture lies above the point.
    const auto bottom = Layer(18, 100, 0.0f);
    EXPECT_EQ(At(*bottom, 0, 128), MusicPicture::Hsv(89, 255, 255));
    std::set<uint32_t> colours(bottom->begin(), bottom->end());
    EXPECT_FALSE(colours.count(MusicPicture::Hsv(270, 255, 255))) << "nothing below the point";
}

TEST(MusicPicture, ALevelExactlyAtARowsThresholdShowsTheBackground) {
    const auto foreground = Layer(1, 100);
    const auto background = Layer(2, 100);
    std::array<float, MusicPicture::kColumns> levels{};
    levels[3] = 0.5f; // row 32's threshold (64 - 32) / 64
    levels[4] = 1.0f;
    Picture picture{};
    MusicPicture::Compose(picture, *foreground, *background, levels);
    const uint32_t fg = At(*foreground, 0, 0);
    const uint32_t bg = At(*background, 0, 0);
    EXPECT_EQ(At(picture, 31, 3), bg);
    EXPECT_EQ(At(picture, 32, 3), bg) << "equal is not louder";
    EXPECT_EQ(At(picture, 33, 3), fg);
    EXPECT_EQ(At(picture, 63, 3), fg);
    EXPECT_EQ(At(picture, 1, 4), fg) << "a full band reaches the top";
    for (int y = 1; y < MusicPicture::kRows; ++y) {
        ASSERT_EQ(At(picture, y, 2), bg) << "a silent band, row " << y;
    }
}

TEST(MusicPicture, TheBassStripReachesOutFromTheCentreWithTheBass) {
    const auto foreground = Layer(5, 100);
    const auto background = Layer(0, 100);
    const struct {
        float bass;
        int fromColumn, toColumn; // foreground columns of row 0; none when from > to
    } cases[] = {
        {0.0f, 1, 0}, {0.05f, 1, 0}, {0.27f, 99, 156}, {0.6f, 57, 198}, {1.0f, 6, 249},
    };
    for (const auto& c : cases) {
        std::array<float, MusicPicture::kColumns> levels{};
        levels[MusicPicture::kBassBand] = c.bass;
        Picture picture{};
        MusicPicture::Compose(picture, *foreground, *background, levels);
        for (int x = 0; x < MusicPicture::kColumns; ++x) {
            const bool lit = x >= c.fromColumn && x <= c.toColumn;
            ASSERT_EQ(At(picture, 0, x), lit ? 0x00FE00u : 0u) << "bass " << c.bass << " column " << x;
        }
    }
}

} // namespace
} // namespace kw
