// The sound analysis on synthetic buffers: the transform's packing against a direct DFT, the
// window and tilt tables, how captured samples reach the history (channels mixed, torn frames
// left out, gain), that a tone lights the bands of its frequency and silence lets every band decay
// by 0.8 a frame down to 0, and both band smoothing modes on small fixtures.

#include "app/lighting/music/MusicAnalyzer.h"
#include "app/lighting/music/MemoryAudioSource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <random>
#include <vector>

namespace kw {
namespace {

using Bands = std::array<float, MusicAnalyzer::kBands>;

// A sine that repeats `periods` times in 512 frames, as `channels` equal channels.
std::vector<float> Tone(double periods, float amplitude, int frames = 512, int channels = 2) {
    // Every channel of a frame gets the same value, so mixing the channels leaves the tone
    // unchanged. A whole number of periods fills the 512 frames exactly.
    std::vector<float> samples;
    for (int n = 0; n < frames; ++n) {
        const float value =
            amplitude * static_cast<float>(std::sin(2.0 * std::numbers::pi * periods * n / 512.0));
        samples.insert(samples.end(), static_cast<size_t>(channels), value);
    }
    return samples;
}

// Index of the first band holding the largest level.
int Loudest(const Bands& levels) {
    return static_cast<int>(std::max_element(levels.begin(), levels.end()) - levels.begin());
}

TEST(MusicAnalyzer, TheTransformIsPackedLikeADirectDft) {
    // A fixed seed keeps the random input the same on every run.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    std::array<float, MusicAnalyzer::kHistory> input{};
    for (float& x : input) {
        x = value(random);
    }
    MusicAnalyzer analyzer;
    std::array<float, MusicAnalyzer::kHistory> packed{};
    // The output uses real-FFT packing: slot 0 holds the 0 Hz term, slot 1 the half-rate term, and
    // slots 2k and 2k+1 hold bin k's real and imaginary parts. The reference is a direct DFT with
    // exponent −2πikt/n.
    analyzer.Transform(input, packed);

    const int n = MusicAnalyzer::kHistory;
    auto dft = [&](int k, double& re, double& im) {
        re = im = 0.0;
        for (int t = 0; t < n; ++t) {
            const double a = -2.0 * std::numbers::pi * k * t / n;
            re += input[t] * std::cos(a);
            im += input[t] * std::sin(a);
        }
    };
    double re = 0.0;
    double im = 0.0;
    dft(0, re, im);
    EXPECT_NEAR(packed[0], re, 1e-3) << "the 0 Hz term";
    dft(n / 2, re, im);
    // For real input, the 0 Hz and half-rate terms have no imaginary part, so both fit into the
    // two slots of bin 0.
    EXPECT_NEAR(packed[1], re, 1e-3) << "the half-rate term in bin 0's imaginary place";
    for (int k = 1; k < n / 2; ++k) {
        dft(k, re, im);
        ASSERT_NEAR(packed[2 * k], re, 1e-3) << "bin " << k;
        ASSERT_NEAR(packed[2 * k + 1], im, 1e-3) << "bin " << k;
    }
}

TEST(MusicAnalyzer, WindowAndTiltTables) {
    // Values at 0, 64 and 128 of each table. Index 128 is the peak, and k mirrors 256 − k.
    const struct {
        MusicAnalyzer::Window window;
        float at0, at64, at128;
    } cases[] = {
        {MusicAnalyzer::Window::Hann, 0.0f, 0.5f, 1.0f},
        {MusicAnalyzer::Window::Hamming, 0.08f, 0.54f, 1.0f},
        {MusicAnalyzer::Window::Blackman, 0.0f, 0.34f, 1.0f},
        {MusicAnalyzer::Window::None, 1.0f, 1.0f, 1.0f},
        {static_cast<MusicAnalyzer::Window>(9), 1.0f, 1.0f, 1.0f}, // other values: no window
    };
    for (const auto& c : cases) {
        const auto table = MusicAnalyzer::WindowTable(c.window);
        const int type = static_cast<int>(c.window);
        EXPECT_NEAR(table[0], c.at0, 1e-6) << "window " << type;
        EXPECT_NEAR(table[64], c.at64, 1e-6) << "window " << type;
        EXPECT_NEAR(table[128], c.at128, 1e-6) << "window " << type;
        for (int k = 1; k < 128; ++k) {
            ASSERT_NEAR(table[k], table[256 - k], 1e-6) << "window " << type << " is symmetric at " << k;
        }
    }
    // The tilt is 0.04 + 0.5 × k / 256: k = 0 gives 0.04, and k = 128 gives 0.04 + 0.25 = 0.29.
    const auto tilt = MusicAnalyzer::TiltTable();
    EXPECT_FLOAT_EQ(tilt[0], 0.04f);
    EXPECT_FLOAT_EQ(tilt[128], 0.29f);
    EXPECT_FLOAT_EQ(tilt[255], 0.04f + 0.5f * 255.0f / 256.0f);
}

TEST(MusicAnalyzer, CapturedSamplesReachTheHistoryMixedAndScaled) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        const char* what;
        int channels;
        int gain;
        std::vector<float> samples;
        std::vector<float> newest; // the newest history samples, oldest first (each kept twice)
    } cases[] = {
        {"mono: two frames make one sample, times 2 × gain", 1, 1, {1.0f, 0.5f}, {1.5f}},
        {"stereo frames are mixed", 2, 1, {1.0f, 0.0f, 0.5f, 0.5f}, {1.0f}},
        {"four channels", 4, 1, {1, 1, 1, 1, 0, 0, 0, 0}, {1.0f}},
        {"gain", 2, 3, {0.5f, 0.5f, 0.5f, 0.5f}, {3.0f}},
        {"several samples in order", 1, 1, {0.25f, 0.25f, 0.5f, 0.5f, -1.0f, -1.0f}, {0.5f, 1.0f, -2.0f}},
        {"a sample that is not a number is silence", 2, 1, {nan, 1.0f, 1.0f, 1.0f}, {1.5f}},
        {"an infinite sample is silence", 1, 1, {inf, 0.5f}, {0.5f}},
        {"a torn last frame is not read", 2, 1, {0.5f, 0.5f, 0.5f, 0.5f, 7.0f}, {1.0f}},
    };
    for (const auto& c : cases) {
        MusicAnalyzer analyzer;
        analyzer.SetGain(c.gain);
        analyzer.Take(c.samples, c.channels);
        const auto& history = analyzer.History();
        const size_t count = c.newest.size();
        for (size_t i = 0; i < count; ++i) {
            // Each sample is kept twice, so the i-th expected value sits at size − 2(count − i)
            // and the slot after it. With three samples, the first is at size − 6.
            const size_t at = history.size() - 2 * (count - i);
            EXPECT_FLOAT_EQ(history[at], c.newest[i]) << c.what;
            EXPECT_FLOAT_EQ(history[at + 1], c.newest[i]) << c.what;
        }
        // Every other history slot must still be 0.
        EXPECT_EQ(std::count(history.begin(), history.end(), 0.0f),
                  static_cast<long>(history.size() - 2 * count))
            << c.what << ": nothing else was written";
    }
}

