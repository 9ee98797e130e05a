/*
 * A bounded queue of key events guarded by one mutex. Push wakes one waiter. Cancel sets a flag
 * that the next Wait consumes and reports as false, so each Cancel ends a single wait.
 */
#include "app/device/hostroute/FilterEventQueue.h"

namespace kw {

void FilterEventQueue::Push(const FilterKeyEvent& event) {
    {
        std::lock_guard lock(mutex_);
        // When the queue is full, the oldest event is dropped so that the newest is always kept.
        if (events_.size() >= kCapacity)
            events_.pop_front();
        events_.push_back(event);
    }
    changed_.notify_one();
}

bool FilterEventQueue::Wait(FilterKeyEvent& event) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return cancelled_ || !events_.empty(); });
    if (cancelled_) {
        // The flag is reset here, so a Cancel issued while no one waits ends the next Wait
        // instead.
        cancelled_ = false;
        return false;
    }
    event = events_.front();
    events_.pop_front();
    return true;
}

void FilterEventQueue::Cancel() {
    {
        std::lock_guard lock(mutex_);
        cancelled_ = true;
    }
    changed_.notify_all();
}

void FilterEventQueue::Clear() {
    std::lock_guard lock(mutex_);
    events_.clear();
}

size_t FilterEventQueue::Size() const {
    std::lock_guard lock(mutex_);
    return events_.size();
}

} // namespace kw
