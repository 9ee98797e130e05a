/*
 * A virtual device kept in memory: open and close are counted, and each frame written while open
 * and not failing is padded or cut to 64 bytes, stamped with the steady clock, kept unless
 * SetKeepFrames(false), counted, and handed to the observer.
 */
#include "app/device/hostroute/backends/InMemoryVirtualBackend.h"

#include <algorithm>

namespace kw {

bool InMemoryVirtualBackend::Open() {
    // Opening while already open succeeds without counting and without checking SetOpenFails.
    if (open_)
        return true;
    if (openFails_)
        return false;
    ++opens_;
    open_ = true;
    return true;
}

void InMemoryVirtualBackend::Close() {
    // The exchange counts only a real open-to-closed change: two Close calls after one Open give
    // CloseCount 1.
    if (open_.exchange(false))
        ++closes_;
}

bool InMemoryVirtualBackend::IsOpen() const {
    return open_;
}

bool InMemoryVirtualBackend::WriteFrame(std::span<const uint8_t> frame) {
    if (!open_ || writeFails_)
        return false;
    Record record;
    // The record starts zeroed, so a 10-byte frame leaves bytes 10 to 63 at zero; bytes past 64
    // are dropped.
    std::copy_n(frame.begin(), std::min(frame.size(), record.frame.size()), record.frame.begin());
    record.time = std::chrono::steady_clock::now();
    std::function<void(const Frame&)> observer;
    {
        std::lock_guard lock(mutex_);
        if (keepFrames_)
            records_.push_back(record);
        // The observer is copied under the lock and called after it is released, so it may call
        // Frames() or SetObserver without deadlocking.
        observer = observer_;
    }
    // Counted even when frames are not kept.
    ++frameCount_;
    if (observer)
        observer(record.frame);
    return true;
}

void InMemoryVirtualBackend::SetObserver(std::function<void(const Frame&)> observer) {
    std::lock_guard lock(mutex_);
    observer_ = std::move(observer);
}

std::vector<InMemoryVirtualBackend::Frame> InMemoryVirtualBackend::Frames() const {
    std::lock_guard lock(mutex_);
    std::vector<Frame> frames;
    frames.reserve(records_.size());
    for (const Record& record : records_)
        frames.push_back(record.frame);
    return frames;
}

std::vector<InMemoryVirtualBackend::Record> InMemoryVirtualBackend::Records() const {
    std::lock_guard lock(mutex_);
    return records_;
}

void InMemoryVirtualBackend::ClearFrames() {
    std::lock_guard lock(mutex_);
    records_.clear();
    // The count is reset together with the kept frames.
    frameCount_ = 0;
}

} // namespace kw