TEST(MusicAnalyzer, AnOddFrameWaitsForItsPartnerAndNothingIsReadWithoutChannels) {
    MusicAnalyzer analyzer;
    analyzer.SetGain(1);
    // One stereo frame of 0.5 waits. The next frame, 0.25, completes the sample 0.5 + 0.25 = 0.75.
    // Zero channels or an empty buffer add nothing.
    analyzer.Take(std::vector<float>{0.5f, 0.5f}, 2); // one frame: no sample yet
    EXPECT_EQ(analyzer.History().back(), 0.0f);
    analyzer.Take(std::vector<float>{0.25f, 0.25f}, 2);
    EXPECT_FLOAT_EQ(analyzer.History().back(), 0.75f);
    analyzer.Take(std::vector<float>{1.0f, 1.0f}, 0);
    analyzer.Take({}, 2);
    EXPECT_FLOAT_EQ(analyzer.History().back(), 0.75f);
}

TEST(MusicAnalyzer, AToneLightsTheBandsOfItsFrequency) {
    // `periods` periods in 512 frames: bin `periods`, bands 4 × periods to 4 × periods + 3.
    for (const int periods : {8, 16, 40}) {
        MemoryAudioSource source;
        MusicAnalyzer analyzer;
        source.Push(Tone(periods, 0.0003f));
        analyzer.Analyse(source);
        const Bands& levels = analyzer.Levels();
        const int loudest = Loudest(levels);
        const float peak = levels[loudest];
        // The loudest band must lie within 10 of 4 × periods + 2. Bands more than 48 away must
        // stay under a tenth of the peak, and bands more than 100 away must be exactly 0.
        EXPECT_NEAR(loudest, 4 * periods + 2, 10) << periods << " periods";
        EXPECT_GT(peak, 0.3f) << periods << " periods";
        for (int band = 0; band < MusicAnalyzer::kBands; ++band) {
            const int distance = std::abs(band - 4 * periods);
            if (distance > 48) {
                ASSERT_LT(levels[band], 0.1f * peak) << periods << " periods, band " << band;
            }
            if (distance > 100) {
                ASSERT_EQ(levels[band], 0.0f) << periods << " periods, band " << band;
            }
        }
    }
}

