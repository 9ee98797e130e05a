#pragma once

// The captured samples between two reads: a ring of fixed capacity that drops the oldest samples
// beyond it. Not locked: its owner guards it.

#include <cstddef>
#include <vector>

namespace kw {

class SampleRing {
public:
    // Empties the ring and gives it room for `capacity` samples.
    void Reset(size_t capacity);
    void Clear();

    // `count` samples after the newest (null `samples`: silence). Beyond the capacity the oldest
    // are dropped; of more than the capacity at once only the newest stay.
    void Store(const float* samples, size_t count);
    // Moves the oldest `count` samples (at most Size()) into `out`, replacing its contents.
    void Take(size_t count, std::vector<float>& out);

    size_t Size() const { return size_; }
    size_t Capacity() const { return buffer_.size(); }

private:
    std::vector<float> buffer_;
    size_t head_ = 0; // the oldest sample
    size_t size_ = 0;
};

} // namespace kw
