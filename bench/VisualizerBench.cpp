// The music picture's cost and its part of the sound-to-light delay:
//   the CPU time of one visualizer frame (analysis of 15 ms of 48 kHz stereo, both layers, the
//   composition) and what it comes to at 66 frames a second, in percent of one core; the parts
//   alone (the analysis, the costliest layer type, the composition);
//   the time from a tone handed to the sound source until the key colour sampled from the front
//   picture shows it, with the visualizer thread running at its 15 ms frames.

#include "app/lighting/music/MemoryAudioSource.h"
#include "app/lighting/music/MusicLighting.h"
#include "app/lighting/music/Visualizer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <numbers>
#include <random>
#include <thread>
#include <vector>

namespace kw {
namespace {

constexpr int kRate = 48000;
constexpr int kFramesPer15Ms = kRate * 15 / 1000;

std::vector<float> Tone(int frames, double hertz, float amplitude) {
    std::vector<float> samples;
    for (int n = 0; n < frames; ++n) {
        const float value =
            amplitude * static_cast<float>(std::sin(2.0 * std::numbers::pi * hertz * n / kRate));
        samples.push_back(value);
        samples.push_back(value);
    }
    return samples;
}

// Hands the same 15 ms of music at every drain, as a capture would at 66 frames a second.
class LoopSource : public AudioSource {
public:
    LoopSource() : samples_(Tone(kFramesPer15Ms, 1500.0, 0.0005f)) {
        // A second, lower voice so that more than one band moves.
        const std::vector<float> low = Tone(kFramesPer15Ms, 180.0, 0.0005f);
        for (size_t i = 0; i < samples_.size(); ++i) {
            samples_[i] += low[i];
        }
    }
    bool Drain(const Sink& sink) override {
        sink(samples_, 2);
        return true;
    }

private:
    std::vector<float> samples_;
};

double ThreadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

void BM_VisualizerFrame(benchmark::State& state) {
    LoopSource source;
    Visualizer visualizer(source);
    MusicSettings settings;
    settings.foregroundType = static_cast<int>(state.range(0));
    settings.backgroundType = static_cast<int>(state.range(1));
    visualizer.SetSettings(settings);
    const double start = ThreadSeconds();
    for (auto _ : state) {
        visualizer.RenderFrame();
    }
    const double perFrame = (ThreadSeconds() - start) / static_cast<double>(state.iterations());
    state.counters["core_percent_at_66fps"] = perFrame * 66.0 * 100.0;
}
// Foreground and background types: white on black (cheapest), rotating hue on a gradient (the
// new layer default on RGB keyboards), hue around a point on both layers (the costliest).
BENCHMARK(BM_VisualizerFrame)->Args({1, 0})->Args({17, 9})->Args({17, 18})->Unit(benchmark::kMicrosecond);

void BM_Analysis(benchmark::State& state) {
    LoopSource source;
    MusicAnalyzer analyzer;
    for (auto _ : state) {
        analyzer.Analyse(source);
        benchmark::DoNotOptimize(analyzer.Levels().data());
    }
}
BENCHMARK(BM_Analysis)->Unit(benchmark::kMicrosecond);

void BM_Layer(benchmark::State& state) {
    auto picture = std::make_unique<MusicPicture::Picture>();
    float hue = 0.0f;
    for (auto _ : state) {
        MusicPicture::DrawLayer(*picture, static_cast<int>(state.range(0)), 100, hue);
        hue = hue >= 355.0f ? 0.0f : hue + 5.0f;
        benchmark::DoNotOptimize(picture->data());
    }
}
BENCHMARK(BM_Layer)->Arg(1)->Arg(9)->Arg(15)->Arg(16)->Arg(17)->Arg(19)->Unit(benchmark::kMicrosecond);

void BM_Compose(benchmark::State& state) {
    auto foreground = std::make_unique<MusicPicture::Picture>();
    auto background = std::make_unique<MusicPicture::Picture>();
    auto picture = std::make_unique<MusicPicture::Picture>();
    MusicPicture::DrawLayer(*foreground, 1, 100, 0.0f);
    MusicPicture::DrawLayer(*background, 9, 100, 0.0f);
    std::array<float, MusicPicture::kColumns> levels{};
    for (int x = 0; x < MusicPicture::kColumns; ++x) {
        levels[x] = static_cast<float>(x % 64) / 64.0f;
    }
    for (auto _ : state) {
        MusicPicture::Compose(*picture, *foreground, *background, levels);
        benchmark::DoNotOptimize(picture->data());
    }
}
BENCHMARK(BM_Compose)->Unit(benchmark::kMicrosecond);

// A tone's onset handed to the source until the sampled key colour shows the foreground: the
// visualizer's part of the sound-to-light delay (the worker's up to 16 ms pass comes on top).
void BM_ToneToKeyColour(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    MemoryAudioSource source;
    MusicLighting lighting(source);
    MusicSettings settings;
    settings.foregroundType = 1; // white
    settings.backgroundType = 2; // red
    lighting.SetMusicSettings(settings);
    lighting.SetMusicEnabled(true);
    DeviceDefinition layout;
    layout.rowCount = 6;
    layout.colCount = 22;
    // Row 5 samples picture row 57, column 6 picture column 66: the bands of 1500 Hz.
    const uint32_t background = 0x0000FE;
    const std::vector<float> tone = Tone(kFramesPer15Ms, 1500.0, 0.0005f);
    const std::vector<float> silence(tone.size(), 0.0f);
    std::mt19937 random(5);
    std::uniform_int_distribution<int> phase(0, 15000);
    double worst = 0.0;
    for (auto _ : state) {
        // Silence until the key shows the background again.
        while (lighting.CellColour(layout, 5, 6) != background) {
            source.Push(silence);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // The onset at a random point of the frame period (the key turned back just after a
        // frame, which would otherwise always give the longest wait).
        std::this_thread::sleep_for(std::chrono::microseconds(phase(random)));
        const Clock::time_point onset = Clock::now();
        source.Push(tone);
        while (lighting.CellColour(layout, 5, 6) == background) {
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        const double seconds = std::chrono::duration<double>(Clock::now() - onset).count();
        worst = std::max(worst, seconds);
        state.SetIterationTime(seconds);
    }
    state.counters["worst_ms"] = worst * 1000.0;
}
BENCHMARK(BM_ToneToKeyColour)->UseManualTime()->Iterations(30)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace kw
