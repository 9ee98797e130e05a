#pragma once

// A thread that calls Run() at a fixed interval (16 ms unless set otherwise) until stopped.
// A class deriving from it must call Stop() in its own destructor, before its members go.

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace kw {

class CThreadBasic {
public:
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

protected:
    virtual void Run() = 0;
    // Asked after each Run(): true when nothing is waiting, so the next Run() may wait for Wake()
    // or the idle interval instead of the interval.
    virtual bool Idle() { return false; }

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
