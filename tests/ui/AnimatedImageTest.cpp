// Animated pictures: GIF decoding into whole-canvas frames with their delays, transparency and disposal,
// damaged files refused, the image cache keeping the frames, and the timeline that picks the frame due.

#include "ui/framework/AnimatedImage.h"
#include "tests/support/GifWriter.h"
#include "tests/support/TestSupport.h"
#include "ui/framework/FrameTimeline.h"
#include "ui/framework/ImageCache.h"
#include "ui/framework/Manager.h"

#include <gtest/gtest.h>

#include <cairo.h>
#include <fstream>

namespace vellum::test {
namespace {

using kw::test::GifColor;
using kw::test::GifFrameData;
using kw::test::SolidFrame;
using kw::test::WriteGif;

const std::vector<GifColor> kPalette = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};

std::uint32_t PixelOf(const Image* image, int x, int y) {
    cairo_surface_t* s = image->Surface();
    cairo_surface_flush(s);
    const auto* row = cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s);
    return reinterpret_cast<const std::uint32_t*>(row)[x];
}

GifFrameData Patch(int left, int top, int w, int h, std::uint8_t index, int delayCs, int disposal,
                   int transparent = -1) {
    GifFrameData f = SolidFrame(w, h, index, delayCs);
    f.left = left;
    f.top = top;
    f.disposal = disposal;
    f.transparent = transparent;
    return f;
}

class AnimatedImageFiles : public ::testing::Test {
protected:
    kw::test::TempDir dir;
};

TEST_F(AnimatedImageFiles, FramesAreWholeCanvasesWithDelaysDisposalAndTransparency) {
    const auto path = dir / "anim.gif";
    GifFrameData holed = SolidFrame(8, 8, 1, 7); // red with a transparent hole at (0, 0)
    holed.transparent = 0;
    holed.pixels[0] = 0;
    ASSERT_TRUE(WriteGif(path, 8, 8, kPalette,
                         {holed, Patch(2, 2, 2, 2, 2, 25, /*clear*/ 2), // green patch, cleared afterwards
                          Patch(4, 4, 2, 2, 3, 0, /*restore*/ 3),       // blue patch, undone afterwards
                          Patch(6, 6, 1, 1, 2, 1, /*keep*/ 1)}));
    const auto gif = AnimatedImage::LoadGif(path);
    ASSERT_NE(gif, nullptr);
    EXPECT_EQ(gif->Width(), 8);
    EXPECT_EQ(gif->Height(), 8);
    ASSERT_EQ(gif->FrameCount(), 4);
    // Stored delays are honoured; 0 and 1 hundredths show for the usual 100 ms.
    EXPECT_EQ(gif->Delays(), (std::vector<unsigned>{70, 250, 100, 100}));

    EXPECT_EQ(PixelOf(gif->FrameImage(0), 0, 0), 0u); // transparent index: clear
    EXPECT_EQ(PixelOf(gif->FrameImage(0), 5, 5), 0xFFFF0000u);
    EXPECT_EQ(PixelOf(gif->FrameImage(1), 2, 2), 0xFF00FF00u);
    EXPECT_EQ(PixelOf(gif->FrameImage(1), 5, 5), 0xFFFF0000u); // earlier frame shows through
    EXPECT_EQ(PixelOf(gif->FrameImage(2), 2, 2), 0u);          // frame 1's patch was cleared
    EXPECT_EQ(PixelOf(gif->FrameImage(2), 4, 4), 0xFF0000FFu);
    EXPECT_EQ(PixelOf(gif->FrameImage(3), 4, 4), 0xFFFF0000u); // frame 2's patch was undone
    EXPECT_EQ(PixelOf(gif->FrameImage(3), 6, 6), 0xFF00FF00u);
    EXPECT_EQ(gif->FrameImage(4), nullptr);
    EXPECT_EQ(gif->FrameImage(-1), nullptr);

    // The still-picture loader gives the first frame.
    const auto first = Image::Load(path);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(PixelOf(first.get(), 5, 5), 0xFFFF0000u);
}

