#pragma once

// Typing on the simulated keyboard from outside the program (keywright --simulate --sim-keys FILE):
// each line of FILE (a regular file, a named pipe, or "-" for standard input) is one key event
// handed to the in-memory key filter, exactly as the keyboard's event device would report it:
//
//   down CODE    the key goes down        (CODE: the key's code, a HID keyboard usage, e.g. 4 for A)
//   up CODE      the key goes up
//   tap CODE     down, then up
//
// Empty lines and lines beginning with # are skipped; any other line is reported on stderr and
// skipped. A named pipe stays open for more lines until the program ends.

#include "app/device/hostroute/backends/InMemoryFilterBackend.h"
#include "base/PollThread.h"

#include <functional>
#include <optional>
#include <string>

namespace kw {

struct SimulatedKeyEvent {
    int code = 0;
    enum class Action { Down, Up, Tap } action = Action::Down;
};

// One line of the input; nothing for a line that is to be skipped, `error` set when it is wrong.
std::optional<SimulatedKeyEvent> ParseSimulatedKeyLine(const std::string& line, std::string* error);

class SimulatedKeyInput {
public:
    SimulatedKeyInput(InMemoryFilterBackend& filter, std::string path);
    ~SimulatedKeyInput();
    SimulatedKeyInput(const SimulatedKeyInput&) = delete;
    SimulatedKeyInput& operator=(const SimulatedKeyInput&) = delete;

    // False (with a message on stderr) when the file cannot be opened.
    bool Start();
    void Stop();

private:
    void Run();
    void HandleLine(const std::string& line);

    InMemoryFilterBackend& filter_;
    std::string path_;
    int fd_ = -1;
    bool ownFd_ = false;
    PollThread thread_;
};

} // namespace kw
