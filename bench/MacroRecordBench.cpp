// Recording a macro: from a captured key to its row in the event list, and how close the pauses
// recorded from the X server come to the real gaps between keys typed through XTest.

#include "app/keys/KeyLayoutNames.h"
#include "app/keys/MacroRecording.h"
#include "app/keys/MemoryKeyCapture.h"
#include "app/keys/X11KeyCapture.h"
#include "bench/BenchXvfb.h"
#include "ui/controls/CRecordList.h"

#include <benchmark/benchmark.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

namespace kw {
namespace {

using Clock = std::chrono::steady_clock;

class PlainNames : public KeyLayoutNames {
public:
    std::wstring KeyName(int evdevCode) const override { return L"K" + std::to_wstring(evdevCode); }
};

double Percentile(std::vector<double> values, double fraction) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t index =
        std::min(values.size() - 1, static_cast<size_t>(fraction * static_cast<double>(values.size())));
    return values[index];
}

// A key injected into the capture until its row is in the event list: the recording's rules, the
// previous row's delay and the new row.
void BM_CapturedKeyToRow(benchmark::State& state) {
    static const PlainNames names;
    vellum::CRecordList list(nullptr, 236, vellum::CRect(0, 0, 430, 600));
    MacroRecording recording(&names);
    MemoryKeyCapture capture;
    recording.Start(1, 10);
    capture.Start([&](const CapturedKey& key) {
        if (auto step = recording.OnKey(key)) {
            if (step->previousDelay) {
                list.UpdateDelayTime(*step->previousDelay);
            }
            list.AddString(step->event.desc, step->event.type, step->event.value, 0);
        }
    });
    std::vector<double> micros;
    long long at = 0;
    int n = 0;
    for (auto _ : state) {
        if (list.GetItemCount() >= 500) {
            list.DeleteAllItems(); // a long recording, started again
        }
        const int vk = 'A' + (n / 2) % 26;
        const bool press = n % 2 == 0;
        ++n;
        at += 30'000;
        const auto start = Clock::now();
        capture.Inject(vk, press, std::chrono::microseconds(at));
        const auto end = Clock::now();
        const double elapsed = std::chrono::duration<double>(end - start).count();
        micros.push_back(elapsed * 1e6);
        state.SetIterationTime(elapsed);
    }
    state.counters["p50_us"] = Percentile(micros, 0.50);
    state.counters["p99_us"] = Percentile(micros, 0.99);
    state.counters["max_us"] = Percentile(micros, 1.0);
}
BENCHMARK(BM_CapturedKeyToRow)->UseManualTime()->Iterations(20000);

// Keys typed through XTest on a private X server with pauses of 5 to 95 ms, recorded through the
// grabbed keyboard: the recorded delay of each event against the gap measured by the typist.
void BM_RecordedDelayError(benchmark::State& state) {
    const std::string& display = BenchDisplay();
    if (display.empty()) {
        state.SkipWithError("Xvfb is not available");
        return;
    }
    setenv("DISPLAY", display.c_str(), 1);
    Display* typist = XOpenDisplay(display.c_str());
    if (!typist) {
        state.SkipWithError("no display");
        return;
    }
    const KeyCode a = XKeysymToKeycode(typist, XK_a);
    std::vector<double> errors;
    for (auto _ : state) {
        static const PlainNames names;
        MacroRecording recording(&names);
        X11KeyCapture capture;
        std::mutex mutex;
        std::vector<MacroItem> events;
        recording.Start(1, 10);
        if (!capture.Start([&](const CapturedKey& key) {
                std::lock_guard lock(mutex);
                if (auto step = recording.OnKey(key)) {
                    MacroRecording::Apply(*step, events);
                }
            })) {
            state.SkipWithError(capture.Failure().c_str());
            break;
        }
        std::vector<Clock::time_point> sent;
        for (int i = 0; i < 60; ++i) {
            XTestFakeKeyEvent(typist, a, i % 2 == 0 ? True : False, CurrentTime);
            XFlush(typist);
            sent.push_back(Clock::now());
            std::this_thread::sleep_for(std::chrono::milliseconds(5 + (i * 37) % 91));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        capture.Stop();
        std::lock_guard lock(mutex);
        for (size_t i = 0; i + 1 < sent.size() && i + 1 < events.size(); ++i) {
            const double real = std::chrono::duration<double, std::milli>(sent[i + 1] - sent[i]).count();
            errors.push_back(std::abs(events[i].delay_time - real));
        }
        state.counters["events"] = static_cast<double>(events.size());
    }
    XCloseDisplay(typist);
    state.counters["p50_error_ms"] = Percentile(errors, 0.50);
    state.counters["p99_error_ms"] = Percentile(errors, 0.99);
    state.counters["max_error_ms"] = Percentile(errors, 1.0);
}
BENCHMARK(BM_RecordedDelayError)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace kw
