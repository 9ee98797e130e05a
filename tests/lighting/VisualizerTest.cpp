// The visualizer's thread and the key colours taken from its picture: it draws only while
// enabled and idles otherwise, settings handed over while it runs show in a later frame, a tone
// shows as foreground at the bottom of its bands, silence or no capture shows the background
// alone, and the key grid's cells sample the picture (clamped to 8 × 32).

#include "app/lighting/music/Visualizer.h"
#include "app/lighting/music/MemoryAudioSource.h"
#include "app/lighting/music/MusicLighting.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <thread>
#include <vector>

namespace kw {
namespace {

using namespace std::chrono_literals;

std::vector<float> Tone(double periods, float amplitude) {
    std::vector<float> samples;
    for (int n = 0; n < 512; ++n) {
        const float value =
            amplitude * static_cast<float>(std::sin(2.0 * std::numbers::pi * periods * n / 512.0));
        samples.push_back(value);
        samples.push_back(value);
    }
    return samples;
}

// Waits (at most 5 s) for `done`; the thread runs on its own clock.
bool Eventually(const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + 5s;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

MusicSettings Settings(int foreground, int background, int backgroundBrightness = 100, int gain = 270) {
    MusicSettings settings;
    settings.gain = gain;
    settings.foregroundType = foreground;
    settings.backgroundType = background;
    settings.backgroundBrightness = backgroundBrightness;
    return settings;
}

constexpr uint32_t kWhite = 0xFEFEFE; // type 1 at 100 %
constexpr uint32_t kRed = 0x0000FE;   // type 2 at 100 %

TEST(Visualizer, DrawsOnlyWhileEnabled) {
    MemoryAudioSource source;
    Visualizer visualizer(source, 2ms);
    visualizer.Start();
    std::this_thread::sleep_for(30ms);
    EXPECT_EQ(visualizer.Frames(), 0u) << "disabled at start";

    visualizer.SetEnabled(true);
    ASSERT_TRUE(Eventually([&] { return visualizer.Frames() >= 5; }));

    visualizer.SetEnabled(false);
    // The frame under way may still finish; then nothing more.
    std::this_thread::sleep_for(20ms);
    const uint64_t stopped = visualizer.Frames();
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(visualizer.Frames(), stopped);

    visualizer.SetEnabled(true);
    ASSERT_TRUE(Eventually([&] { return visualizer.Frames() > stopped + 3; }));
    visualizer.Stop();
    EXPECT_FALSE(visualizer.Running());
    const uint64_t ended = visualizer.Frames();
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(visualizer.Frames(), ended);
}

TEST(Visualizer, SettingsHandedOverWhileRunningShowInALaterFrame) {
    MemoryAudioSource source;
    Visualizer visualizer(source, 1ms);
    visualizer.Start();
    visualizer.SetEnabled(true);
    // Settings and reads from this thread while the visualizer draws (the thread sanitizer run
    // checks the hand-over).
    const struct {
        int background;
        int brightness;
        uint32_t cell;
    } steps[] = {{2, 100, kRed}, {1, 100, kWhite}, {2, 50, 0x00007E}, {0, 100, 0}, {99, 100, 0}};
    for (const auto& step : steps) {
        visualizer.SetSettings(Settings(1, step.background, step.brightness));
        EXPECT_TRUE(Eventually([&] { return visualizer.FrontCell(40, 10) == step.cell; }))
            << "background " << step.background << " at " << step.brightness << " %";
    }
    // Rows and columns outside the picture read as black.
    EXPECT_EQ(visualizer.FrontCell(-1, 0), 0u);
    EXPECT_EQ(visualizer.FrontCell(0, 256), 0u);
}

TEST(Visualizer, AToneShowsAsForegroundAtTheBottomOfItsBands) {
    MemoryAudioSource source;
    Visualizer visualizer(source);
    visualizer.SetSettings(Settings(1, 2));
    visualizer.RenderFrame();
    for (int x = 0; x < 256; ++x) {
        ASSERT_EQ(visualizer.FrontCell(63, x), kRed) << "silence: the background only, column " << x;
        ASSERT_EQ(visualizer.FrontCell(0, x), kRed) << "silence: no bass, column " << x;
    }
    source.Push(Tone(16, 0.001f));
    visualizer.RenderFrame();
    EXPECT_EQ(visualizer.FrontCell(63, 64), kWhite);
    EXPECT_EQ(visualizer.FrontCell(63, 200), kRed);
    EXPECT_EQ(visualizer.FrontCell(63, 0), kRed);

    // A bass tone (band 5 rises) lights the bass strip from its centre.
    MemoryAudioSource bassSource;
    Visualizer bass(bassSource);
    bass.SetSettings(Settings(1, 2));
    bassSource.Push(Tone(1.5, 0.001f));
    bass.RenderFrame();
    ASSERT_GT(bass.Analyzer().Levels()[MusicPicture::kBassBand], 0.3f);
    EXPECT_EQ(bass.FrontCell(0, 127), kWhite);
    EXPECT_EQ(bass.FrontCell(0, 128), kWhite);
    EXPECT_EQ(bass.FrontCell(0, 0), kRed);
}

TEST(Visualizer, NoCaptureOrBrokenSamplesShowTheBackground) {
    MemoryAudioSource closed;
    closed.SetOpen(false);
    closed.Push(Tone(16, 0.001f)); // kept while closed: nothing is read
    Visualizer visualizer(closed);
    visualizer.SetSettings(Settings(1, 2));
    visualizer.RenderFrame();
    EXPECT_EQ(visualizer.FrontCell(63, 64), kRed);

    MemoryAudioSource broken;
    broken.Push(std::vector<float>(1024, std::numeric_limits<float>::quiet_NaN()));
    Visualizer nan(broken);
    nan.SetSettings(Settings(1, 2));
    nan.RenderFrame();
    for (int x = 0; x < 256; ++x) {
        ASSERT_EQ(nan.FrontCell(63, x), kRed) << "column " << x;
    }
}

TEST(Visualizer, TheDestructorEndsARunningThread) {
    MemoryAudioSource source;
    source.Push(Tone(16, 0.001f));
    auto visualizer = std::make_unique<Visualizer>(source, 1ms);
    visualizer->Start();
    visualizer->Start(); // a second start is no second thread
    visualizer->SetEnabled(true);
    ASSERT_TRUE(Eventually([&] { return visualizer->Frames() >= 2; }));
    visualizer.reset();
    SUCCEED() << "joined";
}

TEST(MusicLighting, KeyCellsSampleThePictureWhereTheGridPutsThem) {
    MemoryAudioSource source;
    MusicLighting lighting(source, 1ms);
    DeviceDefinition layout;
    layout.rowCount = 6;
    layout.colCount = 21;
    // Layer 16 changes with the column: each key's colour names its picture column.
    lighting.SetMusicSettings(Settings(0, 16));
    lighting.SetMusicEnabled(true);
    ASSERT_TRUE(Eventually([&] { return lighting.Pictures().Frames() >= 2; }));
    lighting.SetMusicEnabled(false);
    std::this_thread::sleep_for(10ms);
    const FrameStreamer::CellColour colour = lighting.ColourSource(layout);
    const int rows[] = {7, 17, 27, 37, 47, 57};
    for (int i = 0; i < 6; ++i) {
        for (int j = 0; j < 21; ++j) {
            ASSERT_EQ(colour(i, j), lighting.Pictures().FrontCell(rows[i], 12 * j)) << i << ", " << j;
        }
    }
    EXPECT_NE(colour(0, 1), colour(0, 2)) << "the columns differ";
    EXPECT_EQ(colour(6, 0), 0u) << "no row 6 in a grid of 6";
    EXPECT_EQ(colour(0, 21), 0u);
    EXPECT_EQ(colour(-1, 0), 0u);

    // A larger grid is cut to 8 × 32 and follows the layout changed in place.
    layout.rowCount = 12;
    layout.colCount = 40;
    EXPECT_EQ(colour(7, 31), lighting.Pictures().FrontCell(54, 217));
    EXPECT_EQ(colour(8, 0), 0u);
    EXPECT_EQ(colour(0, 32), 0u);
    layout.rowCount = 0;
    EXPECT_EQ(colour(0, 0), 0u) << "a grid without rows samples nothing";
}

} // namespace
} // namespace kw
