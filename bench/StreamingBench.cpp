// The screen mode's two rates, measured in real time:
//  - light frames a second that reach the simulated keyboard through a real DeviceLink worker thread,
//    with the 1 ms pauses between the parts of a frame (the worker's 16 ms cadence allows 62.5);
//  - the CPU the screen thread spends capturing and reducing a 1920 × 1080 screen of a private Xvfb
//    at its 30 captures a second, as a share of one core (the thread's own CPU clock), beside what the
//    X server spends answering it.
// Each benchmark runs once for a few seconds of wall time and reports its figures as counters.

#include "app/device/link/DeviceWorker.h"
#include "app/device/link/SystemClock.h"
#include "app/device/protocol/InMemoryKeyColourView.h"
#include "app/lighting/LightingJobs.h"
#include "app/lighting/screen/ScreenGrabber.h"
#include "app/lighting/screen/ScreenSync.h"
#include "bench/SimStreamingRig.h"
#include "sim/SimCommandLog.h"
#include "sim/SimulatedHid.h"
#include "tests/support/XvfbServer.h"

#include <benchmark/benchmark.h>

#include <X11/Xlib.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace kw {
namespace {

using namespace std::chrono_literals;

constexpr auto kRun = 4s;

void BM_StreamedFramesPerSecond(benchmark::State& state) {
    auto clock = std::make_shared<SystemClock>();
    auto hid = std::make_shared<SimulatedHid>(clock);
    HidDeviceManager manager{hid, clock};
    manager.AddKnown(KnownDevice{0x1209, 0x0004, L"", 101, 0, L"VID_1209&PID_0004&MI_02"});
    ShownWindow window;
    DeviceLink link{manager, *clock, window};
    link.SetModes({SimCableA()});
    link.SetDeviceType(101);
    auto keyboard = hid->PlugIn(SimCableA());
    link.Rescan();
    link.UpdateConnection();
    while (link.PendingJobs() > 0) {
        link.RunPass();
    }

    ConfigStore store; // not opened: the frames need no rows
    LightingState lighting;
    lighting.featureBits = kLightScreen;
    const DeviceDefinition layout = SimGridLayout();
    InMemoryKeyColourView view(layout.keys);
    LightingJobs jobs(manager, *clock, store, lighting, layout, view);
    jobs.Register(link);
    std::atomic<uint32_t> tick{0};
    jobs.SetScreenColourSource([&](int row, int column) { return 0x101010u + tick.load() + row + column; });
    std::atomic<int> passes{0};
    link.SetFrameStreamer([&] {
        ++tick;
        ++passes;
        jobs.StreamFrame();
    });

    double frames = 0, seconds = 0;
    for (auto _ : state) {
        keyboard->ClearReports();
        passes = 0;
        DeviceWorker worker(link);
        const auto start = std::chrono::steady_clock::now();
        worker.Start();
        std::this_thread::sleep_for(kRun);
        worker.Stop();
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        frames = static_cast<double>(DecodeSimReports(keyboard->Reports(), false).streamFrames.size());
        state.SetIterationTime(seconds);
    }
    state.counters["frames_per_second"] = frames / seconds;
    state.counters["passes_per_second"] = passes.load() / seconds;
}
BENCHMARK(BM_StreamedFramesPerSecond)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

// CPU time of the calling thread.
double ThreadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + now.tv_nsec / 1e9;
}

// User and system time of the Xvfb this process started (its child), in seconds; 0 when not found.
double ServerCpuSeconds() {
    const long ticks = sysconf(_SC_CLK_TCK);
    DIR* proc = opendir("/proc");
    if (!proc) {
        return 0;
    }
    double total = 0;
    while (dirent* entry = readdir(proc)) {
        std::ifstream file(std::string("/proc/") + entry->d_name + "/stat");
        std::string line;
        if (!file || !std::getline(file, line)) {
            continue;
        }
        const size_t close = line.rfind(')');
        if (close == std::string::npos || line.find("(Xvfb)") == std::string::npos) {
            continue;
        }
        std::istringstream fields(line.substr(close + 2));
        std::string skip;
        long ppid = 0;
        fields >> skip >> ppid;
        if (ppid != getpid()) {
            continue;
        }
        for (int i = 0; i < 9; ++i) {
            fields >> skip;
        }
        long utime = 0, stime = 0;
        fields >> utime >> stime;
        total += static_cast<double>(utime + stime) / static_cast<double>(ticks);
    }
    closedir(proc);
    return total;
}

// The grabber, with the CPU its captures take on the screen thread added up.
class MeasuredGrabber : public ScreenGridSource {
public:
    MeasuredGrabber(std::unique_ptr<ScreenGrabber> grabber, std::atomic<double>& cpu)
        : grabber_(std::move(grabber)), cpu_(cpu) {}
    bool Capture(ScreenGrid& grid) override {
        const double before = ThreadCpuSeconds();
        const bool captured = grabber_->Capture(grid);
        cpu_ = cpu_.load() + ThreadCpuSeconds() - before;
        return captured;
    }

private:
    std::unique_ptr<ScreenGrabber> grabber_;
    std::atomic<double>& cpu_;
};

// A screen with something on it: coloured bands over the root.
void PaintScreen(const char* display) {
    Display* dpy = XOpenDisplay(display);
    if (!dpy) {
        return;
    }
    const Window root = DefaultRootWindow(dpy);
    GC gc = XCreateGC(dpy, root, 0, nullptr);
    for (int band = 0; band < 16; ++band) {
        XSetForeground(dpy, gc, 0x102030UL * static_cast<unsigned long>(band + 1) & 0xFFFFFF);
        XFillRectangle(dpy, root, gc, band * 120, 0, 120, 1080);
    }
    XFreeGC(dpy, gc);
    XSync(dpy, False);
    XCloseDisplay(dpy);
}

// Argument: 1 with shared memory, 0 with plain XGetImage.
void BM_ScreenCapture1080p(benchmark::State& state) {
    const bool shared = state.range(0) != 0;
    test::XvfbServer server("1920x1080x24");
    if (!server.Display()) {
        state.SkipWithError("Xvfb did not start");
        return;
    }
    const std::string display = server.Display();
    PaintScreen(display.c_str());
    ScreenColours colours;
    std::atomic<bool> enabled{true};
    std::atomic<double> cpu{0};
    ScreenSync sync(colours, enabled, [&]() -> std::unique_ptr<ScreenGridSource> {
        auto grabber = ScreenGrabber::Open(display, shared);
        return grabber ? std::make_unique<MeasuredGrabber>(std::move(grabber), cpu) : nullptr;
    });
    sync.SetGrid(21, 6);
    double seconds = 0, serverCpu = 0;
    for (auto _ : state) {
        const double serverBefore = ServerCpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        sync.Start();
        std::this_thread::sleep_for(kRun);
        sync.Stop();
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        serverCpu = ServerCpuSeconds() - serverBefore;
        state.SetIterationTime(seconds);
    }
    const int captures = sync.Captures();
    state.counters["captures_per_second"] = captures / seconds;
    state.counters["capture_cpu_percent"] = 100.0 * cpu.load() / seconds;
    state.counters["cpu_ms_per_capture"] = captures ? 1000.0 * cpu.load() / captures : 0;
    state.counters["x_server_cpu_percent"] = 100.0 * serverCpu / seconds;
    state.counters["failed"] = sync.Failures();
}
BENCHMARK(BM_ScreenCapture1080p)->Arg(1)->Arg(0)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

} // namespace
} // namespace kw
