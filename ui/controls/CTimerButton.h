#pragma once

// A push button that runs for a while once started (SetRun(1)): while it runs and is visible, the
// animation tick repaints it when more than 800 ms have passed since its last step (the title then
// shows the seconds left), and once more than 10 s have passed since the run started it reports 2 and
// stops. SetRun(0) stops it without a report. Presses and releases report as MButton's.

#include "ui/controls/MButton.h"

#include <cstdint>

namespace vellum {

class CTimerButton : public MButton {
public:
    static constexpr std::uint64_t kStepMs = 800;
    static constexpr std::uint64_t kRunMs = 10000;

    CTimerButton(MObject* parent, unsigned id, CRect rect, const wchar_t* title, int visible = 1,
                 int enabled = 1);

    void SetRun(int run);
    int IsRun() const { return running_; }
    // Whole seconds left in the run, rounded up; 0 when not running.
    int SecondsLeft() const;

    void InitControl(PaintManager* manager) override;
    int OnControlTimer() override;

protected:
    void RenderState(cairo_t* cache, const CRect& slot, int state) override;

private:
    std::atomic<int> running_ = 0;
    std::atomic<std::uint64_t> startMs_ = 0;
    std::atomic<std::uint64_t> stepMs_ = 0;
};

} // namespace vellum