TEST_F(AnimatedImageFiles, DamagedOrForeignFilesAreRefusedWithoutCrashing) {
    const auto good = dir / "good.gif";
    ASSERT_TRUE(kw::test::WriteSpinnerGif(good, 32, 6, 5));
    const std::string bytes = kw::test::ReadFile(good);
    ASSERT_GT(bytes.size(), 40u);
    std::string flipped = bytes;
    for (std::size_t i = 30; i < flipped.size(); i += 3) {
        flipped[i] = static_cast<char>(flipped[i] ^ 0x5A);
    }
    const struct {
        const char* name;
        std::string content;
    } cases[] = {
        {"empty.gif", ""},
        {"header_only.gif", bytes.substr(0, 6)},
        {"truncated.gif", bytes.substr(0, bytes.size() / 2)},
        {"no_trailer_or_data.gif", bytes.substr(0, 13)},
        {"garbled.gif", flipped},
        {"png_named_gif.gif", std::string("\x89PNG\r\n\x1a\n", 8) + bytes.substr(8)},
        {"text.gif", "GIF89a but not really a picture"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        kw::test::WriteFile(dir / c.name, c.content);
        EXPECT_EQ(AnimatedImage::LoadGif(dir / c.name), nullptr);
        EXPECT_EQ(Image::Load(dir / c.name), nullptr);
    }
    EXPECT_EQ(AnimatedImage::LoadGif(dir / "missing.gif"), nullptr);
    EXPECT_NE(AnimatedImage::LoadGif(good), nullptr);
}

TEST_F(AnimatedImageFiles, TheImageCacheKeepsTheFramesOfAnimatedSkinPictures) {
    Manager::SetProgramFolder(dir.path());
    std::filesystem::create_directories(Manager::GetSkinFolder());
    ASSERT_TRUE(kw::test::WriteSpinnerGif(Manager::GetSkinFolder() / "loading.gif", 40, 8, 4));
    ImageCache cache;
    ImgResInfo* info = cache.Add(L"loading.gif", 1);
    ASSERT_NE(info, nullptr);
    ASSERT_NE(info->frames, nullptr);
    EXPECT_EQ(info->frames->FrameCount(), 8);
    EXPECT_EQ(info->image->Width(), 40);
    EXPECT_EQ(info->sliceWidth, 40);
    EXPECT_EQ(cache.Add(L"loading.gif", 1), info); // loaded once
    Manager::SetProgramFolder({});
}

TEST(FrameTimeline, EachFrameShowsForItsOwnDelay) {
    FrameTimeline timeline({100, 30, 250});
    timeline.Start(0, 1000);
    struct Step {
        std::uint64_t now;
        int frame;
        bool changed;
    };
    const Step steps[] = {
        {1000, 0, false},
        {1099, 0, false},
        {1100, 1, true},
        {1129, 1, false},
        {1130, 2, true},
        {1379, 2, false},
        {1380, 0, true},
        {1480, 1, true},
        {1490, 1, false},
        // One late tick passes over the frames it missed and lands on the frame due now.
        {1760, 0, true},
        // A long stall skips whole cycles instead of stepping through them one by one.
        {1760 + 380 * 1000 + 5, 0, false},
        {1760 + 380 * 1000 + 100, 1, true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.now);
        EXPECT_EQ(timeline.Advance(s.now), s.changed);
        EXPECT_EQ(timeline.Frame(), s.frame);
    }
}

TEST(FrameTimeline, StillPicturesAndStoppedTimelinesStandStill) {
    FrameTimeline still({100});
    still.Start(0, 0);
    EXPECT_FALSE(still.IsRunning());
    EXPECT_FALSE(still.Advance(10000));

    FrameTimeline none;
    none.Start(3, 0);
    EXPECT_EQ(none.Frame(), 0);
    EXPECT_FALSE(none.Advance(10000));

    FrameTimeline stopped({10, 10, 10});
    stopped.Start(7, 0); // clamped to the last frame
    EXPECT_EQ(stopped.Frame(), 2);
    stopped.Stop();
    EXPECT_FALSE(stopped.Advance(1000));
    EXPECT_EQ(stopped.Frame(), 2);

    FrameTimeline paused({10, 10});
    paused.Start(1, 0, false);
    EXPECT_FALSE(paused.Advance(1000));
    EXPECT_EQ(paused.Frame(), 1);
}

} // namespace
} // namespace vellum::test
