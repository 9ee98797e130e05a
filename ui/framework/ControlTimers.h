#pragma once

// Timers that controls set on their window: each (control, key) gets a window timer of its own, with
// ids kept above the window's own timer ids; WM_TIMER for such an id calls the control's OnTimer().

#include "ui/framework/WinTypes.h"

#include <mutex>
#include <vector>

namespace vellum {

class MControl;
class PaintManager;

class ControlTimers {
public:
    // Control timers take window timer ids from here on, kept apart from the window's own ids.
    static constexpr UINT kIdBase = 0x10000;

    explicit ControlTimers(PaintManager& host) : host_(host) {}

    // A paused timer with this key is restarted (1), a running one is left alone (0); otherwise a new
    // one is started (1, or 0 when it cannot be).
    int Set(MControl* control, unsigned key, unsigned elapseMs);
    int Kill(MControl* control, unsigned key);
    void Kill(MControl* control);
    void Clear();
    // WM_TIMER `id`: every running timer with that id calls its control. True when there was one.
    bool Fire(UINT id);

private:
    struct Timer {
        unsigned key = 0;
        UINT timerId = 0;
        bool running = true;
        MControl* control = nullptr;
    };

    PaintManager& host_;
    std::mutex lock_;
    std::vector<Timer> timers_;
    unsigned counter_ = 0;
};

} // namespace vellum
