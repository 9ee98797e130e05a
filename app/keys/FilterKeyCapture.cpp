/*
 * Runs one keyboard capture at a time on the key filter. Start registers a callback with
 * FilterMonitor that turns keyboard-page codes into virtual keys for the sink, and Stop ends that
 * watch. running_, failure_ and kind_ share one mutex, so any thread can query them.
 */
#include "app/keys/FilterKeyCapture.h"

#include "app/device/hostroute/FilterMonitor.h"
#include "app/keys/KeyNames.h"

namespace kw {

// Ends a running watch, so the filter stops calling the sink once the capture is gone.
FilterKeyCapture::~FilterKeyCapture() {
    Stop();
}

bool FilterKeyCapture::Available() const {
    return filter_.HoldsKeyboard();
}

bool FilterKeyCapture::Start(Sink sink) {
    std::lock_guard lock(mutex_);
    if (running_) {
        failure_ = "a capture is running already";
        kind_ = CaptureFailure::Refused;
        return false;
    }
    if (!filter_.HoldsKeyboard()) {
        failure_ = "the key filter holds no keyboard";
        kind_ = CaptureFailure::NoSource;
        return false;
    }
    // The callback captures only the sink, not this, so it reads no state of the capture.
    const bool started = filter_.StartWatchAll([sink = std::move(sink)](const FilterKeyEvent& event) {
        // Keys without a virtual key (consumer functions, Fn) are held back but not recorded.
        const int virtualKey = event.usagePage == 7 ? VirtualKeyFromKeyCode(event.code) : 0;
        if (virtualKey != 0) {
            sink(CapturedKey{virtualKey, event.pressed, event.time});
        }
    });
    if (!started) {
        failure_ = "the key filter cannot report all keys";
        kind_ = CaptureFailure::Refused;
        return false;
    }
    // A successful start clears the failure left by an earlier one.
    failure_.clear();
    kind_ = CaptureFailure::None;
    running_ = true;
    return true;
}

void FilterKeyCapture::Stop() {
    std::lock_guard lock(mutex_);
    if (running_) {
        filter_.StopWatchAll();
        running_ = false;
    }
}

bool FilterKeyCapture::Running() const {
    std::lock_guard lock(mutex_);
    return running_;
}

std::string FilterKeyCapture::Failure() const {
    std::lock_guard lock(mutex_);
    return failure_;
}

CaptureFailure FilterKeyCapture::FailureKind() const {
    std::lock_guard lock(mutex_);
    return kind_;
}

} // namespace kw
