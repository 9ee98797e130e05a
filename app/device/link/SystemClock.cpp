/*
 * A real-time LinkClock on steady_clock. Its epoch is unspecified, so only differences between Now
 * values carry meaning.
 */
#include "app/device/link/SystemClock.h"

#include <thread>

namespace kw {

std::chrono::microseconds SystemClock::Now() const {
    return std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
}

void SystemClock::Sleep(std::chrono::milliseconds duration) {
    // A zero or negative pause returns at once without sleeping.
    if (duration.count() > 0) {
        std::this_thread::sleep_until(std::chrono::steady_clock::now() + duration);
    }
}

} // namespace kw
