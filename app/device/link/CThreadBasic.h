#pragma once

// A thread that calls Run() on a fixed cadence (every 16 ms unless set otherwise) until stopped.
// The cadence is measured from pass start to pass start against absolute deadlines: the next pass
// is due one interval after the previous deadline, however long Run() took within it. A pass that
// overran its interval is followed by the next one at once, and the cadence starts again from
// there (no burst of passes to catch up).
// A class deriving from it must call Stop() in its own destructor, before its members go.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace kw {

class CThreadBasic {
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    CThreadBasic() = default;
    virtual ~CThreadBasic();
    CThreadBasic(const CThreadBasic&) = delete;
    CThreadBasic& operator=(const CThreadBasic&) = delete;

    // Starts the thread; false when it already runs.
    bool Start();
    // Ends the thread after its current Run() and waits for it. Safe to call more than once and
    // from several threads at once; called from Run() it does not wait.
    void Stop();
    bool IsRunning() const;

    void SetInterval(std::chrono::milliseconds interval);
    // How long the thread may sleep after a Run() that left nothing to do (see Idle).
    void SetIdleInterval(std::chrono::milliseconds interval);
    // Any thread: work arrived; an idle thread runs its next Run() now. A wake-up that comes while
    // Run() runs is not lost.
    void Wake();

    // When the pass after one that was due at `deadline` is due, seen at `now` (after the pass):
    // deadline + interval, or `now` when that moment has already passed.
    static TimePoint NextDeadline(TimePoint deadline, TimePoint now, std::chrono::milliseconds interval);

protected:
    virtual void Run() = 0;
    // Asked after each Run(): true when nothing is waiting, so the next Run() may wait for Wake()
    // or the idle interval instead of the interval.
    virtual bool Idle() { return false; }

    // The time the cadence is measured in, and the wait for a moment of it: returns at `until` or
    // as soon as `done()` holds (checked with the thread's lock held, which `lock` holds on entry
    // and on return). Tests put a clock of their own here.
    virtual TimePoint Now() const { return std::chrono::steady_clock::now(); }
    virtual void WaitUntil(std::unique_lock<std::mutex>& lock, TimePoint until,
                           const std::function<bool()>& done);

private:
    void Loop();

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    bool running_ = false;
    std::chrono::milliseconds interval_{16};
    std::chrono::milliseconds idleInterval_{16};
    bool woken_ = false;
    std::mutex joinMutex_; // held while the thread is started or joined (taken before mutex_)
    std::thread thread_;
    std::thread::id threadId_;
};

} // namespace kw
