#pragma once

// What the user sets for the music picture: the analysis gain and the two colour layers (type and
// brightness in percent). The values of a fresh visualizer until the stored layer is applied.

namespace kw {

struct MusicSettings {
    int gain = 270;
    int foregroundType = 1;
    int foregroundBrightness = 100;
    int backgroundType = 0;
    int backgroundBrightness = 100;

    bool operator==(const MusicSettings&) const = default;
};

} // namespace kw
