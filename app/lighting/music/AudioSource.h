#pragma once

// Where the music analysis and the level reporter take the sound the host is playing (the
// loopback of its default output). One reader at a time.

#include <functional>
#include <span>

namespace kw {

class AudioSource {
public:
    // Interleaved samples in -1..1 and the number of channels (1 or more).
    using Sink = std::function<void(std::span<const float> samples, int channels)>;

    virtual ~AudioSource() = default;

    // Hands everything captured since the last call to `sink`, oldest first, in one or more
    // pieces. A hole in the stream comes as silence. False, handing over nothing, while no
    // capture is open (no output device, the sound server gone).
    virtual bool Drain(const Sink& sink) = 0;
};

} // namespace kw
