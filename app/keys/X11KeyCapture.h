#pragma once

// Captures the keyboard from the X server for a macro recording: the keyboard is grabbed, so the
// keys reach no other program (nor this one's windows), and the keys are read as XInput 2 raw
// events on a thread of its own, timed by the server's millisecond clock (the monotonic clock).

#include "app/keys/KeyCapture.h"

#include <atomic>
#include <mutex>
#include <thread>

namespace kw {

class X11KeyCapture : public KeyCapture {
public:
    X11KeyCapture() = default;
    ~X11KeyCapture() override;
    X11KeyCapture(const X11KeyCapture&) = delete;
    X11KeyCapture& operator=(const X11KeyCapture&) = delete;

    bool Start(Sink sink) override;
    void Stop() override;
    bool Running() const override;
    std::string Failure() const override;

    // The virtual key of an evdev key code; 0 when it has none.
    static int VirtualKeyFromEvdev(int code);

private:
    void Run(void* display, int opcode, int wakeRead);
    bool Fail(const std::string& why);

    mutable std::mutex mutex_;
    std::thread thread_;
    Sink sink_;
    std::string failure_;
    int wake_[2] = {-1, -1};
    std::atomic<bool> running_{false};
};

} // namespace kw
