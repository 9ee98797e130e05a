/*
 * Turns one audio sample into a one-byte level and wraps it in the music-level feature frame.
 */
#include "app/device/protocol/MusicLevel.h"

#include "app/device/link/CommandFrames.h"

#include <cmath>
#include <cstdlib>

namespace kw {

uint8_t MusicLevel::Level(std::optional<int16_t> sample, float sensitivity) {
    if (!sample || !(sensitivity > 0.0f)) {
        return 0; // also for NaN
    }
    // Example: a sample of -20000 gives 78, and a sensitivity of 2.5 then gives 195. A sample of
    // -32768 gives the largest value, 128.
    const int magnitude = std::abs(static_cast<int>(*sample)) / 256;
    const float scaled = static_cast<float>(magnitude) * sensitivity;
    // The limit is checked before the cast, because a float that does not fit into a uint8_t
    // cannot be converted safely.
    return scaled >= 255.0f ? 255 : static_cast<uint8_t>(scaled);
}

FeatureReport MusicLevel::Frame(int musicMode, uint8_t level) {
    return MakeFeatureCommand(0x23, {0x45, 0x67, 0x89, static_cast<uint8_t>(musicMode & 0xFF), level, 0x00});
}

} // namespace kw
