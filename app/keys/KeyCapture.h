#pragma once

// Where a macro recording gets its keys from. While a capture runs, every key press and release
// goes to its sink and not to other programs. Times are on the monotonic clock.

#include <chrono>
#include <functional>
#include <string>

namespace kw {

struct CapturedKey {
    int virtualKey = 0;
    bool press = false;
    std::chrono::microseconds time{0}; // monotonic
};

enum class CaptureFailure {
    None,
    Refused,  // the source is there but would not give its keys (another program holds them)
    NoSource, // nothing here can capture keys (no held keyboard and no X display)
};

class KeyCapture {
public:
    using Sink = std::function<void(const CapturedKey&)>;

    virtual ~KeyCapture() = default;
    // Starts delivering keys to `sink` (on any thread). False, with `Failure()` saying why, when
    // the keys cannot be captured here.
    virtual bool Start(Sink sink) = 0;
    // Stops delivering; after it returns the sink is not called again.
    virtual void Stop() = 0;
    virtual bool Running() const = 0;
    // Why the last Start failed; empty after a successful one.
    virtual std::string Failure() const = 0;
    virtual CaptureFailure FailureKind() const {
        return Failure().empty() ? CaptureFailure::None : CaptureFailure::Refused;
    }
};

} // namespace kw
