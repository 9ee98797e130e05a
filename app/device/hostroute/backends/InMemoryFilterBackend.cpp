/*
 * A key filter driven by hand: WatchKeys and Activate are recorded under `mutex_` and can be made
 * to fail, and Inject decides for each key event whether it is queued for NextEvent or only
 * counted as passed on. A key is queued when watch-all is on and its code is above zero, or when
 * it is in the list set by the last successful WatchKeys. Stop and Close both cancel the queue
 * that NextEvent waits on.
 */
#include "app/device/hostroute/backends/InMemoryFilterBackend.h"

#include <algorithm>

namespace kw {

bool InMemoryFilterBackend::Open() {
    open_ = true;
    return true;
}

void InMemoryFilterBackend::Close() {
    open_ = false;
    Stop();
}

bool InMemoryFilterBackend::WatchKeys(const std::vector<int>& codes) {
    std::lock_guard lock(mutex_);
    // The call is recorded before the failure check, so Calls() also lists calls that returned
    // false.
    calls_.push_back({Verb::Watch, codes});
    if (controlFails_)
        return false;
    // The list is replaced only on success; a failing call leaves the previous list watched.
    watched_ = codes;
    return true;
}

bool InMemoryFilterBackend::Activate() {
    std::lock_guard lock(mutex_);
    calls_.push_back({Verb::Activate, {}});
    return !controlFails_;
}

bool InMemoryFilterBackend::NextEvent(FilterKeyEvent& event) {
    return queue_.Wait(event);
}

void InMemoryFilterBackend::Stop() {
    queue_.Cancel();
}

bool InMemoryFilterBackend::HoldsKeyboard() const {
    return open_ && holdsKeyboard_;
}

bool InMemoryFilterBackend::WatchAll(bool all) {
    if (controlFails_) {
        return false;
    }
    watchAll_ = all;
    return true;
}

void InMemoryFilterBackend::Inject(int code, bool pressed, std::chrono::microseconds time) {
    // With watch-all on, code 0 is not covered by it and falls through to the list lookup; the
    // flag is also what the queued event reports as `all`.
    const bool all = watchAll_ && code > 0;
    bool watched = all;
    if (!watched) {
        std::lock_guard lock(mutex_);
        // The list is read under `mutex_` because WatchKeys may replace it from another thread.
        watched = std::find(watched_.begin(), watched_.end(), code) != watched_.end();
    }
    if (!watched) {
        ++passedOn_;
        return;
    }
    queue_.Push({code, 7, pressed, time, all});
}

std::vector<InMemoryFilterBackend::Call> InMemoryFilterBackend::Calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
}

void InMemoryFilterBackend::ClearCalls() {
    std::lock_guard lock(mutex_);
    calls_.clear();
}

std::vector<int> InMemoryFilterBackend::WatchedKeys() const {
    std::lock_guard lock(mutex_);
    return watched_;
}

} // namespace kw
