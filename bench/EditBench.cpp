// Typing into an open edit field: one character typed (and one taken back with Backspace) in a
// 200-character field, each followed by the repaint of the field the window would make, composed
// off-screen as the window's paint does. Also the same through an open MEdit, whose title follows.

#include "bench/BenchDialog.h"
#include "ui/controls/EditField.h"
#include "ui/controls/MEdit.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using namespace vellum;
using vellum::bench::BenchDialog;

// 200 characters of mixed Latin and Chinese text.
std::wstring LongText() {
    std::wstring text;
    while (text.size() < 200) {
        text += L"Keyboard 键盘 lighting 灯光 ";
    }
    text.resize(200);
    return text;
}

struct EditDialog : BenchDialog {
    CRect area;

    EditDialog() : BenchDialog(640, 120) {}
    // A typed character and a Backspace, each repainted.
    void TypeAndTakeBack(wchar_t ch) {
        Paint().OnWindowMessage(WM_CHAR, ch, 0);
        Compose(area);
        Paint().OnWindowMessage(WM_KEYDOWN, VK_BACK, 0);
        Compose(area);
    }
    // Types `ch` and takes it back on every iteration; reports the time one edit takes.
    void Measure(benchmark::State& state, wchar_t ch) {
        for (auto _ : state) {
            TypeAndTakeBack(ch);
            benchmark::DoNotOptimize(buffer);
        }
        state.counters["per_edit_us"] =
            benchmark::Counter(static_cast<double>(state.iterations()) * 2,
                               benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    }
};

void BM_TypeIntoOpenField(benchmark::State& state) {
    EditDialog d;
    auto* field = d.dialog.CreateControl<EditField>(5, CRect(20, 40, 420, 68));
    field->SetColors(ARGB(0xFFFFFFFF), ARGB(0xFF061835));
    field->SetLimitText(0);
    field->SetText(LongText());
    field->Open();
    // Typing in the middle of the text or at its end.
    field->SetSel(static_cast<int>(state.range(0)), static_cast<int>(state.range(0)));
    d.area = field->GetRect();
    d.Compose(CRect(0, 0, 640, 120));
    d.Measure(state, L'中');
    field->Close();
}
BENCHMARK(BM_TypeIntoOpenField)->Arg(100)->Arg(200)->Unit(benchmark::kMicrosecond);

void BM_TypeIntoOpenTextBox(benchmark::State& state) {
    EditDialog d;
    auto* edit = d.dialog.CreateControl<MEdit>(7, CRect(20, 30, 420, 66), L"Name");
    edit->SetLimitText(0);
    edit->SetTitle(LongText().c_str());
    edit->ShowEdit();
    d.area = edit->GetRect();
    d.Compose(CRect(0, 0, 640, 120));
    d.Measure(state, L'a');
    edit->HideEdit();
}
BENCHMARK(BM_TypeIntoOpenTextBox)->Unit(benchmark::kMicrosecond);

} // namespace
