/*
 * Reads key events as text lines from a file, a named pipe or standard input on a poll thread, and
 * injects them into the in-memory filter. Start opens the descriptor non-blocking and starts the
 * thread. Run collects bytes until each newline and passes every complete line to HandleLine.
 * HandleLine parses the line with ParseSimulatedKeyLine and injects a press, a release or both.
 * Stop ends the thread before it closes the descriptor, and closes it only when Start opened it,
 * so standard input is never closed.
 */
#include "app/shell/simulate/SimulatedKeyInput.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace kw {

std::optional<SimulatedKeyEvent> ParseSimulatedKeyLine(const std::string& line, std::string* error) {
    std::istringstream words(line);
    std::string verb, code, extra;
    words >> verb;
    // A blank line or one of only spaces reads no verb and is skipped silently, like a comment,
    // with no error set.
    if (verb.empty() || verb[0] == '#') {
        return std::nullopt;
    }
    words >> code >> extra;
    SimulatedKeyEvent event;
    if (verb == "down") {
        event.action = SimulatedKeyEvent::Action::Down;
    } else if (verb == "up") {
        event.action = SimulatedKeyEvent::Action::Up;
    } else if (verb == "tap") {
        event.action = SimulatedKeyEvent::Action::Tap;
    } else {
        if (error) {
            *error = "unknown action \"" + verb + "\" (down, up or tap)";
        }
        return std::nullopt;
    }
    int value = 0;
    // from_chars stops at the first non-digit, so "12a" leaves end short of the string's end and
    // is refused. "70000" parses but fails the range check, and a third word such as "tap 4 x"
    // fills extra and is refused.
    const auto [end, result] = std::from_chars(code.data(), code.data() + code.size(), value);
    if (code.empty() || result != std::errc() || end != code.data() + code.size() || value < 1 ||
        value > 0xFFFF || !extra.empty()) {
        if (error) {
            *error = "\"" + line + "\" does not name one key code (1 to 65535)";
        }
        return std::nullopt;
    }
    event.code = value;
    return event;
}

SimulatedKeyInput::SimulatedKeyInput(InMemoryFilterBackend& filter, std::string path)
    : filter_(filter), path_(std::move(path)) {}

SimulatedKeyInput::~SimulatedKeyInput() {
    Stop();
}

bool SimulatedKeyInput::Start() {
    if (path_ == "-") {
        fd_ = STDIN_FILENO;
    } else {
        struct stat info {};
        const bool pipe = stat(path_.c_str(), &info) == 0 && S_ISFIFO(info.st_mode);
        // A named pipe is opened for writing as well, so that it never reads as ended while no
        // writer has it open: the lines of later writers still arrive.
        fd_ = open(path_.c_str(), (pipe ? O_RDWR : O_RDONLY) | O_CLOEXEC | O_NONBLOCK);
        // Standard input is never marked as owned, so Stop leaves it open.
        ownFd_ = fd_ >= 0;
    }
    if (fd_ < 0) {
        std::fprintf(stderr, "keywright: cannot read simulated keys from %s: %s\n", path_.c_str(),
                     std::strerror(errno));
        return false;
    }
    return thread_.Start([this] { Run(); });
}

void SimulatedKeyInput::Stop() {
    thread_.Stop();
    if (ownFd_) {
        close(fd_);
        ownFd_ = false;
    }
    fd_ = -1;
}

void SimulatedKeyInput::Run() {
    std::string pending;
    char buffer[512];
    while (!thread_.Stopping()) {
        // The wake descriptor lets Stop interrupt a poll that otherwise waits forever (timeout
        // -1).
        pollfd fds[2] = {{fd_, POLLIN, 0}, {thread_.WakeFd(), POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        // A wake is handled before any read. The loop then checks Stopping again, so a stop
        // request wins over input that is waiting.
        if (fds[1].revents & POLLIN) {
            thread_.ClearWake();
            continue;
        }
        const ssize_t n = read(fd_, buffer, sizeof buffer);
        // With O_NONBLOCK, EAGAIN only means nothing is there yet, so the thread polls again.
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            continue;
        }
        // Zero bytes is end of file, and any other read error also ends the thread. A last line
        // with no trailing newline is still handled before it returns.
        if (n <= 0) {
            if (!pending.empty()) {
                HandleLine(pending);
            }
            return; // the end of a file
        }
        pending.append(buffer, static_cast<size_t>(n));
        // One read can hold several lines or part of one. Example: "tap 4\nup" handles "tap 4" and
        // keeps "up" until more bytes arrive.
        for (size_t newline = pending.find('\n'); newline != std::string::npos;
             newline = pending.find('\n')) {
            HandleLine(pending.substr(0, newline));
            pending.erase(0, newline + 1);
        }
    }
}

void SimulatedKeyInput::HandleLine(const std::string& line) {
    std::string error;
    const std::optional<SimulatedKeyEvent> event = ParseSimulatedKeyLine(line, &error);
    if (!event) {
        if (!error.empty()) {
            std::fprintf(stderr, "keywright: simulated keys: %s\n", error.c_str());
        }
        return;
    }
    // Tap passes both tests, giving a press then a release. Down passes only the first test and Up
    // only the second.
    if (event->action != SimulatedKeyEvent::Action::Up) {
        filter_.Inject(event->code, true);
    }
    if (event->action != SimulatedKeyEvent::Action::Down) {
        filter_.Inject(event->code, false);
    }
}

} // namespace kw
