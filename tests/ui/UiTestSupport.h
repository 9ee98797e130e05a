#pragma once

// Fixtures shared by the VellumUI tests: an off-screen window system with a manual clock, a dialog that
// records its notifications, one such dialog driven by keys and clicks, one whose skin folder is a fresh
// temporary folder, and a control that records what routing hands it.

#include "base/TextConvert.h"
#include "tests/support/TestSupport.h"
#include "ui/framework/Clock.h"
#include "ui/framework/ControlNotify.h"
#include "ui/framework/InputEvents.h"
#include "ui/framework/MControl.h"
#include "ui/framework/MDialog.h"
#include "ui/framework/MRender.h"
#include "ui/framework/Manager.h"
#include "ui/framework/OffscreenWindowSystem.h"
#include "ui/framework/WindowApi.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace vellum::test {

using kw::ToUtf8;

class OffscreenUi : public ::testing::Test {
protected:
    void SetUp() override {
        auto system = std::make_unique<OffscreenWindowSystem>(CRect(0, 0, 1920, 1040));
        screen = system.get();
        WindowSystem::Install(std::move(system));
        clock = std::make_shared<ManualClock>();
        Clock::Install(clock);
        ResetKeyState();
    }
    void TearDown() override {
        DispatchPendingMessages();
        MSG msg;
        for (int i = 0; i < 10000 && PeekMessageW(msg, 0, true); ++i) {
            DispatchMessage(msg);
        }
        ResetKeyState();
    }
    // Moves time on and runs what became due.
    void Advance(std::uint64_t ms) {
        clock->Advance(ms);
        DispatchPendingMessages();
    }
    // Moves time on in steps, as a real clock would pass through every timer period.
    void AdvanceBy(std::uint64_t total, std::uint64_t step = 10) {
        for (std::uint64_t t = 0; t < total; t += step) {
            Advance(step);
        }
    }
    // Runs everything, with time moving past the frame interval so that paints happen.
    void Settle() {
        DispatchPendingMessages();
        Advance(kFrameIntervalMs + 1);
    }

    OffscreenWindowSystem* screen = nullptr;
    std::shared_ptr<ManualClock> clock;
};

struct Notification {
    unsigned id;
    unsigned code;
    unsigned wParam;
    long lParam;
};

class RecordingDialog : public MDialog {
public:
    long OnMessage(unsigned id, unsigned code, unsigned wParam, long lParam) override {
        if (code == kNotifyDoubleClick && lParam) {
            doubleClickPoints.push_back(*reinterpret_cast<CPoint*>(lParam));
        }
        notes.push_back({id, code, wParam, lParam});
        return 0;
    }
    // Creates and shows a dialog at (x, y) of the given size.
    HWND Open(int x = 100, int y = 100, int width = 320, int height = 200, DWORD exStyle = 0) {
        const HWND hwnd = Create(0, L"Test", WS_POPUP, exStyle, CRect(x, y, x + width, y + height));
        ShowWindow(SW_SHOW);
        return hwnd;
    }
    // The notifications control `id` sent (only those with `code` unless it is -1), in order.
    std::vector<Notification> NotesFrom(unsigned id, int code = -1) const {
        std::vector<Notification> out;
        for (const Notification& n : notes) {
            if (n.id == id && (code < 0 || n.code == static_cast<unsigned>(code))) {
                out.push_back(n);
            }
        }
        return out;
    }
    std::vector<Notification> notes;
    std::vector<CPoint> doubleClickPoints;
};

// An off-screen window system with a recording dialog, typed into and clicked like a user would.
class DialogUi : public OffscreenUi {
public:
    // A key pressed and released (typing `ch` when not 0), then everything it caused.
    void Key(UINT vk, wchar_t ch = 0) {
        DeliverKey(hwnd, vk, true, ch);
        DeliverKey(hwnd, vk, false);
        DispatchPendingMessages();
    }
    // Each character as a key of its own.
    void Type(const std::wstring& text) {
        for (wchar_t ch : text) {
            Key(0, ch);
        }
    }
    // A press and release at `p`, far enough in time from the last one not to be a double click.
    void ClickAt(CPoint p, int button = 1) {
        Advance(1000);
        DeliverPointerMove(hwnd, p);
        DeliverButton(hwnd, button, true, p);
        DeliverButton(hwnd, button, false, p);
        DispatchPendingMessages();
    }

