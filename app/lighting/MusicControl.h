#pragma once

// What the light page tells the music picture: whether it runs (the music mode is applied on a
// keyboard that takes light frames) and the user's settings. Called on the user-interface thread.

#include "app/lighting/music/MusicSettings.h"

namespace kw {

class MusicControl {
public:
    virtual ~MusicControl() = default;
    virtual void SetMusicEnabled(bool enabled) = 0;
    // Taken between two frames.
    virtual void SetMusicSettings(const MusicSettings& settings) = 0;
};

} // namespace kw
