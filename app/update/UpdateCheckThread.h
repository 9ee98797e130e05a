#pragma once

// The software check away from the device worker: the worker's job only starts it here, so no
// device job ever waits on the network. One check runs at a time; what it finds reaches the program
// through the update jobs' hooks, from this thread. Stop abandons the running transfer and joins.

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace kw {

class UpdateCheckThread {
public:
    // `check` runs on the thread; `cancel` (any thread) makes a running `check` return soon.
    UpdateCheckThread(std::function<void()> check, std::function<void()> cancel)
        : check_(std::move(check)), cancel_(std::move(cancel)) {}
    ~UpdateCheckThread() { Stop(); }
    UpdateCheckThread(const UpdateCheckThread&) = delete;
    UpdateCheckThread& operator=(const UpdateCheckThread&) = delete;

    // Starts a check and returns at once; false while one runs, and after Stop.
    bool Start();
    // Cancels a running check and waits for its thread; no check starts afterwards.
    void Stop();
    bool Running() const;
    // Waits until the running check has ended (none running: at once).
    void Wait();

private:
    std::function<void()> check_;
    std::function<void()> cancel_;
    mutable std::mutex mutex_;
    std::condition_variable ended_;
    std::thread thread_;   // guarded by mutex_
    bool running_ = false; // guarded by mutex_
    bool stopped_ = false; // guarded by mutex_
};

} // namespace kw
