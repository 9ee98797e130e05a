#pragma once

// A window's animation tick: periodic ticks on their own threads, each of which calls OnTimer() of
// every registered control that takes part (its runTimer flag set) and is visible with all its parents.

#include "ui/framework/AnimationTimer.h"

#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace vellum {

class MControl;

class AnimationTicker {
public:
    AnimationTicker() = default;
    ~AnimationTicker();
    AnimationTicker(const AnimationTicker&) = delete;
    AnimationTicker& operator=(const AnimationTicker&) = delete;

    // Starts a periodic tick; returns its id.
    unsigned Start(unsigned periodMs);
    // Stops one tick, or all; waits for a running tick to end.
    void Stop(unsigned id);
    void StopAll();

    void Add(MControl* control);
    void Remove(MControl* control);
    // Forgets every control (the window's controls are about to go, the ticks have stopped).
    void Clear();
    // One tick (on a tick thread).
    void Tick();

private:
    std::mutex lock_;
    std::vector<MControl*> controls_;
    std::map<unsigned, std::unique_ptr<AnimationTimer>> timers_;
    unsigned nextId_ = 1;
};

} // namespace vellum
