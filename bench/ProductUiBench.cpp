// The program's windows on its own skin (product/skins/theme1), off-screen: a context menu from
// creation to its first presented frame, a message box likewise, a hover on a skinned button from the
// mouse move to the presented repaint, and what the wait dialog's animation on the real "loading.gif"
// costs per 10 ms tick (core_percent: the share of one core at 100 ticks per second).

#include "app/shell/CUIMessageBox.h"
#include "app/shell/Language.h"
#include "app/shell/WaitDlg.h"
#include "ui/controls/MButton.h"
#include "ui/framework/Clock.h"
#include "ui/framework/MDialog.h"
#include "ui/framework/Manager.h"
#include "ui/framework/OffscreenWindowSystem.h"
#include "ui/framework/WindowApi.h"
#include "ui/popups/MenuWnd.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>

namespace {

using namespace vellum;

// The off-screen screen, the product folder and a manual clock, shared by every benchmark. The clock
// moves one frame interval before each measured open or hover, as the time between two user actions
// would, so that the frame pacing never holds a paint back.
struct Screen {
    OffscreenWindowSystem* system = nullptr;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();

    static Screen& Get() {
        static Screen screen;
        return screen;
    }

    // Runs the queue until `hwnd` presented more than `before` frames (or a bound is reached).
    void PumpUntilPresented(HWND hwnd, int before) {
        for (int i = 0; i < 1000 && system->PresentCount(hwnd) <= before; ++i) {
            if (DispatchPendingMessages() == 0) {
                clock->Advance(1);
            }
        }
    }
    void NextFrame() { clock->Advance(kFrameIntervalMs); }

private:
    Screen() {
        setenv("KEYWRIGHT_PRODUCT_DIR", KW_PRODUCT_SOURCE_DIR, 1);
        auto owned = std::make_unique<OffscreenWindowSystem>();
        system = owned.get();
        WindowSystem::Install(std::move(owned));
        Clock::Install(clock);
        Manager::SetProgramFolder(KW_PRODUCT_SOURCE_DIR);
        kw::SetLanguageId(kw::kLanguageEnglish);
    }
};

// A main window the popups open over.
struct Owner {
    MDialog dialog;
    Owner() {
        Screen::Get();
        dialog.Create(0, L"owner", WS_POPUP, 0, CRect(200, 150, 1000, 750));
        dialog.ShowWindow(SW_SHOW);
        Screen::Get().PumpUntilPresented(dialog.GetSafeHwnd(), 0);
    }
    ~Owner() {
        dialog.DestroyWindow();
        DispatchPendingMessages();
    }
};

void Close(HWND hwnd) {
    DestroyWindow(hwnd);
    DispatchPendingMessages();
}

void BM_MenuOpenToFirstFrame(benchmark::State& state) {
    Owner owner;
    Screen& screen = Screen::Get();
    for (auto _ : state) {
        state.PauseTiming();
        screen.NextFrame();
        state.ResumeTiming();
        MenuWnd* menu = MenuWnd::New(&owner.dialog);
        menu->Create(owner.dialog.GetSafeHwnd(), CPoint(260, 220), WM_COMMAND, L"", 0, 220, kBackModeNormal);
        menu->AddMenu(L"Profiles", 2001);
        menu->AddMenu(L"Settings", 2002);
        menu->AddSeparator(2100);
        menu->AddMenu(L"Stay on top 置顶", 2003, L"", 1);
        menu->AddMenu(L"Dark", 2004, L"", 1, 1);
        menu->AddMenu(L"Light", 2005, L"", 1, 1);
        menu->SetItemCheck(2004, 1);
        menu->AddSeparator(2101);
        menu->AddMenu(L"Exit 退出", 2006);
        menu->ShowWindow(SW_SHOW);
        const HWND hwnd = menu->GetSafeHwnd();
        screen.PumpUntilPresented(hwnd, 0);
        state.PauseTiming();
        if (screen.system->PresentCount(hwnd) == 0) {
            state.SkipWithError("the menu never presented a frame");
        }
        Close(hwnd); // the menu frees itself
        state.ResumeTiming();
    }
}
BENCHMARK(BM_MenuOpenToFirstFrame)->Unit(benchmark::kMillisecond);

void BM_MessageBoxOpenToFirstFrame(benchmark::State& state) {
    Owner owner;
    Screen& screen = Screen::Get();
    const int type = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        screen.NextFrame();
        state.ResumeTiming();
        {
            kw::CUIMessageBox box(L"Keywright", L"Delete the profile \"Game 1\"?", type);
            box.Open(owner.dialog.GetSafeHwnd());
            box.ShowWindow(SW_SHOWNORMAL);
            const HWND hwnd = box.GetSafeHwnd();
            screen.PumpUntilPresented(hwnd, 0);
            state.PauseTiming();
            if (screen.system->PresentCount(hwnd) == 0) {
                state.SkipWithError("the message box never presented a frame");
            }
            Close(hwnd);
        }
        state.ResumeTiming();
    }
}
BENCHMARK(BM_MessageBoxOpenToFirstFrame)
    ->Arg(kw::CUIMessageBox::kTypeConfirm)
    ->Arg(kw::CUIMessageBox::kTypeConfirmCancel)
    ->Unit(benchmark::kMillisecond);

