// VellumUI: repainting a full dialog, a hover repaint, routing a mouse move through nested panels and
// the gallery's start to its first presented frame.

#include "bench/BenchDialog.h"
#include "bench/BenchXvfb.h"
#include "tools/vellum-gallery/GalleryButton.h"
#include "ui/framework/Clock.h"
#include "ui/framework/MDialog.h"
#include "ui/framework/MPanel.h"
#include "ui/framework/MRender.h"
#include "ui/framework/OffscreenWindowSystem.h"
#include "ui/framework/WindowApi.h"

#include <benchmark/benchmark.h>

#include <X11/Xlib.h>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

using namespace vellum;
using kw::gallery::GalleryButton;
using vellum::bench::BenchDialog;
using vellum::bench::UseOffscreen;

// A 1280 x 720 dialog holding 200 buttons with gradient faces and mixed Latin and Chinese titles.
struct BusyDialog : BenchDialog {
    std::vector<GalleryButton*> buttons;

    // Twenty columns at a 63-pixel pitch and ten rows at a 69-pixel pitch, each button 58 x 40:
    // button 57 is column 17, row 2, at (1079, 158)-(1137, 198). Odd indices get the Chinese
    // prefix.
    BusyDialog() : BenchDialog(1280, 720) {
        for (int i = 0; i < 200; ++i) {
            const int col = i % 20;
            const int row = i / 20;
            const std::wstring title = (i % 2 ? L"键 " : L"Key ") + std::to_wstring(i);
            buttons.push_back(dialog.CreateControl<GalleryButton>(
                100 + i, CRect(8 + col * 63, 20 + row * 69, 8 + col * 63 + 58, 20 + row * 69 + 40),
                title.c_str()));
        }
    }
};

void BM_FullRepaintWarm(benchmark::State& state) {
    BusyDialog d;
    // The untimed first Compose draws the pictures and shapes the text, so the loop measures
    // repaints of an already drawn dialog.
    d.Compose(CRect(0, 0, 1280, 720));
    for (auto _ : state) {
        d.Compose(CRect(0, 0, 1280, 720));
        benchmark::DoNotOptimize(d.buffer);
    }
}
BENCHMARK(BM_FullRepaintWarm)->Unit(benchmark::kMillisecond);

void BM_FullRepaintCold(benchmark::State& state) {
    BusyDialog d;
    d.Compose(CRect(0, 0, 1280, 720)); // shapes the text once; the pictures are thrown away below
    for (auto _ : state) {
        // Clearing each button's picture is kept out of the timing, so only the redraw from
        // scratch is measured.
        state.PauseTiming();
        for (GalleryButton* b : d.buttons) {
            b->SetUpdate(0, 0);
        }
        state.ResumeTiming();
        d.Compose(CRect(0, 0, 1280, 720));
        benchmark::DoNotOptimize(d.buffer);
    }
}
BENCHMARK(BM_FullRepaintCold)->Unit(benchmark::kMillisecond);

void BM_HoverRepaintOneControl(benchmark::State& state) {
    BusyDialog d;
    d.Compose(CRect(0, 0, 1280, 720));
    GalleryButton* b = d.buttons[57];
    const CRect r = b->GetRect();
    bool inside = false;
    for (auto _ : state) {
        // The pointer alternates between the button's centre and (-1, -1), off the dialog. Every
        // iteration therefore changes the hover state, and only that button's rectangle is
        // recomposed.
        inside = !inside;
        b->OnMouseMove(0, inside ? r.CenterPoint() : CPoint(-1, -1));
        d.Compose(r);
        benchmark::DoNotOptimize(d.buffer);
    }
}
BENCHMARK(BM_HoverRepaintOneControl)->Unit(benchmark::kMicrosecond);

void BM_MouseMoveThreePanelsDeep(benchmark::State& state) {
    UseOffscreen();
    MDialog dialog;
    dialog.Create(0, L"bench", WS_POPUP, 0, CRect(0, 0, 1280, 720));
    MObject* parent = &dialog;
    MPanel* panel = nullptr;
    CRect rect(0, 0, 1280, 720);
    // Each panel sits 20 pixels in from its parent on every side, so the innermost one ends at
    // (60, 60)-(1220, 660). The first panel goes to the dialog and each later one into the
    // previous panel.
    for (int depth = 0; depth < 3; ++depth) {
        rect.DeflateRect(20, 20);
        auto owned = std::make_unique<MPanel>(parent, 200 + depth, rect);
        MPanel* next = owned.get();
        if (panel) {
            panel->AddControl(std::move(owned));
        } else {
            dialog.AddControl(std::move(owned));
        }
        panel = next;
        parent = next;
    }
    // Lays out a 10 x 10 grid of 90 x 40 buttons at 100- and 50-pixel pitch inside the innermost
    // panel.
    for (int i = 0; i < 100; ++i) {
        const int x = rect.left + (i % 10) * 100;
        const int y = rect.top + (i / 10) * 50;
        panel->CreateControl<GalleryButton>(1000 + i, CRect(x, y, x + 90, y + 40), L"b");
    }
    PaintManager& pm = dialog.GetPaintManager();
    int n = 0;
    for (auto _ : state) {
        const int i = n++ % 100;
        // Each move hits the centre of button i, 45 and 20 pixels into it, cycling through all 100
        // buttons. It goes straight to the paint manager rather than through the message queue.
        const int x = rect.left + (i % 10) * 100 + 45;
        const int y = rect.top + (i / 10) * 50 + 20;
        pm.OnWindowMessage(WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
    }
    DestroyWindow(dialog.GetSafeHwnd());
    // The moves invalidated the window; nothing needs painting after the run.
    MSG msg;
    // Drains the queued messages until none remain or WM_QUIT arrives.
    while (PeekMessageW(msg, 0, true)) {
        if (msg.message == WM_QUIT) {
            break;
        }
    }
}
BENCHMARK(BM_MouseMoveThreePanelsDeep)->Unit(benchmark::kMicrosecond);

void BM_GalleryStartToFirstFrame(benchmark::State& state) {
    const std::string& display = BenchDisplay();
    // The benchmark is skipped when there is no bench display or the gallery program is not
    // executable.
    if (display.empty() || access(KW_GALLERY_PATH, X_OK) != 0) {
        state.SkipWithError("needs Xvfb and the vellum-gallery program");
        return;
    }
    double reported = 0;
    for (auto _ : state) {
        // The shell that popen starts sets DISPLAY for the child only. fscanf reads the line the
        // child prints, and an iteration whose output does not match adds 0 to the average.
        std::string command = "DISPLAY=" + display + " " + KW_GALLERY_PATH + " --exit-after-first-frame";
        FILE* pipe = popen(command.c_str(), "r");
        if (!pipe) {
            state.SkipWithError("cannot start the gallery");
            return;
        }
        double ms = 0;
        if (std::fscanf(pipe, "first frame after %lf ms", &ms) == 1) {
            reported += ms;
        }
        pclose(pipe);
    }
    // The gallery's own figure: from main() to the first presented frame.
    state.counters["first_frame_ms"] = benchmark::Counter(reported, benchmark::Counter::kAvgIterations);
}
// Uses real time because the work happens in a child process, with a fixed 10 iterations.
BENCHMARK(BM_GalleryStartToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

} // namespace
