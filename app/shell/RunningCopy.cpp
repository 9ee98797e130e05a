/*
 * Finds the other copy's marked window and sends it a request, retrying while that copy may still
 * be starting, and waits on the instance lock for it to end.
 */
#include "app/shell/RunningCopy.h"

#include "app/shell/ProgramMessages.h"
#include "app/shell/SingleInstance.h"
#include "ui/framework/WindowSystem.h"

#include <thread>

namespace kw {

namespace {

constexpr std::chrono::milliseconds kRetry{50};

} // namespace

// Tries send at least once, then every 50 ms until it succeeds or windowWait_ has passed; with the
// default 3 s that is at most about 60 retries.
template <class Send> bool RunningCopy::UntilFound(Send send) const {
    vellum::WindowSystem& system = vellum::WindowSystem::Get();
    if (system.ConnectionFd() < 0) {
        return false; // no display to find the window on
    }
    const auto deadline = std::chrono::steady_clock::now() + windowWait_;
    for (;;) {
        if (send(system)) {
            return true;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(kRetry);
    }
}

bool RunningCopy::BringForward() const {
    return UntilFound(
        [this](vellum::WindowSystem& system) { return system.ActivateMarkedWindow(deviceName_); });
}

bool RunningCopy::RequestEnd() const {
    return UntilFound([this](vellum::WindowSystem& system) {
        return system.PostToMarkedWindow(deviceName_, kMsgEndRequest, 0, kEndRequestCode);
    });
}

bool RunningCopy::WaitForEnd(const std::filesystem::path& lockFile, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // Taking the lock proves the other copy is gone; it is given back at once.
        SingleInstance probe;
        // Any result but kAlreadyRunning, kError included, ends the wait with true.
        if (probe.Acquire(lockFile) != SingleInstance::Result::kAlreadyRunning) {
            return true;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(kRetry);
    }
}

} // namespace kw
