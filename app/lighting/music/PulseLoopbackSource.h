#pragma once

// The sound the host is playing, recorded from the monitor of the sound server's default output
// (never from an input such as a microphone). The capture follows the default output when the user
// switches it, and reconnects by itself when the server goes away and comes back. The server is
// found the way every client of it finds it (PULSE_SERVER, PULSE_RUNTIME_PATH, XDG_RUNTIME_DIR);
// a server is never started for the program.

#include "app/lighting/music/AudioSource.h"
#include "app/lighting/music/SampleRing.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace kw {

class PulseLoopbackSource : public AudioSource {
public:
    // The samples asked of the server; both come out of Drain as floats.
    enum class Format { Float32, Signed16 };

    // `clientName` is how the server lists the program. Capture starts at once on a thread of
    // its own; until it is open Drain returns false.
    explicit PulseLoopbackSource(std::string clientName = "Keywright", Format format = Format::Float32);
    ~PulseLoopbackSource() override; // stops the capture and joins its thread
    PulseLoopbackSource(const PulseLoopbackSource&) = delete;
    PulseLoopbackSource& operator=(const PulseLoopbackSource&) = delete;

    bool Drain(const Sink& sink) override;

    // The name of the source being recorded (the default output's monitor); empty while closed.
    std::string MonitorName() const;
    // False when the server's client library could not be set up at all.
    bool Started() const;

    // What is kept between two Drain calls at most; older samples are dropped.
    static constexpr std::chrono::milliseconds kBufferLength{1000};
    // The recording's fragment: how soon captured sound is handed over.
    static constexpr std::chrono::milliseconds kFragment{10};
    // Waits before reconnecting to a server that went away: the first, doubled up to the last.
    static constexpr std::chrono::milliseconds kFirstRetry{100};
    static constexpr std::chrono::milliseconds kLastRetry{3200};

private:
    struct Connection; // the server side, touched only under the client library's loop lock
    friend struct Connection;

    // Capture thread: the recording opened (rate and channels of the samples) or closed.
    void Opened(int channels, int rate, std::string monitor);
    void Closed();
    // Capture thread: `count` interleaved samples, null `samples` for silence (a hole).
    void Append(const float* samples, size_t count);

    mutable std::mutex mutex_;
    bool open_ = false;
    int channels_ = 0;
    std::string monitor_;
    SampleRing ring_;
    std::unique_ptr<Connection> connection_;
};

} // namespace kw
