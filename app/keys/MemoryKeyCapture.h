#pragma once

// A key capture fed by hand: tests and benchmarks inject keys with the times they want.

#include "app/keys/KeyCapture.h"

#include <mutex>

namespace kw {

class MemoryKeyCapture : public KeyCapture {
public:
    // With `available` false, Start fails as a session without any way to capture keys does.
    explicit MemoryKeyCapture(bool available = true) : available_(available) {}

    void SetAvailable(bool available) {
        std::lock_guard lock(mutex_);
        available_ = available;
    }

    bool Start(Sink sink) override {
        std::lock_guard lock(mutex_);
        if (!available_) {
            failure_ = "no key capture is available";
            return false;
        }
        failure_.clear();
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

    // Delivers a key as the capture would; false when it is not running (the key is lost).
    bool Inject(int virtualKey, bool press, std::chrono::microseconds time) {
        std::lock_guard lock(mutex_);
        if (!sink_) {
            return false;
        }
        sink_(CapturedKey{virtualKey, press, time});
        return true;
    }

private:
    mutable std::mutex mutex_;
    bool available_ = true;
    Sink sink_;
    std::string failure_;
};

} // namespace kw
