#include "app/device/link/CThreadBasic.h"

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

void CThreadBasic::Loop() {
    std::unique_lock lock(mutex_);
    while (running_) {
        woken_ = false;
        lock.unlock();
        Run();
        const bool idle = Idle();
        lock.lock();
        // Absolute deadline: the pause does not drift with how long Run() took to be scheduled.
        // Idle, the thread sleeps longer unless work arrives (woken_ is set since Run() began).
        if (idle && !woken_) {
            wake_.wait_until(lock, std::chrono::steady_clock::now() + idleInterval_,
                             [&] { return !running_ || woken_; });
        } else {
            wake_.wait_until(lock, std::chrono::steady_clock::now() + interval_, [&] { return !running_; });
        }
    }
}

} // namespace kw
