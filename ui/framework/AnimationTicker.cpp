/*
 * Keeps periodic timers and the controls they drive behind one mutex. Tick holds that lock across
 * all OnTimer calls, so Add, Remove and Clear wait for a running tick, and a removed control is
 * not called once Remove returns. Timers are destroyed outside the lock, because destroying one
 * waits for its running tick, which needs the lock.
 */
#include "ui/framework/AnimationTicker.h"

#include "ui/framework/MControl.h"

#include <algorithm>

namespace vellum {

AnimationTicker::~AnimationTicker() {
    // Timers capture this, so they stop before the ticker goes.
    StopAll();
}

unsigned AnimationTicker::Start(unsigned periodMs) {
    std::lock_guard guard(lock_);
    // Ids start at 1 and only grow, so a stopped id is not reused.
    const unsigned id = nextId_++;
    timers_[id] = std::make_unique<AnimationTimer>(periodMs, [this] { Tick(); });
    return id;
}

void AnimationTicker::Stop(unsigned id) {
    std::unique_ptr<AnimationTimer> doomed;
    {
        std::lock_guard guard(lock_);
        auto it = timers_.find(id);
        if (it == timers_.end()) {
            return;
        }
        doomed = std::move(it->second);
        timers_.erase(it);
    }
    doomed.reset(); // joins outside the lock: a running tick may need it
}

void AnimationTicker::StopAll() {
    std::map<unsigned, std::unique_ptr<AnimationTimer>> doomed;
    {
        std::lock_guard guard(lock_);
        doomed.swap(timers_);
    }
    doomed.clear();
}

void AnimationTicker::Add(MControl* control) {
    if (!control) {
        return;
    }
    std::lock_guard guard(lock_);
    // A control added twice is kept once, so it ticks once per tick.
    if (std::find(controls_.begin(), controls_.end(), control) == controls_.end()) {
        controls_.push_back(control);
    }
}

void AnimationTicker::Remove(MControl* control) {
    std::lock_guard guard(lock_);
    std::erase(controls_, control);
}

void AnimationTicker::Clear() {
    std::lock_guard guard(lock_);
    controls_.clear();
}

void AnimationTicker::Tick() {
    std::lock_guard guard(lock_);
    for (MControl* control : controls_) {
        // Controls not taking part, or hidden themselves or by a parent, are skipped this tick.
        if (control->IsRunTimer() && control->IsVisible() && control->IsParentVisible()) {
            control->OnTimer();
        }
    }
}

} // namespace vellum
