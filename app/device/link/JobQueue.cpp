/*
 * Every operation takes the one mutex, so each call is atomic on its own. A Front followed by
 * PopFront is not: another thread may pop between the two calls.
 */
#include "app/device/link/JobQueue.h"

namespace kw {

void JobQueue::Post(int value) {
    std::lock_guard lock(mutex_);
    entries_.push_back(value);
}

std::optional<int> JobQueue::Front() const {
    std::lock_guard lock(mutex_);
    if (entries_.empty()) {
        return std::nullopt;
    }
    // Returns a copy of the value; the entry stays queued until PopFront.
    return entries_.front();
}

bool JobQueue::PopFront() {
    std::lock_guard lock(mutex_);
    if (entries_.empty()) {
        return false;
    }
    entries_.pop_front();
    return true;
}

size_t JobQueue::Count(int value) const {
    std::lock_guard lock(mutex_);
    size_t count = 0;
    // A linear scan, so duplicates are counted one by one.
    for (const int entry : entries_) {
        count += entry == value ? 1 : 0;
    }
    return count;
}

bool JobQueue::Empty() const {
    std::lock_guard lock(mutex_);
    return entries_.empty();
}

size_t JobQueue::Size() const {
    std::lock_guard lock(mutex_);
    return entries_.size();
}

void JobQueue::Clear() {
    std::lock_guard lock(mutex_);
    entries_.clear();
}

} // namespace kw
