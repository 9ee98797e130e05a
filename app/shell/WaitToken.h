#pragma once

// Whether the device job a wait dialog stands for is done, shared by the page that shows the dialog and
// the worker that runs the job. The job may finish before the dialog exists, while it opens or while it
// shows: the token remembers the completion, so a dialog checks it before opening and is closed
// through the closer it attached when the completion comes later. No user interface here.

#include <functional>
#include <mutex>

namespace kw {

class WaitToken {
public:
    // The job is done: closes the attached dialog, or lets the next Attach know. Any thread; repeats do
    // nothing more.
    void Complete();
    bool IsDone() const;

    // The dialog about to wait: `close` is called (once, on the completing thread) when the job
    // finishes while attached. False, with nothing attached, when the job is already done.
    bool Attach(std::function<void()> close);
    // The dialog stopped waiting; after this returns `close` is neither running nor called again.
    void Detach();

private:
    mutable std::mutex lock_;
    bool done_ = false;
    std::function<void()> close_;
};

} // namespace kw
