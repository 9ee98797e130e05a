#pragma once

// An audio source fed by hand, for tests and the simulated keyboard: what is pushed comes out of
// the next Drain.

#include "app/lighting/music/AudioSource.h"

#include <mutex>
#include <vector>

namespace kw {

class MemoryAudioSource : public AudioSource {
public:
    explicit MemoryAudioSource(int channels = 2) : channels_(channels) {}

    void Push(std::span<const float> samples) {
        std::lock_guard lock(mutex_);
        pending_.insert(pending_.end(), samples.begin(), samples.end());
    }
    // While closed, Drain hands over nothing and returns false; what was pushed stays.
    void SetOpen(bool open) {
        std::lock_guard lock(mutex_);
        open_ = open;
    }

    bool Drain(const Sink& sink) override {
        std::vector<float> taken;
        {
            std::lock_guard lock(mutex_);
            if (!open_) {
                return false;
            }
            taken.swap(pending_);
        }
        if (!taken.empty()) {
            sink(taken, channels_);
        }
        return true;
    }

private:
    const int channels_;
    std::mutex mutex_;
    std::vector<float> pending_;
    bool open_ = true;
};

} // namespace kw
