/*
 * Runs the check function on one thread at a time. running_ and stopped_, under mutex_, decide
 * whether Start may launch, and the ended_ condition lets Stop and Wait block until the thread
 * clears running_.
 */
#include "app/update/UpdateCheckThread.h"

namespace kw {

bool UpdateCheckThread::Start() {
    std::lock_guard lock(mutex_);
    if (stopped_ || running_) {
        return false;
    }
    if (thread_.joinable()) {
        thread_.join(); // an earlier check, which has ended
    }
    running_ = true;
    thread_ = std::thread([this] {
        check_();
        std::lock_guard done(mutex_);
        running_ = false;
        ended_.notify_all();
    });
    return true;
}

void UpdateCheckThread::Stop() {
    std::unique_lock lock(mutex_);
    stopped_ = true;
    if (running_ && cancel_) {
        cancel_();
    }
    ended_.wait(lock, [this] { return !running_; });
    // Joined outside the lock, because the thread may still hold mutex_ right after notifying.
    std::thread thread = std::move(thread_);
    lock.unlock();
    if (thread.joinable()) {
        thread.join();
    }
}

bool UpdateCheckThread::Running() const {
    std::lock_guard lock(mutex_);
    return running_;
}

void UpdateCheckThread::Wait() {
    std::unique_lock lock(mutex_);
    ended_.wait(lock, [this] { return !running_; });
}

} // namespace kw