TEST(MusicAnalyzer, SilenceLetsEveryBandDecayByAFifthPerFrameToZero) {
    MemoryAudioSource source;
    MusicAnalyzer analyzer;
    // A width of 0 leaves the decay alone to act between frames.
    analyzer.SetSmoothing(MusicAnalyzer::Smoothing::Sliding, 0); // the decay alone
    source.Push(Tone(16, 0.001f));
    analyzer.Analyse(source);
    const Bands lit = analyzer.Levels();
    ASSERT_GT(lit[64], 0.5f);
    // 1024 zeros are 512 silent stereo frames.
    source.Push(std::vector<float>(1024, 0.0f)); // 512 silent frames fill the history
    float factor = 1.0f;
    // After frame f each band should be its lit level times 0.8^f; frame 2, for example, gives
    // 0.64 of it.
    for (int frame = 1; frame <= 5; ++frame) {
        analyzer.Analyse(source);
        factor *= 0.8f;
        for (int band = 0; band < MusicAnalyzer::kBands; ++band) {
            ASSERT_NEAR(analyzer.Levels()[band], lit[band] * factor, 1e-6) << "frame " << frame;
        }
    }
    // After 600 more silent frames every band must be exactly 0, not just small.
    for (int frame = 0; frame < 600; ++frame) {
        analyzer.Analyse(source);
    }
    for (float level : analyzer.Levels()) {
        ASSERT_EQ(level, 0.0f);
    }

    // With the smoothing a quiet band may take from a louder neighbour, but the loudest never
    // rises, nothing goes below 0, and everything reaches 0.
    MusicAnalyzer smoothed;
    // A fresh analyzer with the default smoothing is fed a new tone through the same source.
    source.Push(Tone(16, 0.001f));
    smoothed.Analyse(source);
    source.Push(std::vector<float>(1024, 0.0f));
    // Each frame's maximum may not exceed the previous frame's maximum, which is carried forward.
    float loudest = *std::max_element(smoothed.Levels().begin(), smoothed.Levels().end());
    for (int frame = 0; frame < 600; ++frame) {
        smoothed.Analyse(source);
        const auto [low, high] = std::minmax_element(smoothed.Levels().begin(), smoothed.Levels().end());
        ASSERT_LE(*high, loudest) << "frame " << frame;
        ASSERT_GE(*low, 0.0f);
        loudest = *high;
    }
    EXPECT_EQ(loudest, 0.0f);
}

TEST(MusicAnalyzer, GainScalesWhatTheBandsSee) {
    // Each gain is measured in a fresh analyzer. Gain 0 gives 0, and the peak grows with the gain.
    auto peak = [](int gain) {
        MemoryAudioSource source;
        MusicAnalyzer analyzer;
        analyzer.SetGain(gain);
        source.Push(Tone(16, 0.0001f));
        analyzer.Analyse(source);
        return analyzer.Levels()[Loudest(analyzer.Levels())];
    };
    EXPECT_EQ(peak(0), 0.0f);
    EXPECT_LT(peak(100), peak(300));
    EXPECT_LT(peak(300), peak(1000));
}

