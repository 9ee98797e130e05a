#include "app/shell/WaitToken.h"

namespace kw {

void WaitToken::Complete() {
    std::lock_guard guard(lock_);
    if (done_) {
        return;
    }
    done_ = true;
    if (close_) {
        // Under the lock, so that Detach cannot return while the dialog is being closed.
        close_();
        close_ = nullptr;
    }
}

bool WaitToken::IsDone() const {
    std::lock_guard guard(lock_);
    return done_;
}

bool WaitToken::Attach(std::function<void()> close) {
    std::lock_guard guard(lock_);
    if (done_) {
        return false;
    }
    close_ = std::move(close);
    return true;
}

void WaitToken::Detach() {
    std::lock_guard guard(lock_);
    close_ = nullptr;
}

} // namespace kw
