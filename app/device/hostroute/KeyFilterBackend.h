#pragma once

// The key filter below FilterMonitor: told which keys to watch, it holds their presses and
// releases back from the system and reports them. Implementations: evdev (grabs the configured
// keyboard), and an in-memory one for tests and the demonstration mode. The filter driver's control
// codes and frames belong to FilterMonitor; a backend offers plain verbs.

#include <chrono>
#include <vector>

namespace kw {

// A press or release of a watched key: the keyboard's key code and its usage page (7, keyboard),
// and when it happened on the monotonic clock (0 when the backend does not know).
struct FilterKeyEvent {
    int code = 0;
    int usagePage = 7;
    bool pressed = false;
    std::chrono::microseconds time{0};
    // Reported because all keys were watched (a recording): never handed to the key listeners.
    bool forRecording = false;
    bool operator==(const FilterKeyEvent&) const = default;
};

class KeyFilterBackend {
public:
    virtual ~KeyFilterBackend() = default;

    virtual bool Open() = 0;
    virtual void Close() = 0;
    // From now on exactly the keys with these codes are held back and reported (empty: none).
    virtual bool WatchKeys(const std::vector<int>& codes) = 0;
    // The key list is complete: keyboards plugged in since Open are taken as well.
    virtual bool Activate() = 0;
    // Waits for the next event of a watched key; false when stopped or failed.
    virtual bool NextEvent(FilterKeyEvent& event) = 0;
    // Ends a pending NextEvent at once; when none is pending, the next one returns at once.
    virtual void Stop() = 0;

    // Whether the filter holds a keyboard now, so that its keys reach the system only through it.
    virtual bool HoldsKeyboard() const { return false; }
    // Watch-all mode (recording a macro): every key of the held keyboards that has a key code is
    // reported, whatever the key list says, and none of them reaches the system; auto-repeats are
    // not reported. Off again, the key list applies as before. False when the backend cannot.
    virtual bool WatchAll(bool all) {
        (void)all;
        return false;
    }
};

} // namespace kw
