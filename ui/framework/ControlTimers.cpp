/*
 * Maps (control, key) pairs onto window timers of the paint window that PaintManager reports. Set
 * reuses an existing record or picks a free id in kIdBase .. kIdBase + 239. Kill and Clear stop
 * the window timers and drop the records. Fire is called with a WM_TIMER id: it collects the due
 * controls under the lock, then calls each one's OnTimer without holding the lock.
 */
#include "ui/framework/ControlTimers.h"

#include "ui/framework/MControl.h"
#include "ui/framework/PaintManager.h"
#include "ui/framework/WindowApi.h"

#include <algorithm>

namespace vellum {

int ControlTimers::Set(MControl* control, unsigned key, unsigned elapseMs) {
    const HWND hwnd = host_.GetPaintWnd();
    // Without a control or a paint window there is nothing to attach a timer to, so 0 is returned.
    if (!control || !hwnd) {
        return 0;
    }
    std::lock_guard guard(lock_);
    for (auto& t : timers_) {
        if (t.control == control && t.key == key) {
            if (t.running) {
                return 0;
            }
            t.running = vellum::SetTimer(hwnd, t.timerId, elapseMs) != 0;
            return t.running ? 1 : 0;
        }
    }
    // Ids cycle through 240 values above the window's own timer ids; a value still in use is skipped.
    UINT id = 0;
    for (int tries = 0; tries < 240; ++tries) {
        // The counter advances before use, so the first id is kIdBase + 1, and kIdBase itself
        // comes up only after a wrap (counter 239 goes to 0). A candidate is never 0, so `id`
        // stays 0 only when all 240 ids are in use.
        const UINT candidate = kIdBase + (counter_ = (counter_ + 1) % 240);
        if (std::none_of(timers_.begin(), timers_.end(),
                         [&](const Timer& t) { return t.timerId == candidate; })) {
            id = candidate;
            break;
        }
    }
    // No record is stored when the window timer cannot be started.
    if (id == 0 || vellum::SetTimer(hwnd, id, elapseMs) == 0) {
        return 0;
    }
    timers_.push_back(Timer{key, id, true, control});
    return 1;
}

int ControlTimers::Kill(MControl* control, unsigned key) {
    std::lock_guard guard(lock_);
    auto it = std::find_if(timers_.begin(), timers_.end(),
                           [&](const Timer& t) { return t.control == control && t.key == key; });
    if (it == timers_.end()) {
        return 0;
    }
    // The record is removed even when there is no paint window to kill the timer on.
    if (const HWND hwnd = host_.GetPaintWnd()) {
        vellum::KillTimer(hwnd, it->timerId);
    }
    timers_.erase(it);
    return 1;
}

void ControlTimers::Kill(MControl* control) {
    std::lock_guard guard(lock_);
    const HWND hwnd = host_.GetPaintWnd();
    for (const auto& t : timers_) {
        if (t.control == control && hwnd) {
            vellum::KillTimer(hwnd, t.timerId);
        }
    }
    // Removes every record of this control whatever its key, after their window timers have been
    // killed above.
    std::erase_if(timers_, [&](const Timer& t) { return t.control == control; });
}

void ControlTimers::Clear() {
    std::lock_guard guard(lock_);
    const HWND hwnd = host_.GetPaintWnd();
    for (const auto& t : timers_) {
        if (hwnd) {
            vellum::KillTimer(hwnd, t.timerId);
        }
    }
    timers_.clear();
}

bool ControlTimers::Fire(UINT id) {
    std::vector<MControl*> due;
    {
        // The list is only read here. The lock is released before any OnTimer runs, because
        // OnTimer may call Set or Kill, which take this non-recursive mutex.
        std::lock_guard guard(lock_);
        for (const auto& t : timers_) {
            if (t.running && t.timerId == id) {
                due.push_back(t.control);
            }
        }
    }
    for (MControl* control : due) {
        // A control may have removed itself or another in an earlier call.
        bool still = false;
        {
            std::lock_guard guard(lock_);
            // Matched by control and id only, so a record that is still present is enough for the
            // call to happen.
            still = std::any_of(timers_.begin(), timers_.end(),
                                [&](const Timer& t) { return t.control == control && t.timerId == id; });
        }
        if (still) {
            control->OnTimer();
        }
    }
    // True when the id matched a running record, even if every matching control was removed before
    // its turn.
    return !due.empty();
}

} // namespace vellum
