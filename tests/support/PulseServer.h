#pragma once

// A private sound server for the capture tests: two null outputs ("a", the default, and "b"), a
// native socket in a private folder and nothing read from the host's configuration. Tests point
// their clients at it with PULSE_SERVER (see ClientEnvironment).
//
// Found to work here, also as root (the server then only warns that it is not meant to run as
// root; --system is not wanted): started with -n and explicit -L modules,
// --daemonize=no --exit-idle-time=-1 --use-pid-file=no --disable-shm=yes (without shared memory
// off, streams are cut off with memfd errors), HOME, XDG_RUNTIME_DIR, PULSE_RUNTIME_PATH and
// PULSE_STATE_PATH in the private folder and PULSE_CONFIG=/dev/null so that no daemon.conf is
// read. It accepts connections about 0.1 s after it starts.

#include "tests/support/TestSupport.h"

#include <string>
#include <sys/types.h>
#include <vector>

namespace kw::test {

class PulseServer {
public:
    PulseServer();
    ~PulseServer();
    PulseServer(const PulseServer&) = delete;
    PulseServer& operator=(const PulseServer&) = delete;

    static bool Installed();
    // Starts the server (again, on the same socket) and waits until it accepts connections.
    bool Start();
    // Kills the server at once, as a crash would, and waits for it to end.
    void Kill();
    bool Running() const { return pid_ > 0; }

    // "unix:<folder>/native", for PULSE_SERVER.
    std::string Address() const;
    const std::filesystem::path& Folder() const { return dir_.path(); }

    // Runs pactl against this server; its exit code, its standard output appended to `output`.
    int Pactl(const std::string& arguments, std::string& output) const;
    int Pactl(const std::string& arguments) const;

    // A null output started idle renders 2 s ahead (nobody asks for a lower latency yet), so what
    // is played into it reaches its monitor up to 2 s late. Once the recording that asks for a low
    // latency is there, suspending and resuming the outputs makes them render in small blocks, as
    // a real output does.
    void RenderInSmallBlocks() const;

    // A sine tone played into `sink` until the player is destroyed (pacat in the background), with
    // a 20 ms latency (0: the player's own default, as most music players leave it).
    class Tone {
    public:
        Tone(const PulseServer& server, const std::string& sink, float frequency, float amplitude,
             double seconds = 10.0, int latencyMs = 20);
        ~Tone();
        Tone(const Tone&) = delete;
        Tone& operator=(const Tone&) = delete;
        bool Playing() const { return pid_ > 0; }

    private:
        pid_t pid_ = -1;
    };

private:
    TempDir dir_;
    pid_t pid_ = -1;
};

} // namespace kw::test
