// The music lighting's latency and cost: how long after a tone starts the level report reflects it,
// on an in-memory source (the reporter's own share) and through a private sound server (the whole
// way from the player to the report); the same for the first light frame of the music picture that
// reaches a simulated keyboard through a real worker thread; and the CPU the capture and reporter
// threads take per second.

#include "app/device/link/DeviceWorker.h"
#include "app/device/link/SystemClock.h"
#include "app/device/protocol/InMemoryKeyColourView.h"
#include "app/lighting/LightingJobs.h"
#include "app/lighting/music/LevelReporter.h"
#include "app/lighting/music/MemoryAudioSource.h"
#include "app/lighting/music/MusicLighting.h"
#include "app/lighting/music/PulseLoopbackSource.h"
#include "bench/SimStreamingRig.h"
#include "sim/SimulatedHid.h"
#include "tests/support/PulseServer.h"

#include <benchmark/benchmark.h>
#include <pulse/simple.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <random>
#include <thread>
#include <vector>

namespace kw {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

int LevelOf(std::optional<int16_t> sample) {
    return sample ? std::abs(static_cast<int>(*sample)) / 256 : 0;
}

// When something first showed the tone after being armed (0 until then); any thread.
class OnsetWatch {
public:
    void Arm() {
        heard_ = 0;
        armed_ = true;
    }
    void Mark() {
        if (armed_.exchange(false)) {
            heard_ = Clock::now().time_since_epoch().count();
        }
    }
    bool Heard() const { return heard_.load() != 0; }
    Clock::time_point HeardAt() const { return Clock::time_point(Clock::duration(heard_.load())); }

private:
    std::atomic<bool> armed_{false};
    std::atomic<Clock::rep> heard_{0};
};

// Remembers when the reporter's callback first saw a loud level after being armed.
class LevelWatch : public OnsetWatch {
public:
    void Report(std::optional<int16_t> sample) {
        const int level = LevelOf(sample);
        lastLevel_ = level;
        if (level >= 8) {
            Mark();
        }
    }
    int LastLevel() const { return lastLevel_.load(); }

private:
    std::atomic<int> lastLevel_{0};
};

// Waits until `done` or the timeout; false on the timeout.
template <typename Done> bool WaitUntil(Done done, std::chrono::milliseconds timeout) {
    const auto until = Clock::now() + timeout;
    while (!done()) {
        if (Clock::now() > until) {
            return false;
        }
        std::this_thread::sleep_for(200us);
    }
    return true;
}

// Tone onset pushed into the reporter's in-memory source at a random point of its 33 ms poll
// cycle; the time until the report that reflects it.
void BM_LevelLatencyMemorySource(benchmark::State& state) {
    MemoryAudioSource source(2);
    LevelWatch watch;
    LevelReporter reporter(source, [&](std::optional<int16_t> sample) { watch.Report(sample); });
    reporter.Start();
    std::mt19937 random(7);
    std::uniform_int_distribution<int> phase(0, 33'000);
    const std::vector<float> tone(2 * 480, 0.5f); // 10 ms at 48 kHz, stereo
    double worst = 0;
    for (auto _ : state) {
        std::this_thread::sleep_for(std::chrono::microseconds(phase(random)));
        watch.Arm();
        const auto onset = Clock::now();
        source.Push(tone);
        if (!WaitUntil([&] { return watch.Heard(); }, 500ms)) {
            state.SkipWithError("the tone was never reported");
            break;
        }
        const double seconds = std::chrono::duration<double>(watch.HeardAt() - onset).count();
        worst = std::max(worst, seconds);
        state.SetIterationTime(seconds);
        WaitUntil([&] { return watch.LastLevel() == 0; }, 500ms); // a poll without sound
    }
    state.counters["worst_ms"] = worst * 1000;
}
BENCHMARK(BM_LevelLatencyMemorySource)->UseManualTime()->Iterations(40)->Unit(benchmark::kMillisecond);

// The private sound server of the tests, PULSE_SERVER pointing at it.
struct PrivateServer {
    PrivateServer() {
        if (test::PulseServer::Installed()) {
            server = std::make_unique<test::PulseServer>();
            setenv("PULSE_SERVER", server->Address().c_str(), 1);
            setenv("PULSE_CLIENTCONFIG", "/dev/null", 1);
        }
    }
    bool Ready() const { return server && server->Running(); }
    std::unique_ptr<test::PulseServer> server;
};

bool WaitForCapture(PulseLoopbackSource& source) {
    return WaitUntil([&] { return !source.MonitorName().empty(); }, 3000ms);
}

// A player writing 5 ms blocks into the default output with a 10 ms buffer: silence, or a 1 kHz
// tone from the moment it is switched on (the onset is the time its first block is handed over).
class Player {
public:
    Player() {
        pa_sample_spec sampleFormat{PA_SAMPLE_FLOAT32LE, kRate, 2};
        pa_buffer_attr attributes;
        attributes.maxlength = static_cast<uint32_t>(-1);
        attributes.tlength = static_cast<uint32_t>(pa_usec_to_bytes(10'000, &sampleFormat));
        attributes.prebuf = static_cast<uint32_t>(-1);
        attributes.minreq = static_cast<uint32_t>(-1);
        attributes.fragsize = static_cast<uint32_t>(-1);
        stream_ = pa_simple_new(nullptr, "bench player", PA_STREAM_PLAYBACK, nullptr, "tone", &sampleFormat,
                                nullptr, &attributes, nullptr);
        if (stream_) {
            thread_ = std::thread([this] { Run(); });
        }
    }
    ~Player() {
        stop_ = true;
        if (thread_.joinable()) {
            thread_.join();
        }
        if (stream_) {
            pa_simple_free(stream_);
        }
    }
    bool Ok() const { return stream_ != nullptr; }
    void SetTone(bool on) {
        onset_ = 0;
        tone_ = on;
    }
    // When the first tone block was handed over; zero until then.
    Clock::time_point Onset() const { return Clock::time_point(Clock::duration(onset_.load())); }
    bool Started() const { return onset_.load() != 0; }

private:
    static constexpr uint32_t kRate = 48000;
    void Run() {
        std::vector<float> block(2 * kRate / 200);
        size_t frame = 0;
        while (!stop_) {
            const bool tone = tone_.load();
            for (size_t i = 0; i < block.size() / 2; ++i, ++frame) {
                const float value =
                    tone ? 0.5f * std::sin(2.0f * static_cast<float>(M_PI) * 1000.0f * frame / kRate) : 0.0f;
                block[2 * i] = block[2 * i + 1] = value;
            }
            if (tone && onset_.load() == 0) {
                onset_ = Clock::now().time_since_epoch().count();
            }
            if (pa_simple_write(stream_, block.data(), block.size() * sizeof(float), nullptr) < 0) {
                return;
            }
        }
    }
    pa_simple* stream_ = nullptr;
    std::atomic<bool> stop_{false};
    std::atomic<bool> tone_{false};
    std::atomic<Clock::rep> onset_{0};
    std::thread thread_;
};

// A private server, the capture of its default output's monitor and a player on that output.
struct ServerRig {
    PrivateServer server; // first: it points PULSE_SERVER at itself
    PulseLoopbackSource source{"bench"};
    Player player;

    // Why the rig cannot be used, or null when the capture has opened and the output renders in
    // small blocks.
    const char* Problem() {
        if (!server.Ready()) {
            return "no private sound server (pulseaudio not installed?)";
        }
        if (!WaitForCapture(source) || !player.Ok()) {
            return "capture or player did not open";
        }
        server.server->RenderInSmallBlocks();
        return nullptr;
    }
};

// The iterations of a latency benchmark through the server: the tone switched on at a random point
// of `period` microseconds, timed from its onset until `watch` marks it, then off again until
// `quiet()`. The worst delay goes into the counters.
void TimeToneOnsets(benchmark::State& state, Player& player, OnsetWatch& watch, int period,
                    const std::function<bool()>& quiet, const char* unheard) {
    std::mt19937 random(7);
    std::uniform_int_distribution<int> phase(0, period);
    double worst = 0;
    for (auto _ : state) {
        std::this_thread::sleep_for(std::chrono::microseconds(phase(random)));
        watch.Arm();
        player.SetTone(true);
        if (!WaitUntil([&] { return watch.Heard(); }, 2000ms) || !player.Started()) {
            state.SkipWithError(unheard);
            break;
        }
        const double seconds = std::chrono::duration<double>(watch.HeardAt() - player.Onset()).count();
        worst = std::max(worst, seconds);
        state.SetIterationTime(std::max(seconds, 0.0));
        player.SetTone(false);
        WaitUntil(quiet, 2000ms);
        std::this_thread::sleep_for(50ms);
    }
    state.counters["worst_ms"] = worst * 1000;
}

// A tone handed to the sound server (private, null output) until its level report: the player's
// buffer, the output's block, the capture's 10 ms fragments and the reporter's 33 ms polls.
void BM_LevelLatencyThroughServer(benchmark::State& state) {
    ServerRig rig;
    if (const char* problem = rig.Problem()) {
        state.SkipWithError(problem);
        return;
    }
    PulseLoopbackSource& source = rig.source;
    Player& player = rig.player;
    LevelWatch watch;
    LevelReporter reporter(source, [&](std::optional<int16_t> sample) { watch.Report(sample); });
    reporter.Start();
    std::this_thread::sleep_for(200ms);
    TimeToneOnsets(
        state, player, watch, 33'000, [&] { return watch.LastLevel() == 0; }, "the tone was never reported");
    reporter.Stop();
}
BENCHMARK(BM_LevelLatencyThroughServer)->UseManualTime()->Iterations(30)->Unit(benchmark::kMillisecond);

// A tone handed to the sound server until the first light frame of the music picture that shows it
// has reached the simulated keyboard: the player's buffer, the output's block, the capture's
// fragments, the visualizer's 15 ms frames, the worker's 16 ms passes and the frame's six parts.
// White foreground on a black background: while silent every key is dark and nothing is sent, so
// the first frame sent after the onset is the one that reflects it.
void BM_LightFrameLatencyThroughServer(benchmark::State& state) {
    ServerRig rig;
    if (const char* problem = rig.Problem()) {
        state.SkipWithError(problem);
        return;
    }
    PulseLoopbackSource& source = rig.source;
    Player& player = rig.player;

    const ModeEntry cable = SimCableA();
    auto clock = std::make_shared<SystemClock>();
    auto hid = std::make_shared<SimulatedHid>(clock);
    HidDeviceManager manager{hid, clock};
    manager.AddKnown(KnownDevice{0x1209, 0x0004, L"", 101, 0, L"VID_1209&PID_0004&MI_02"});
    ShownWindow window;
    DeviceLink link{manager, *clock, window};
    link.SetModes({cable});
    link.SetDeviceType(101);
    auto keyboard = hid->PlugIn(cable);
    link.Rescan();
    link.UpdateConnection();
    while (link.PendingJobs() > 0) {
        link.RunPass();
    }
    const DeviceDefinition layout = SimGridLayout();
    ConfigStore store; // not opened: the frames need no rows
    LightingState lighting;
    lighting.featureBits = kLightMusic;
    InMemoryKeyColourView view(layout.keys);
    LightingJobs jobs(manager, *clock, store, lighting, layout, view);
    MusicLighting music(source);
    MusicSettings settings;
    settings.foregroundType = 1; // white
    settings.backgroundType = 0; // black
    music.SetMusicSettings(settings);
    music.SetMusicEnabled(true);
    jobs.SetMusicColourSource(music.ColourSource(layout));
    OnsetWatch watch;
    std::atomic<bool> lastLit{false};
    link.SetFrameStreamer([&] {
        const bool lit = jobs.StreamFrame() == FrameStreamer::Outcome::Sent;
        lastLit = lit;
        if (lit) {
            watch.Mark();
        }
    });
    DeviceWorker worker(link);
    worker.Start();
    std::this_thread::sleep_for(300ms);
    TimeToneOnsets(
        state, player, watch, 16'000, [&] { return !lastLit.load(); }, // the keys dark again
        "no light frame showed the tone");
    worker.Stop();
    music.Stop();
}
BENCHMARK(BM_LightFrameLatencyThroughServer)->UseManualTime()->Iterations(30)->Unit(benchmark::kMillisecond);

double ProcessCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

double ThreadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// CPU of the capture (the client library's loop thread) and the reporter thread per second of a
// tone played by another process: the process's CPU clock less the idle main thread's, and the
// reporter thread's own clock read in its callback.
void BM_CaptureAndReporterCpu(benchmark::State& state) {
    PrivateServer server;
    if (!server.Ready()) {
        state.SkipWithError("no private sound server (pulseaudio not installed?)");
        return;
    }
    PulseLoopbackSource source("bench");
    if (!WaitForCapture(source)) {
        state.SkipWithError("capture did not open");
        return;
    }
    test::PulseServer::Tone tone(*server.server, "a", 1000.0f, 0.5f, 30.0, static_cast<int>(state.range(0)));
    server.server->RenderInSmallBlocks();
    std::atomic<double> reporterCpu{0};
    std::atomic<int> loud{0};
    LevelReporter reporter(source, [&](std::optional<int16_t> sample) {
        reporterCpu = ThreadCpuSeconds();
        loud += LevelOf(sample) > 0;
    });
    reporter.Start();
    std::this_thread::sleep_for(300ms);
    double process = 0;
    double reporterShare = 0;
    double wall = 0;
    for (auto _ : state) {
        const double process0 = ProcessCpuSeconds() - ThreadCpuSeconds();
        const double reporter0 = reporterCpu.load();
        const auto start = Clock::now();
        std::this_thread::sleep_for(1s);
        const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
        process += ProcessCpuSeconds() - ThreadCpuSeconds() - process0;
        reporterShare += reporterCpu.load() - reporter0;
        wall += elapsed;
    }
    reporter.Stop();
    state.counters["cpu_percent_capture_and_reporter"] = 100 * process / wall;
    state.counters["cpu_percent_reporter"] = 100 * reporterShare / wall;
    state.counters["loud_polls"] = loud.load();
}
// Argument: the player's latency in ms (0: its default, as a music player leaves it; 20: a
// low-latency player, with which the null output handed its monitor about 400 blocks a second here).
BENCHMARK(BM_CaptureAndReporterCpu)->Arg(0)->Arg(20)->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace kw
