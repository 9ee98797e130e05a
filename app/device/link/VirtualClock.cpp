/*
 * Now reads an atomic microsecond counter that Sleep and Advance add to, so concurrent sleepers
 * each add their whole pause.
 */
#include "app/device/link/VirtualClock.h"

namespace kw {

std::chrono::microseconds VirtualClock::Now() const {
    return std::chrono::microseconds(now_.load());
}

void VirtualClock::Sleep(std::chrono::milliseconds duration) {
    if (duration.count() > 0) {
        Advance(duration);
    }
}

void VirtualClock::Advance(std::chrono::microseconds duration) {
    now_.fetch_add(duration.count());
}

} // namespace kw
