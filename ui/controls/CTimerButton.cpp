/*
 * A run is timed from the clock stamps that SetRun takes. SecondsLeft works out the countdown from
 * them, and OnControlTimer repaints on each step and ends the run with a click notification.
 * RenderState adds the countdown to the title, over an image slice or a flat face.
 */
#include "ui/controls/CTimerButton.h"

#include "ui/controls/ControlPaint.h"
#include "ui/framework/Clock.h"
#include "ui/framework/ControlNotify.h"

#include <string>

namespace vellum {

CTimerButton::CTimerButton(MObject* parent, unsigned id, CRect rect, const wchar_t* title, int visible,
                           int enabled)
    : MButton(parent, id, rect, title, visible, enabled) {
    SetRunTimer(1);
}

void CTimerButton::InitControl(PaintManager*) {
    AddMTimer();
}

void CTimerButton::SetRun(int run) {
    const std::uint64_t now = Clock::Get().NowMs();
    startMs_ = now;
    stepMs_ = now;
    running_ = run ? 1 : 0;
    UpdateControl(1, 0);
}

int CTimerButton::SecondsLeft() const {
    if (!running_) {
        return 0;
    }
    const std::uint64_t passed = Clock::Get().NowMs() - startMs_;
    // The result rounds up: after 2300 ms passed, 7700 ms remain and (7700 + 999) / 1000 = 8 s. At
    // or past 10000 ms the result is 0.
    return passed >= kRunMs ? 0 : static_cast<int>((kRunMs - passed + 999) / 1000);
}

int CTimerButton::OnControlTimer() {
    // A hidden button neither repaints nor finishes. A run that runs out while the button is
    // hidden ends on the first tick after it shows again.
    if (!running_ || !IsVisible()) {
        return 0;
    }
    const std::uint64_t now = Clock::Get().NowMs();
    if (now - startMs_ > kRunMs) {
        running_ = 0;
        UpdateControl(1, 0);
        // running_ is cleared and the repaint queued before the notification, so a handler already
        // sees the button stopped.
        SendMessageW(kNotifyClick, 0, 0);
        return 1;
    }
    if (now - stepMs_ > kStepMs) {
        stepMs_ = now;
        UpdateControl(1, 0);
        return 1;
    }
    return 0;
}

void CTimerButton::RenderState(cairo_t* cache, const CRect& slot, int state) {
    if (GetImage()) {
        DrawImageSlice(cache, state, slot, GetFrameSize());
    } else {
        ControlPaint::FlatButtonFace(cache, slot, state);
    }
    DrawIcon(cache, IconArea(slot), state);
    std::wstring title = GetTitle();
    // With the title "Go" this draws "Go 8s". Nothing is added once SecondsLeft reaches 0.
    if (const int left = SecondsLeft(); left > 0) {
        title += L" " + std::to_wstring(left) + L"s";
    }
    DrawTitle(cache, TextArea(slot), state, GetTextColor(), title);
}

} // namespace vellum
