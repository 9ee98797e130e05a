// The music level reporter on an in-memory source: which word of a poll becomes the sample, the
// conversion to 16-bit words, the poll interval and which keyboards get level reports at all.

#include "app/lighting/music/LevelReporter.h"
#include "app/lighting/music/MemoryAudioSource.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <numeric>
#include <thread>
#include <vector>

namespace kw::test {
namespace {

// Words 1, 2, 3, ... as samples: word k is k / 32768.
std::vector<float> Counting(size_t count) {
    std::vector<float> samples(count);
    for (size_t i = 0; i < count; ++i) {
        samples[i] = static_cast<float>(i + 1) / 32768.0f;
    }
    return samples;
}

TEST(LevelReporter, TakesWordTenFromTheEndOfEachPoll) {
    const struct {
        const char* what;
        std::vector<size_t> pushes; // pieces pushed before the poll (one Drain hands them as one)
        bool open;
        std::optional<int16_t> sample;
    } cases[] = {
        {"nothing captured", {}, true, std::nullopt},
        {"closed source", {64}, false, std::nullopt},
        {"one word short", {9}, true, std::nullopt},
        {"exactly ten words: the first", {10}, true, 1},
        {"eleven words: the second", {11}, true, 2},
        {"odd length", {333}, true, 324},
        {"a stereo packet of 5 frames and one more word", {7, 4}, true, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MemoryAudioSource source(2);
        size_t total = 0;
        for (const size_t piece : c.pushes) {
            std::vector<float> samples = Counting(total + piece);
            source.Push(std::span(samples).subspan(total));
            total += piece;
        }
        source.SetOpen(c.open);
        LevelReporter reporter(source, nullptr);
        EXPECT_EQ(reporter.Poll(), c.sample);
        // What one poll drained is gone from the source.
        source.SetOpen(true);
        if (c.open) {
            EXPECT_EQ(reporter.Poll(), std::nullopt);
        }
    }
}

// A source that hands one poll's sound in several pieces.
class PiecesSource : public AudioSource {
public:
    explicit PiecesSource(std::vector<std::vector<float>> pieces) : pieces_(std::move(pieces)) {}
    bool Drain(const Sink& sink) override {
        for (const auto& piece : pieces_) {
            sink(piece, 1);
        }
        pieces_.clear();
        return true;
    }

private:
    std::vector<std::vector<float>> pieces_;
};

TEST(LevelReporter, CountsWordsAcrossThePiecesOfOneDrain) {
    const std::vector<float> all = Counting(25);
    PiecesSource source(
        {{all.begin(), all.begin() + 3}, {all.begin() + 3, all.begin() + 20}, {all.begin() + 20, all.end()}});
    LevelReporter reporter(source, nullptr);
    EXPECT_EQ(reporter.Poll(), 16); // word 25 - 10 (from 0), whose value is 16
}

TEST(LevelReporter, ConvertsSamplesToWordsLimitedAtBothEnds) {
    const struct {
        float sample;
        int16_t word;
    } cases[] = {
        {0.0f, 0},        {0.5f, 16384},      {-0.5f, -16384},    {1.0f, 32767},
        {-1.0f, -32768},  {1.5f, 32767},      {-3.0f, -32768},    {1e30f, 32767},
        {-1e30f, -32768}, {std::nanf(""), 0}, {0.25f / 32768, 0}, {1.0f / 32768, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sample);
        EXPECT_EQ(LevelReporter::ToWord(c.sample), c.word);
    }
}

TEST(LevelReporter, OnlyKeyboardsThatAnimateThemselvesGetLevels) {
    const struct {
        int deviceType;
        bool connected;
        bool runs;
    } cases[] = {
        {101, true, false}, // family A: the visualizer's light frames, never level reports
        {199, true, false}, {200, true, false}, {201, true, true},
        {299, true, true},  {300, true, false}, {201, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.deviceType);
        MemoryAudioSource source;
        std::atomic<int> calls{0};
        LevelReporter reporter(source, [&](std::optional<int16_t>) { ++calls; });
        reporter.Follow(c.connected, c.deviceType);
        EXPECT_EQ(reporter.Running(), c.runs);
        if (c.runs) {
            while (calls.load() == 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
        reporter.Follow(false, c.deviceType); // disconnected: stops, joined
        EXPECT_FALSE(reporter.Running());
        const int after = calls.load();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_EQ(calls.load(), after);
        EXPECT_EQ(after > 0, c.runs);
    }
}

TEST(LevelReporter, StartAndStopMayBeRepeated) {
    MemoryAudioSource source;
    std::atomic<int> calls{0};
    LevelReporter reporter(source, [&](std::optional<int16_t>) { ++calls; });
    reporter.Stop(); // never started
    reporter.Start();
    reporter.Start();
    EXPECT_TRUE(reporter.Running());
    reporter.Stop();
    reporter.Stop();
    EXPECT_FALSE(reporter.Running());
    reporter.Start(); // again after a stop
    while (calls.load() < 2) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The destructor stops the running thread.
}

TEST(LevelReporter, HandsEveryPollsSampleToTheCallbackInOrder) {
    MemoryAudioSource source(1);
    std::mutex mutex;
    std::vector<std::optional<int16_t>> samples;
    LevelReporter reporter(source, [&](std::optional<int16_t> sample) {
        std::lock_guard lock(mutex);
        samples.push_back(sample);
    });
    reporter.SetInterval(5);
    reporter.Start();
    // Three polls' worth of sound, each pushed after the previous one was taken.
    for (const float value : {0.25f, -0.5f, 1.0f}) {
        const std::vector<float> piece(12, value);
        size_t before;
        {
            std::lock_guard lock(mutex);
            before = samples.size();
        }
        source.Push(piece);
        for (;;) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            std::lock_guard lock(mutex);
            if (samples.size() > before + 1) {
                break;
            }
        }
    }
    reporter.Stop();
    std::vector<int16_t> heard;
    for (const auto& sample : samples) {
        if (sample) {
            heard.push_back(*sample);
        }
    }
    EXPECT_EQ(heard, (std::vector<int16_t>{8192, -16384, 32767}));
}

TEST(LevelReporter, FollowsIntervalChangesWhileRunning) {
    MemoryAudioSource source;
    using Clock = std::chrono::steady_clock;
    std::mutex mutex;
    std::vector<Clock::time_point> polls;
    LevelReporter reporter(source, [&](std::optional<int16_t>) {
        std::lock_guard lock(mutex);
        polls.push_back(Clock::now());
    });
    EXPECT_EQ(reporter.Interval(), 33);
    reporter.SetInterval(0); // ignored
    reporter.SetInterval(-5);
    EXPECT_EQ(reporter.Interval(), 33);
    auto gapsOver = [&](int count) {
        size_t first;
        {
            std::lock_guard lock(mutex);
            first = polls.size();
        }
        for (;;) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            std::lock_guard lock(mutex);
            if (polls.size() >= first + static_cast<size_t>(count) + 1) {
                // Skip the first gap: the interval changes from the poll after.
                const auto span = polls[first + count] - polls[first + 1];
                return std::chrono::duration<double, std::milli>(span).count() / (count - 1);
            }
        }
    };
    reporter.SetInterval(66);
    reporter.Start();
    const double at66 = gapsOver(4);
    reporter.SetInterval(99);
    const double at99 = gapsOver(4);
    reporter.SetInterval(33);
    const double at33 = gapsOver(4);
    reporter.Stop();
    // Polls keep to absolute deadlines, so the mean gap is the interval even on a busy machine.
    EXPECT_NEAR(at66, 66, 10);
    EXPECT_NEAR(at99, 99, 10);
    EXPECT_NEAR(at33, 33, 10);
}

} // namespace
} // namespace kw::test
