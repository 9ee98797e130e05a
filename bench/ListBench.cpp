// VellumUI lists: one wheel notch and the repaint that follows, for a DListBox and a CRecordList of
// 10 000 rows, composed into an off-screen surface. Only the rows in view are drawn, so the figure
// should not depend on the row count.

#include "bench/BenchDialog.h"
#include "ui/controls/CRecordList.h"
#include "ui/controls/DListBox.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using namespace vellum;

constexpr int kRows = 10000;
const CRect kListRect(10, 10, 460, 370);

struct ListDialog : bench::BenchDialog {
    ListDialog() : BenchDialog(480, 400) {}
    void Compose() { BenchDialog::Compose(kListRect); }
};

// Wheel notches alternate down and up around the middle of the list, so every one moves it.
template <class List> void WheelAndRepaint(benchmark::State& state, ListDialog& d, List* list) {
    const CPoint centre = kListRect.CenterPoint();
    d.Compose();
    unsigned down = 1;
    for (auto _ : state) {
        list->OnControlScroll(0, down, centre);
        d.Compose();
        down ^= 1u;
        benchmark::DoNotOptimize(d.buffer);
    }
}

void BM_DListBoxWheelRepaint(benchmark::State& state) {
    ListDialog d;
    auto* list = d.dialog.CreateControl<DListBox>(1, kListRect);
    for (int i = 0; i < kRows; ++i) {
        list->AddString(((i % 2 ? L"配置 " : L"Profile ") + std::to_wstring(i)).c_str(), 0);
    }
    list->SetCurSel(kRows / 2);
    WheelAndRepaint(state, d, list);
}
BENCHMARK(BM_DListBoxWheelRepaint)->Unit(benchmark::kMicrosecond);

void BM_RecordListWheelRepaint(benchmark::State& state) {
    ListDialog d;
    auto* list = d.dialog.CreateControl<CRecordList>(1, kListRect);
    for (int i = 0; i < kRows; ++i) {
        list->AddString(L"Key " + std::to_wstring(i % 26), 2 + i % 2, 4 + i % 26, 10 + i % 90);
    }
    list->SetCurSel(kRows / 2);
    list->GetScrollVertical()->SetPosition(list->GetScrollVertical()->GetRange() / 2);
    WheelAndRepaint(state, d, list);
}
BENCHMARK(BM_RecordListWheelRepaint)->Unit(benchmark::kMicrosecond);

} // namespace
