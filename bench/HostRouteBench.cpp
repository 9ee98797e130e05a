// The host route's own costs: from a key event of the filter to the report written by the
// virtual device, and how closely macro events keep to their planned times.

#include "app/device/hostroute/FilterMonitor.h"
#include "app/device/hostroute/Kbvirt.h"
#include "app/device/hostroute/backends/InMemoryFilterBackend.h"
#include "app/device/hostroute/backends/InMemoryVirtualBackend.h"
#include "app/keys/KeyHandler.h"
#include "app/keys/MacroPlayer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <pthread.h>
#include <sched.h>
#include <thread>
#include <time.h>

namespace kw {
namespace {

using Clock = std::chrono::steady_clock;

class BenchStore : public HostKeyStore {
public:
    int ListKeyFunctions(int, int, std::vector<KeyFunction>& records) override {
        records = keys;
        return static_cast<int>(records.size());
    }
    bool GetMacro(int macroId, MacroRecord& record) override {
        if (macroId != macro.macro_id)
            return false;
        record = macro;
        return true;
    }
    int ListMacroItems(int macroId, std::vector<MacroItem>& result) override {
        result = macroId == macro.macro_id ? items : std::vector<MacroItem>{};
        return static_cast<int>(result.size());
    }
    bool GetKeyExtra(int, KeyExtra&) override { return false; }

    std::vector<KeyFunction> keys;
    MacroRecord macro;
    std::vector<MacroItem> items;
};

class NoQueue : public MacroQueue {
public:
    bool Empty() const override { return true; }
    void Post(int) override {}
};

class BenchWindow : public HostWindow {
public:
    int CurrentProfile() const override { return 1; }
    int CurrentLayer() const override { return 0; }
    void SwitchProfile(int) override {}
    void PostToUiThread(std::function<void()>) override {}
};

double Percentile(std::vector<double> values, double fraction) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t index =
        std::min(values.size() - 1, static_cast<size_t>(fraction * static_cast<double>(values.size())));
    return values[index];
}

// A watched key mapped to another key (argument 5, B) or to a consumer function (argument 234,
// volume up): inject its press or release into the filter and wait for the report to reach the
// virtual device. Includes waking the listener thread.
void BM_FilterEventToReport(benchmark::State& state) {
    auto virtualBackend = std::make_unique<InMemoryVirtualBackend>();
    InMemoryVirtualBackend* device = virtualBackend.get();
    device->SetKeepFrames(false);
    std::atomic<int64_t> reportedAt{0};
    device->SetObserver([&reportedAt](const InMemoryVirtualBackend::Frame&) {
        reportedAt.store(Clock::now().time_since_epoch().count(), std::memory_order_release);
    });
    Kbvirt kbvirt(std::move(virtualBackend));
    auto filterBackend = std::make_unique<InMemoryFilterBackend>();
    InMemoryFilterBackend* filter = filterBackend.get();
    HidUsbFilter::FilterMonitor monitor(std::move(filterBackend));
    monitor.Open();
    BenchStore store;
    KeyFunction key;
    key.key_code = 30;
    key.macro_type = 2;
    key.macro_value = static_cast<int>(state.range(0));
    store.keys.push_back(key);
    NoQueue queue;
    BenchWindow window;
    MacroPlayer player(kbvirt, store);
    KeyHandler handler(kbvirt, monitor, store, queue, player, window);
    handler.Listen();
    handler.ApplyProfile();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));

    std::vector<double> micros;
    bool pressed = true;
    for (auto _ : state) {
        // The frame count goes up before the observer stamps the frame: wait for the stamp itself.
        reportedAt.store(0, std::memory_order_relaxed);
        const Clock::time_point start = Clock::now();
        filter->Inject(30, pressed);
        int64_t stamp = 0;
        while ((stamp = reportedAt.load(std::memory_order_acquire)) == 0) {
        }
        const Clock::time_point end{Clock::duration(stamp)};
        const double elapsed = std::chrono::duration<double, std::micro>(end - start).count();
        micros.push_back(elapsed);
        state.SetIterationTime(elapsed / 1e6);
        pressed = !pressed;
    }
    monitor.Stop();
    state.counters["p50_us"] = Percentile(micros, 0.50);
    state.counters["p99_us"] = Percentile(micros, 0.99);
    state.counters["max_us"] = Percentile(micros, 1.0);
}
BENCHMARK(BM_FilterEventToReport)->Arg(5)->Arg(234)->UseManualTime()->Iterations(20000);

