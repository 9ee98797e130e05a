// The wait dialog's animation: what one 10 ms animation tick costs, with the repaint of the frames it
// moves on (a 100 x 100 eight-frame "loading.gif" of 40 ms frames, so every fourth tick repaints the
// layered 102 x 102 window), and a tick on which no frame is due. core_percent is the share of one core
// the animation takes at its 100 ticks per second.

#include "app/shell/WaitDlg.h"
#include "tests/support/GifWriter.h"
#include "ui/framework/Clock.h"
#include "ui/framework/Manager.h"
#include "ui/framework/OffscreenWindowSystem.h"
#include "ui/framework/WindowApi.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <unistd.h>

namespace {

using namespace vellum;

struct WaitBench {
    std::filesystem::path folder;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    kw::WaitDlg dialog;

    WaitBench()
        : folder(std::filesystem::temp_directory_path() / ("kw-waitbench-" + std::to_string(getpid()))) {
        WindowSystem::Install(std::make_unique<OffscreenWindowSystem>());
        Clock::Install(clock);
        Manager::SetProgramFolder(folder);
        std::filesystem::create_directories(Manager::GetSkinFolder());
        kw::test::WriteSpinnerGif(Manager::GetSkinFolder() / "loading.gif", 100, 8, 4);
        dialog.Create(0, kw::WaitDlg::kTitle, WS_POPUP, WS_EX_TOOLWINDOW,
                      CRect(0, 0, kw::WaitDlg::kSide, kw::WaitDlg::kSide));
        dialog.ShowWindow(SW_SHOW);
        // The benchmark drives the ticks itself.
        dialog.GetPaintManager().KillMTimer();
        DispatchPendingMessages();
    }
    ~WaitBench() {
        dialog.DestroyWindow();
        DispatchPendingMessages();
        Manager::SetProgramFolder({});
        Clock::Install(nullptr);
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
};

void Run(benchmark::State& state, bool timeMoves) {
    WaitBench bench;
    PaintManager& paint = bench.dialog.GetPaintManager();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        if (timeMoves) {
            bench.clock->Advance(kw::WaitDlg::kTickMs);
        }
        paint.OnAnimationTick();
        DispatchPendingMessages();
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double perTick = seconds / static_cast<double>(state.iterations());
    state.counters["core_percent"] = perTick / (kw::WaitDlg::kTickMs / 1000.0) * 100.0;
}

void BM_WaitDialogAnimationTick(benchmark::State& state) {
    Run(state, true);
}
BENCHMARK(BM_WaitDialogAnimationTick);

void BM_WaitDialogTickWithoutFrameChange(benchmark::State& state) {
    Run(state, false);
}
BENCHMARK(BM_WaitDialogTickWithoutFrameChange);

} // namespace
