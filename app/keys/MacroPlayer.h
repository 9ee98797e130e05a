#pragma once

// Plays a macro through the virtual device on the worker thread, with its repeat mode: loop type
// 0 plays play_times passes, 16 repeats while the macro's key is held, 32 repeats until any
// watched key is pressed. The key handler sets the stop flag from the listener thread.

#include "app/device/hostroute/Kbvirt.h"
#include "app/keys/HostKeyStore.h"

#include <atomic>
#include <chrono>

namespace kw {

class MacroPlayer {
public:
    static constexpr int kLoopHeld = 16;
    static constexpr int kLoopToggle = 32;
    static constexpr std::chrono::milliseconds kMinimumDelay{5};
    // Lateness beyond which the remaining events are planned from now.
    static constexpr std::chrono::milliseconds kStallLimit{50};
    // The end of each wait is watched on the clock rather than slept through: a sleeping thread
    // wakes some tens of microseconds late, more on a busy machine. At most 2% of a processor at the
    // shortest step (5 ms), less for longer ones.
    static constexpr std::chrono::microseconds kSpinMargin{100};

    MacroPlayer(Kbvirt& kbvirt, HostKeyStore& store) : kbvirt_(kbvirt), store_(store) {}

    // How much of each wait is spent watching the clock (0: sleep all of it); for measurements.
    void SetSpinMargin(std::chrono::microseconds margin) { spinMargin_ = margin; }
    // When the last play planned its first event (the plan's zero); for measurements, read on the
    // playing thread after PlayMacro.
    std::chrono::steady_clock::time_point PlanStart() const { return planStart_; }

    // Worker thread.
    void PlayMacro(int macroId);

    // The loop type of the macro being played; 0 when none.
    int PlayingLoopType() const { return playingLoopType_.load(); }
    bool StopRequested() const { return stopRequested_.load(); }

    // A press of any watched key: ends a toggled (32) macro.
    void OnWatchedPress();
    // The press of a macro key (listener thread, before the macro is queued).
    void OnMacroKeyPress();
    // The release of a macro key: ends a held (16) macro, or lets one that has not started yet
    // play a single pass.
    void OnMacroKeyRelease();

private:
    // One pass; false when the playback is to end.
    bool PlayPass(int macroId, std::chrono::steady_clock::time_point& deadline);

    Kbvirt& kbvirt_;
    HostKeyStore& store_;
    std::atomic<int> playingLoopType_{0};
    std::atomic<bool> stopRequested_{false};
    std::atomic<bool> macroKeyDown_{false};
    std::chrono::microseconds spinMargin_ = kSpinMargin;
    std::chrono::steady_clock::time_point planStart_;
};

} // namespace kw
