#include "app/device/link/CThreadBasic.h"

#include <sys/prctl.h>

namespace kw {

CThreadBasic::~CThreadBasic() {
    Stop();
}

bool CThreadBasic::Start() {
    std::lock_guard joinLock(joinMutex_);
    {
        std::lock_guard lock(mutex_);
        if (running_) {
            return false;
        }
    }
    if (thread_.joinable()) {
        thread_.join(); // stopped from its own Run()
    }
    std::lock_guard lock(mutex_);
    running_ = true;
    thread_ = std::thread([this] { Loop(); });
    threadId_ = thread_.get_id();
    return true;
}

void CThreadBasic::Stop() {
    bool fromThread = false;
    {
        std::lock_guard lock(mutex_);
        running_ = false;
        fromThread = threadId_ == std::this_thread::get_id();
    }
    wake_.notify_all();
    if (fromThread) {
        return; // called from Run(): the thread ends after it; the next Stop or Start joins it
    }
    // One caller joins; another one waits here until the thread is gone.
    std::lock_guard joinLock(joinMutex_);
    if (thread_.joinable()) {
        thread_.join();
    }
}

bool CThreadBasic::IsRunning() const {
    std::lock_guard lock(mutex_);
    return running_;
}

void CThreadBasic::SetInterval(std::chrono::milliseconds interval) {
    std::lock_guard lock(mutex_);
    interval_ = interval;
}

void CThreadBasic::SetIdleInterval(std::chrono::milliseconds interval) {
    std::lock_guard lock(mutex_);
    idleInterval_ = interval;
}

void CThreadBasic::Wake() {
    {
        std::lock_guard lock(mutex_);
        woken_ = true;
    }
    wake_.notify_all();
}

CThreadBasic::TimePoint CThreadBasic::NextDeadline(TimePoint deadline, TimePoint now,
                                                   std::chrono::milliseconds interval) {
    const TimePoint next = deadline + interval;
    return next > now ? next : now;
}

void CThreadBasic::WaitUntil(std::unique_lock<std::mutex>& lock, TimePoint until,
                             const std::function<bool()>& done) {
    wake_.wait_until(lock, until, done);
}

void CThreadBasic::Loop() {
    // The pauses of the passes are short (1 ms between report parts, a 16 ms cadence): the kernel
    // may not stretch this thread's sleeps by its default slack.
    prctl(PR_SET_TIMERSLACK, 1000UL, 0UL, 0UL, 0UL); // 1 µs
    std::unique_lock lock(mutex_);
    TimePoint deadline = Now(); // when the current pass was due
    while (running_) {
        woken_ = false;
        lock.unlock();
        Run();
        const bool idle = Idle();
        lock.lock();
        if (idle && !woken_) {
            // Idle, the thread sleeps longer unless work arrives (woken_ is set since Run() began);
            // the cadence starts again with the pass after the pause.
            WaitUntil(lock, Now() + idleInterval_, [&] { return !running_ || woken_; });
            deadline = Now();
        } else {
            deadline = NextDeadline(deadline, Now(), interval_);
            WaitUntil(lock, deadline, [&] { return !running_; });
        }
    }
}

} // namespace kw
