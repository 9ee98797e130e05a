/*
 * Computes which animation frame is due at a given millisecond time. The constructor raises each
 * delay to at least 1 ms and sums them into the cycle length. Start pins a frame and its start
 * time. Advance steps forward from there, skipping whole cycles after a long gap.
 */
#include "ui/framework/FrameTimeline.h"

#include <algorithm>

namespace vellum {

FrameTimeline::FrameTimeline(std::vector<unsigned> delaysMs) : delays_(std::move(delaysMs)) {
    for (unsigned& d : delays_) {
        d = std::max(1u, d);
        cycleMs_ += d;
    }
}

void FrameTimeline::Start(int frame, std::uint64_t nowMs, bool run) {
    frame_ = delays_.empty() ? 0 : std::clamp(frame, 0, FrameCount() - 1);
    frameStart_ = nowMs;
    // A single frame can never change, so such a timeline never runs.
    running_ = run && delays_.size() > 1;
}

bool FrameTimeline::Advance(std::uint64_t nowMs) {
    if (!running_ || nowMs <= frameStart_) {
        return false;
    }
    const int before = frame_;
    std::uint64_t elapsed = nowMs - frameStart_;
    // After a long stall, whole cycles are skipped instead of stepped through.
    if (elapsed >= cycleMs_ + delays_[static_cast<std::size_t>(frame_)]) {
        const std::uint64_t skip =
            (elapsed - delays_[static_cast<std::size_t>(frame_)]) / cycleMs_ * cycleMs_;
        frameStart_ += skip;
        elapsed -= skip;
    }
    // Terminates because every delay is at least 1 ms.
    while (elapsed >= delays_[static_cast<std::size_t>(frame_)]) {
        const unsigned d = delays_[static_cast<std::size_t>(frame_)];
        frameStart_ += d;
        elapsed -= d;
        frame_ = (frame_ + 1) % FrameCount();
    }
    return frame_ != before;
}

} // namespace vellum
