// The colour wheel's pick: moving the thumb to a new place inside the wheel, reading the colour there
// from the wheel picture and reporting it (the repaint request included), on the product's wheel
// picture stretched over a 140 × 140 wheel and on the wheel the control draws itself. Each iteration
// picks two places, so that every pick moves the thumb.

#include "bench/BenchDialog.h"
#include "ui/controls/CirclePalette.h"
#include "ui/framework/Manager.h"

#include <benchmark/benchmark.h>

namespace {

using namespace vellum;
using vellum::bench::BenchDialog;

struct WheelDialog : BenchDialog {
    CirclePalette* wheel = nullptr;

    explicit WheelDialog(bool productPicture) : BenchDialog(200, 200) {
        Manager::SetProgramFolder(KW_PRODUCT_SOURCE_DIR);
        wheel = dialog.CreateControl<CirclePalette>(1, CRect(30, 30, 170, 170));
        if (productPicture && !wheel->SetImage(L"img_circlepalette.png", 1)) {
            wheel = nullptr;
        }
    }
};

void Pick(benchmark::State& state, bool productPicture) {
    WheelDialog d(productPicture);
    if (!d.wheel) {
        state.SkipWithError("the product's wheel picture did not load");
        return;
    }
    const CPoint places[2] = {CPoint(80, 120), CPoint(140, 75)};
    for (auto _ : state) {
        for (const CPoint& p : places) {
            d.wheel->MoveThumbPos(p);
        }
        benchmark::DoNotOptimize(d.wheel->GetSelectColor());
    }
    state.counters["per_pick_us"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 2,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_WheelPickProductPicture(benchmark::State& state) {
    Pick(state, true);
}
BENCHMARK(BM_WheelPickProductPicture)->Unit(benchmark::kMicrosecond);

void BM_WheelPickDrawnWheel(benchmark::State& state) {
    Pick(state, false);
}
BENCHMARK(BM_WheelPickDrawnWheel)->Unit(benchmark::kMicrosecond);

// A pick and the repaint of the wheel it asks for, composed as the window's paint does.
void BM_WheelPickAndRepaint(benchmark::State& state) {
    WheelDialog d(true);
    if (!d.wheel) {
        state.SkipWithError("the product's wheel picture did not load");
        return;
    }
    const CPoint places[2] = {CPoint(80, 120), CPoint(140, 75)};
    const CRect area(30, 30, 170, 170);
    for (auto _ : state) {
        for (const CPoint& p : places) {
            d.wheel->MoveThumbPos(p);
            d.Compose(area);
        }
        benchmark::DoNotOptimize(d.buffer);
    }
    state.counters["per_pick_us"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 2,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_WheelPickAndRepaint)->Unit(benchmark::kMicrosecond);

} // namespace
