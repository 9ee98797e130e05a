#pragma once

// Which frame of an animation shows at a given time, each frame held for its own delay. The animation
// tick asks it on every tick; between frame changes a tick costs a comparison. Not thread-safe: its
// owner serialises the calls.

#include <cstdint>
#include <vector>

namespace vellum {

class FrameTimeline {
public:
    FrameTimeline() = default;
    // Delays of 0 count as 1 ms.
    explicit FrameTimeline(std::vector<unsigned> delaysMs);

    int FrameCount() const { return static_cast<int>(delays_.size()); }
    int Frame() const { return frame_; }
    bool IsRunning() const { return running_; }

    // Shows `frame` (clamped) from `nowMs` on and runs when `run` is set; stands still otherwise.
    void Start(int frame, std::uint64_t nowMs, bool run = true);
    void Stop() { running_ = false; }
    // Moves to the frame due at `nowMs`, wrapping after the last; true when the frame changed.
    bool Advance(std::uint64_t nowMs);

private:
    std::vector<unsigned> delays_;
    std::uint64_t cycleMs_ = 0;
    std::uint64_t frameStart_ = 0;
    int frame_ = 0;
    bool running_ = false;
};

} // namespace vellum
