#pragma once

// Keyboards forget their lighting across a suspend of the host, and their interfaces may be gone and
// back. Once the host has woken up, the keyboard is looked for again (job 2: rescan and connection
// update) and the current lighting is sent again (job 7), in that order.

#include "app/device/power/SleepSource.h"

#include <functional>

namespace kw {

class SleepWatcher {
public:
    using PostJob = std::function<void(int code)>;

    SleepWatcher(SleepSource& source, PostJob post) : source_(source), post_(std::move(post)) {}
    ~SleepWatcher() { Stop(); }
    SleepWatcher(const SleepWatcher&) = delete;
    SleepWatcher& operator=(const SleepWatcher&) = delete;

    // False when the source cannot be heard.
    bool Start();
    void Stop();

    // What the source reports (its thread).
    void OnPrepareForSleep(bool sleeping);

private:
    SleepSource& source_;
    const PostJob post_;
    bool started_ = false;
};

} // namespace kw