    RecordingDialog owner;
    HWND hwnd = 0;
};

// A 400 × 300 recording dialog on the off-screen window system whose skin folder is a fresh temporary
// folder.
class SkinnedDialogUi : public OffscreenUi {
protected:
    void SetUp() override {
        OffscreenUi::SetUp();
        Manager::SetProgramFolder(dir.path());
        hwnd = dialog.Open(0, 0, 400, 300);
    }
    void TearDown() override {
        OffscreenUi::TearDown();
        Manager::SetProgramFolder({});
    }
    // What control `id` sent, in order.
    std::vector<Notification> Codes(unsigned id) const { return dialog.NotesFrom(id); }

    kw::test::TempDir dir;
    RecordingDialog dialog;
    HWND hwnd = 0;
};

// A control that fills itself with a colour and records the routing it sees.
class Probe : public MControl {
public:
    Probe(MObject* parent, unsigned id, CRect rect, ARGB color = ARGB(0xFFFF0000))
        : MControl(parent, id, rect), color(color) {}

    void DrawControl(HDC& hdc, CRect) override {
        ++draws;
        MRender::DrawColor(hdc, GetRect(), color);
    }
    int OnControlMouseMove(unsigned, CPoint pt) override {
        moves.push_back(pt);
        return GetRect().PtInRect(pt) ? 1 : 0;
    }
    int OnControlLButtonDown(unsigned, CPoint pt) override {
        downs.push_back(pt);
        return 1;
    }
    int OnControlLButtonUp(unsigned, CPoint pt) override {
        ups.push_back(pt);
        if (GetRect().PtInRect(pt)) {
            SendMessageW(kNotifyClick, 0, 0);
        }
        return 1;
    }
    int OnControlLButtonDblClk(unsigned, CPoint) override {
        ++dblClicks;
        return 1;
    }
    int SetControlFocus(int focus) override {
        focusCalls.push_back(focus);
        focused_ = focus;
        return MControl::SetControlFocus(focus);
    }
    int OnControlTimer() override {
        ++timerCalls;
        return 1;
    }

    ARGB color;
    int draws = 0;
    int dblClicks = 0;
    std::atomic<int> timerCalls = 0;
    std::vector<CPoint> moves;
    std::vector<CPoint> downs;
    std::vector<CPoint> ups;
    std::vector<int> focusCalls;
};

// Client point → injected pointer input for a window.
inline void Click(HWND hwnd, CPoint p) {
    DeliverPointerMove(hwnd, p);
    DeliverButton(hwnd, 1, true, p);
    DeliverButton(hwnd, 1, false, p);
}

// Writes a PNG whose `count` slices are filled with the given colours (ARGB).
inline void WriteStrip(const std::filesystem::path& path, const std::vector<ARGB>& colors, int slice = 4,
                       int height = 4) {
    std::filesystem::create_directories(path.parent_path());
    const CairoSurface sOwned =
        MakeImageSurface(CAIRO_FORMAT_ARGB32, slice * static_cast<int>(colors.size()), height);
    cairo_surface_t* s = sOwned.get();
    CairoContext context = MakeCairoContext(s);
    cairo_t* cr = context.get();
    for (std::size_t i = 0; i < colors.size(); ++i) {
        MRender::DrawColor(cr, CRect(static_cast<int>(i) * slice, 0, static_cast<int>(i + 1) * slice, height),
                           colors[i]);
    }
    context.reset();
    ASSERT_EQ(cairo_surface_write_to_png(s, path.c_str()), CAIRO_STATUS_SUCCESS);
}

} // namespace vellum::test
