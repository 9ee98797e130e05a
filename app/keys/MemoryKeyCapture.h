#pragma once

// A key capture fed by hand: tests and benchmarks inject keys with the times they want.

#include "app/keys/KeyCapture.h"

#include <mutex>

namespace kw {

class MemoryKeyCapture : public KeyCapture {
public:
    // With `available` false, Start fails as a session without any way to capture keys does.
    explicit MemoryKeyCapture(bool available = true) : available_(available) {}

    // Unavailable, Start fails with `kind` as its reason.
    void SetAvailable(bool available, CaptureFailure kind = CaptureFailure::Refused) {
        std::lock_guard lock(mutex_);
        available_ = available;
        unavailableKind_ = kind;
    }

    bool Start(Sink sink) override {
        std::lock_guard lock(mutex_);
        if (!available_) {
            failure_ = "no key capture is available";
            kind_ = unavailableKind_;
            return false;
        }
        failure_.clear();
        kind_ = CaptureFailure::None;
        sink_ = std::move(sink);
        return true;
    }
    void Stop() override {
        std::lock_guard lock(mutex_);
        sink_ = nullptr;
    }
    bool Running() const override {
        std::lock_guard lock(mutex_);
        return static_cast<bool>(sink_);
    }
    std::string Failure() const override {
        std::lock_guard lock(mutex_);
        return failure_;
    }
    CaptureFailure FailureKind() const override {
        std::lock_guard lock(mutex_);
        return kind_;
    }

    // Delivers a key as the capture would; false when it is not running (the key is lost).
    bool Inject(int virtualKey, bool press, std::chrono::microseconds time) {
        std::lock_guard lock(mutex_);
        if (!sink_) {
            return false;
        }
        const Sink sink = sink_; // a Stop from inside the sink leaves this copy alive
        sink(CapturedKey{virtualKey, press, time});
        return true;
    }

private:
    // Recursive: a sink may stop the capture from inside, as a page does after the key it wanted.
    mutable std::recursive_mutex mutex_;
    bool available_ = true;
    Sink sink_;
    std::string failure_;
    CaptureFailure unavailableKind_ = CaptureFailure::Refused;
    CaptureFailure kind_ = CaptureFailure::None;
};

} // namespace kw