// A 1000-event macro with the smallest delay: each event's send time against its planned time,
// the player's plan start plus the planned waits. The start-up before the plan (the virtual device
// opened, the macro read from the store) is counted apart (start_us), not in every step. The first
// argument is the player's spin margin in microseconds (0: every wait is slept); cpu_pct is the
// playing thread's processor time against the play's length.
void BM_MacroStepTiming(benchmark::State& state) {
    auto virtualBackend = std::make_unique<InMemoryVirtualBackend>();
    InMemoryVirtualBackend* device = virtualBackend.get();
    Kbvirt kbvirt(std::move(virtualBackend));
    BenchStore store;
    store.macro.macro_id = 1;
    store.macro.play_times = 1;
    for (int i = 0; i < 1000; ++i) {
        MacroItem item;
        item.macro_id = 1;
        item.type = i % 2 == 0 ? 2 : 3;
        item.value = 65; // A
        item.delay_time = 0;
        store.items.push_back(item);
    }
    MacroPlayer player(kbvirt, store);
    player.SetSpinMargin(std::chrono::microseconds(state.range(0)));
    // The second argument 1 plays on a real-time (FIFO) thread when this user may have one: what the
    // waits give when no other thread takes the processor (rt = 1 when it was granted).
    sched_param previous{};
    int previousPolicy = SCHED_OTHER;
    bool realTime = false;
    if (state.range(1) != 0) {
        pthread_getschedparam(pthread_self(), &previousPolicy, &previous);
        sched_param fifo{};
        fifo.sched_priority = 10;
        realTime = pthread_setschedparam(pthread_self(), SCHED_FIFO, &fifo) == 0;
    }

    std::vector<double> late;
    double startUs = 0;
    double cpuShare = 0;
    for (auto _ : state) {
        device->ClearFrames();
        const Clock::time_point start = Clock::now();
        timespec cpuBefore{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpuBefore);
        player.PlayMacro(1);
        timespec cpuAfter{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpuAfter);
        const double wall = std::chrono::duration<double>(Clock::now() - start).count();
        const double cpu = static_cast<double>(cpuAfter.tv_sec - cpuBefore.tv_sec) +
                           static_cast<double>(cpuAfter.tv_nsec - cpuBefore.tv_nsec) / 1e9;
        cpuShare = wall > 0 ? 100.0 * cpu / wall : 0;
        const auto records = device->Records();
        if (records.empty())
            continue;
        startUs = std::chrono::duration<double, std::micro>(player.PlanStart() - start).count();
        for (size_t i = 0; i < store.items.size() && i < records.size(); ++i) {
            const auto planned = player.PlanStart() + MacroPlayer::kMinimumDelay * static_cast<int>(i);
            late.push_back(std::chrono::duration<double, std::micro>(records[i].time - planned).count());
        }
    }
    std::vector<double> absolute;
    for (double error : late)
        absolute.push_back(std::abs(error));
    state.counters["p50_error_us"] = Percentile(absolute, 0.50);
    state.counters["p99_error_us"] = Percentile(absolute, 0.99);
    state.counters["max_error_us"] = Percentile(absolute, 1.0);
    state.counters["early_pct"] =
        late.empty() ? 0
                     : 100.0 *
                           static_cast<double>(
                               std::count_if(late.begin(), late.end(), [](double d) { return d < 0; })) /
                           static_cast<double>(late.size());
    state.counters["start_us"] = startUs;
    state.counters["cpu_pct"] = cpuShare;
    state.counters["rt"] = realTime ? 1 : 0;
    if (realTime)
        pthread_setschedparam(pthread_self(), previousPolicy, &previous);
}
BENCHMARK(BM_MacroStepTiming)
    ->Args({0, 0})
    ->Args({50, 0})
    ->Args({100, 0})
    ->Args({100, 1})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace
} // namespace kw