// Moves the mouse into and out of a 120 x 32 button on "btn_apply.png" in turn; each move repaints the
// button in its new state and presents it.
void BM_SkinnedButtonHover(benchmark::State& state) {
    Owner owner;
    Screen& screen = Screen::Get();
    auto* button = owner.dialog.CreateControl<MButton>(300, CRect(40, 40, 160, 72), L"Apply 应用");
    button->SetImage(L"btn_apply.png", 4);
    button->SetFontWidth(14);
    const HWND hwnd = owner.dialog.GetSafeHwnd();
    PaintManager& paint = owner.dialog.GetPaintManager();
    const LPARAM in = MAKELPARAM(100, 56);
    const LPARAM out = MAKELPARAM(400, 400);
    // The first hover renders the button's cached state pictures.
    for (LPARAM at : {in, out}) {
        screen.NextFrame();
        paint.OnWindowMessage(WM_MOUSEMOVE, 0, at);
        screen.PumpUntilPresented(hwnd, screen.system->PresentCount(hwnd));
    }
    bool inside = false;
    for (auto _ : state) {
        state.PauseTiming();
        screen.NextFrame();
        const int before = screen.system->PresentCount(hwnd);
        inside = !inside;
        state.ResumeTiming();
        paint.OnWindowMessage(WM_MOUSEMOVE, 0, inside ? in : out);
        screen.PumpUntilPresented(hwnd, before);
    }
    if (button->GetState() != (inside ? MButton::kHover : MButton::kNormal)) {
        state.SkipWithError("the button did not follow the mouse");
    }
}
BENCHMARK(BM_SkinnedButtonHover)->Unit(benchmark::kMicrosecond);

// One second of the wait dialog's animation: 100 ticks of 10 ms, with the repaints of the frames the
// ticks move on. Time per iteration is the CPU time of a second of animation.
void BM_WaitDialogSecondOfAnimation(benchmark::State& state) {
    Screen& screen = Screen::Get();
    kw::WaitDlg dialog;
    dialog.Create(0, kw::WaitDlg::kTitle, WS_POPUP, WS_EX_TOOLWINDOW,
                  CRect(400, 300, 400 + kw::WaitDlg::kSide, 300 + kw::WaitDlg::kSide));
    dialog.ShowWindow(SW_SHOW);
    // The benchmark drives the ticks itself.
    dialog.GetPaintManager().KillMTimer();
    screen.PumpUntilPresented(dialog.GetSafeHwnd(), 0);
    PaintManager& paint = dialog.GetPaintManager();
    const HWND hwnd = dialog.GetSafeHwnd();
    const int presentsBefore = screen.system->PresentCount(hwnd);
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (int tick = 0; tick < 1000 / static_cast<int>(kw::WaitDlg::kTickMs); ++tick) {
            screen.clock->Advance(kw::WaitDlg::kTickMs);
            paint.OnAnimationTick();
            DispatchPendingMessages();
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    const double perSecond = seconds / static_cast<double>(state.iterations());
    state.counters["core_percent"] = perSecond * 100.0;
    state.counters["frames_per_s"] =
        static_cast<double>(screen.system->PresentCount(hwnd) - presentsBefore) / state.iterations();
    dialog.DestroyWindow();
    DispatchPendingMessages();
}
BENCHMARK(BM_WaitDialogSecondOfAnimation)->Unit(benchmark::kMillisecond);

} // namespace
