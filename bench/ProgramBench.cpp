// The real program on a private Xvfb, measured from outside as a user would see it: from starting
// the process to its window's first frame on the screen, the processor time it takes while its
// window is open and nothing changes, and its resident memory. The simulated keyboard is
// connected; nothing is installed (--no-host-route); every run has fresh data and settings folders.

#include "bench/BenchXvfb.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// One run of the program with folders of its own.
class Program {
public:
    explicit Program(const std::string& display) {
        char pattern[] = "/tmp/kw-bench-XXXXXX";
        folder_ = mkdtemp(pattern);
        std::filesystem::create_directories(folder_ + "/run");
        std::filesystem::permissions(folder_ + "/run", std::filesystem::perms::owner_all);
        start_ = Clock::now();
        pid_ = fork();
        if (pid_ == 0) {
            setenv("DISPLAY", display.c_str(), 1);
            setenv("KEYWRIGHT_PRODUCT_DIR", KW_PRODUCT_SOURCE_DIR, 1);
            setenv("XDG_DATA_HOME", (folder_ + "/data").c_str(), 1);
            setenv("XDG_CONFIG_HOME", (folder_ + "/config").c_str(), 1);
            setenv("XDG_RUNTIME_DIR", (folder_ + "/run").c_str(), 1);
            execl(KW_KEYWRIGHT_BINARY, KW_KEYWRIGHT_BINARY, "--simulate", "--no-host-route",
                  static_cast<char*>(nullptr));
            _exit(127);
        }
    }
    ~Program() {
        Stop();
        std::error_code error;
        std::filesystem::remove_all(folder_, error);
    }

    void Stop() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
    }

    // Milliseconds from the start to the window's first pixels on the screen (its centre is no
    // longer the white root); negative when none came within 10 s.
    double WaitForFirstFrame(Display* display) const {
        while (Clock::now() - start_ < std::chrono::seconds(10)) {
            if (!CentreIsRoot(display)) {
                return std::chrono::duration<double, std::milli>(Clock::now() - start_).count();
            }
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        return -1;
    }

    static bool CentreIsRoot(Display* display) {
        const int x = DisplayWidth(display, DefaultScreen(display)) / 2;
        const int y = DisplayHeight(display, DefaultScreen(display)) / 2;
        XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, 1, 1, AllPlanes, ZPixmap);
        if (!image) {
            return true;
        }
        const unsigned long pixel = XGetPixel(image, 0, 0) & 0xFFFFFF;
        XDestroyImage(image);
        return pixel == 0xFFFFFF;
    }

    // User and system time so far, in clock ticks.
    long CpuTicks() const {
        std::ifstream stat("/proc/" + std::to_string(pid_) + "/stat");
        std::string line;
        std::getline(stat, line);
        // The fields after the command's closing parenthesis: state is field 3, utime 14, stime 15.
        std::istringstream fields(line.substr(line.rfind(')') + 2));
        std::vector<std::string> values;
        for (std::string value; fields >> value;) {
            values.push_back(value);
        }
        return values.size() > 12 ? std::stol(values[11]) + std::stol(values[12]) : -1;
    }

    // A "Vm..." line of /proc/PID/status in kB.
    long StatusKb(const std::string& key) const {
        std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
        for (std::string line; std::getline(status, line);) {
            if (line.rfind(key + ":", 0) == 0) {
                return std::stol(line.substr(key.size() + 1));
            }
        }
        return -1;
    }

private:
    std::string folder_;
    pid_t pid_ = -1;
    Clock::time_point start_;
};

void BM_ProgramStartToFirstFrame(benchmark::State& state) {
    const std::string& name = BenchDisplay();
    Display* display = name.empty() ? nullptr : XOpenDisplay(name.c_str());
    if (!display) {
        state.SkipWithError("needs Xvfb");
        return;
    }
    double total = 0;
    double worst = 0;
    for (auto _ : state) {
        Program program(name);
        const double ms = program.WaitForFirstFrame(display);
        if (ms < 0) {
            state.SkipWithError("no frame within 10 s");
            break;
        }
        total += ms;
        worst = std::max(worst, ms);
        state.PauseTiming();
        // The killed window leaves the screen before the next start is timed.
        program.Stop();
        for (int i = 0; i < 1000 && !Program::CentreIsRoot(display); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        state.ResumeTiming();
    }
    XCloseDisplay(display);
    state.counters["first_frame_ms"] = benchmark::Counter(total, benchmark::Counter::kAvgIterations);
    state.counters["worst_ms"] = worst;
}
BENCHMARK(BM_ProgramStartToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(8)->UseRealTime();

// Processor time over 30 s with the window open on the connected simulated keyboard and nothing
// changing, as a share of one core; resident memory at the end and at its peak.
void BM_ProgramIdle(benchmark::State& state) {
    const std::string& name = BenchDisplay();
    Display* display = name.empty() ? nullptr : XOpenDisplay(name.c_str());
    if (!display) {
        state.SkipWithError("needs Xvfb");
        return;
    }
    constexpr int kSeconds = 30;
    for (auto _ : state) {
        Program program(name);
        if (program.WaitForFirstFrame(display) < 0) {
            state.SkipWithError("no frame within 10 s");
            break;
        }
        std::this_thread::sleep_for(std::chrono::seconds(2)); // the first connection's jobs
        const long before = program.CpuTicks();
        std::this_thread::sleep_for(std::chrono::seconds(kSeconds));
        const long after = program.CpuTicks();
        const double ticks = static_cast<double>(sysconf(_SC_CLK_TCK));
        state.counters["idle_cpu_percent"] = 100.0 * static_cast<double>(after - before) / (ticks * kSeconds);
        state.counters["rss_mb"] = static_cast<double>(program.StatusKb("VmRSS")) / 1024.0;
        state.counters["peak_rss_mb"] = static_cast<double>(program.StatusKb("VmHWM")) / 1024.0;
    }
    XCloseDisplay(display);
}
BENCHMARK(BM_ProgramIdle)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

} // namespace