TEST(MusicAnalyzer, WrongInputNeverGivesLevelsOutsideZeroToOne) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float huge = std::numeric_limits<float>::max();
    for (const std::vector<float>& samples :
         {std::vector<float>(1024, nan), std::vector<float>(1024, huge), Tone(16, 1.0f)}) {
        MemoryAudioSource source;
        MusicAnalyzer analyzer;
        analyzer.SetGain(1000);
        source.Push(samples);
        for (int frame = 0; frame < 3; ++frame) {
            analyzer.Analyse(source);
        }
        for (float level : analyzer.Levels()) {
            ASSERT_TRUE(level >= 0.0f && level <= 1.0f) << level;
        }
    }
    // A source without capture hands over nothing: the levels keep decaying.
    MemoryAudioSource closed;
    // A closed source delivers no samples, so the levels stay at 0.
    closed.SetOpen(false);
    MusicAnalyzer analyzer;
    analyzer.Analyse(closed);
    EXPECT_EQ(*std::max_element(analyzer.Levels().begin(), analyzer.Levels().end()), 0.0f);
}

TEST(MusicAnalyzer, BlockSmoothingAveragesEachBlockAndBothEnds) {
    Bands bands{};
    bands[0] = 4.0f;   // the first block
    bands[5] = 8.0f;   // block 4-5
    bands[9] = 2.0f;   // block 8-9
    bands[255] = 6.0f; // the last block
    // With width 2, each pair starting at an even band becomes its mean. Band 0's 4 gives 2 and 2;
    // band 5's 8 gives 4 and 4; band 9's 2 gives 1 and 1; band 255's 6 gives 3 and 3.
    MusicAnalyzer::Smooth(bands, MusicAnalyzer::Smoothing::Blocks, 2);
    Bands expected{};
    expected[0] = expected[1] = 2.0f;
    expected[4] = expected[5] = 4.0f;
    expected[8] = expected[9] = 1.0f;
    expected[254] = expected[255] = 3.0f;
    for (int k = 0; k < MusicAnalyzer::kBands; ++k) {
        ASSERT_FLOAT_EQ(bands[k], expected[k]) << "band " << k;
    }
}

TEST(MusicAnalyzer, SlidingSmoothingWorksInPlaceWithGrowingEnds) {
    // The ends: each mean is taken after the earlier assignments.
    Bands ends{};
    ends[0] = 6.0f;
    ends[255] = 12.0f;
    MusicAnalyzer::Smooth(ends, MusicAnalyzer::Smoothing::Sliding, 2);
    EXPECT_FLOAT_EQ(ends[0], 2.0f);                     // mean of 6, 0, 0
    EXPECT_FLOAT_EQ(ends[1], 0.5f);                     // mean of 2, 0, 0, 0
    EXPECT_FLOAT_EQ(ends[255], 4.0f);                   // mean of 0, 0, 12
    EXPECT_FLOAT_EQ(ends[254], 1.0f);                   // mean of 0, 0, 0, 4
    EXPECT_FLOAT_EQ(ends[2], (0.0f + 2.0f + 0.5f) / 5); // the sliding mean starts from the new ends

    // The middle: each band's mean already sees the new value of the band before it.
    Bands middle{};
    middle[10] = 3.0f;
    // With width 1 each band becomes the mean of three bands, and its left neighbour is already
    // updated. Band 9 is (0 + 0 + 3) / 3 = 1, band 10 is (1 + 3 + 0) / 3 = 4/3, and band 11 is
    // (4/3) / 3 = 4/9. Band 8 saw only zeros.
    MusicAnalyzer::Smooth(middle, MusicAnalyzer::Smoothing::Sliding, 1);
    EXPECT_FLOAT_EQ(middle[9], 1.0f);
    EXPECT_FLOAT_EQ(middle[10], 4.0f / 3.0f);
    EXPECT_FLOAT_EQ(middle[11], 4.0f / 9.0f);
    EXPECT_FLOAT_EQ(middle[12], 4.0f / 27.0f);
    EXPECT_EQ(middle[8], 0.0f);
}

TEST(MusicAnalyzer, OutputLevelsFollowTheBandsByTheSmoothingFactor) {
    MemoryAudioSource source;
    MusicAnalyzer analyzer;
    // Levels start at 0, so one frame with factor 0.5 brings each level to half of its band.
    analyzer.SetOutputSmoothing(0.5f);
    source.Push(Tone(16, 0.001f));
    analyzer.Analyse(source);
    for (int band = 0; band < MusicAnalyzer::kBands; ++band) {
        ASSERT_NEAR(analyzer.Levels()[band], analyzer.Bands()[band] * 0.5f, 1e-6f);
    }
}

} // namespace
} // namespace kw
