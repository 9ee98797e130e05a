#pragma once

// A thread that serves file descriptors with poll(). Its body waits on its own descriptors and on
// WakeFd(); Wake() from any thread interrupts the wait, Stop() asks the body to end (Stopping()),
// wakes it and joins it.

#include <atomic>
#include <functional>
#include <thread>

namespace kw {

class PollThread {
public:
    PollThread() = default;
    ~PollThread() { Stop(); }
    PollThread(const PollThread&) = delete;
    PollThread& operator=(const PollThread&) = delete;

    // Starts `body` on the thread; false when it already runs or no wake-up descriptor can be made.
    bool Start(std::function<void()> body);
    // Any thread but the thread itself; nothing when it does not run.
    void Stop();
    void Wake();

    // The body's side: the descriptor to poll for POLLIN, the wake-ups to clear once it is readable,
    // and whether to end.
    int WakeFd() const { return wake_; }
    void ClearWake();
    bool Stopping() const { return stopping_.load(); }

private:
    std::thread thread_;
    std::atomic<bool> stopping_{false};
    int wake_ = -1;
};

} // namespace kw
