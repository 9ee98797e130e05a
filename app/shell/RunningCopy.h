#pragma once

// The copy of the program that already runs for this user: a later start finds its main window by
// the window property named after the product and asks it to come forward, or to end (--quit).
// Both go through the display; a copy still starting has no window yet, so it is waited for a
// little.

#include <chrono>
#include <filesystem>
#include <string>

namespace kw {

class RunningCopy {
public:
    explicit RunningCopy(std::wstring deviceName,
                         std::chrono::milliseconds windowWait = std::chrono::seconds(3))
        : deviceName_(std::move(deviceName)), windowWait_(windowWait) {}

    // Shows, raises and focuses the running copy's window, also when it was hidden or minimised.
    // False when no such window was found in time.
    bool BringForward() const;
    // Sends the end request. False when no such window was found in time.
    bool RequestEnd() const;

    // Waits until no copy holds the instance lock at `lockFile`; false when one still does after
    // `timeout`.
    static bool WaitForEnd(const std::filesystem::path& lockFile, std::chrono::milliseconds timeout);

private:
    template <class Send> bool UntilFound(Send send) const;

    std::wstring deviceName_;
    std::chrono::milliseconds windowWait_;
};

} // namespace kw
