/*
 * A fixed-capacity ring of floats that Store appends to and Take drains from the oldest end. Store
 * first moves head_ past as many of the oldest samples as would no longer fit, then writes after
 * the newest sample. Take copies the oldest samples out and moves head_ forward. Between calls,
 * head_ and size_ describe one span that may wrap around the end of buffer_. Reset reallocates and
 * zero-fills the buffer, while Clear only forgets what it holds.
 */
#include "app/lighting/music/SampleRing.h"

#include <algorithm>

namespace kw {

void SampleRing::Reset(size_t capacity) {
    buffer_.assign(capacity, 0.0f);
    Clear();
}

void SampleRing::Clear() {
    head_ = 0;
    size_ = 0;
}

void SampleRing::Store(const float* samples, size_t count) {
    const size_t capacity = buffer_.size();
    if (capacity == 0) {
        return;
    }
    // With count 10 and capacity 4, only the last 4 are kept: the pointer skips the first 6
    // samples, and a null pointer stays null and writes 4 zeros.
    if (count >= capacity) {
        if (samples) {
            samples += count - capacity;
        }
        count = capacity;
    }
    // Example: capacity 8, size 6, count 4 give an overflow of 2, so head_ moves by 2 and size
    // drops to 4 before the 4 new samples land.
    const size_t overflow = size_ + count > capacity ? size_ + count - capacity : 0;
    head_ = (head_ + overflow) % capacity;
    size_ -= overflow;
    size_t tail = (head_ + size_) % capacity;
    // Because count is at most the capacity, the write wraps at most once: one run up to the
    // buffer's end, then one run from index 0.
    for (size_t left = count; left > 0;) {
        const size_t run = std::min(left, capacity - tail);
        const auto at = buffer_.begin() + static_cast<std::ptrdiff_t>(tail);
        if (samples) {
            std::copy_n(samples, run, at);
            samples += run;
        } else {
            std::fill_n(at, run, 0.0f);
        }
        tail = (tail + run) % capacity;
        left -= run;
    }
    size_ += count;
}

void SampleRing::Take(size_t count, std::vector<float>& out) {
    count = std::min(count, size_);
    out.resize(count);
    if (count == 0) {
        return;
    }
    const size_t capacity = buffer_.size();
    // first is the part that reaches the buffer's end; the remainder, if any, is read from index
    // 0.
    const size_t first = std::min(count, capacity - head_);
    std::copy_n(buffer_.begin() + static_cast<std::ptrdiff_t>(head_), first, out.begin());
    std::copy_n(buffer_.begin(), count - first, out.begin() + static_cast<std::ptrdiff_t>(first));
    head_ = (head_ + count) % capacity;
    size_ -= count;
}

} // namespace kw
