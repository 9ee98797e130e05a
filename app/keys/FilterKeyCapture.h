#pragma once

// Captures the keyboard through the key filter while the filter holds it: the filter reports
// every key of the held keyboards to the recording alone (nothing reaches other programs) with
// the time the kernel gave it on the monotonic clock. Keys arrive on the filter's listener thread.

#include "app/keys/KeyCapture.h"

#include <mutex>

namespace kw::HidUsbFilter {
class FilterMonitor;
}

namespace kw {

class FilterKeyCapture : public KeyCapture {
public:
    explicit FilterKeyCapture(HidUsbFilter::FilterMonitor& filter) : filter_(filter) {}
    ~FilterKeyCapture() override;
    FilterKeyCapture(const FilterKeyCapture&) = delete;
    FilterKeyCapture& operator=(const FilterKeyCapture&) = delete;

    // Whether the filter holds a keyboard, so that a Start can succeed.
    bool Available() const;

    bool Start(Sink sink) override;
    void Stop() override;
    bool Running() const override;
    std::string Failure() const override;
    CaptureFailure FailureKind() const override;

private:
    HidUsbFilter::FilterMonitor& filter_;
    mutable std::mutex mutex_;
    bool running_ = false;
    std::string failure_;
    CaptureFailure kind_ = CaptureFailure::None;
};

} // namespace kw
