#pragma once

// The host route as the program starts it: the virtual device through which key functions and
// macros are played, made usable before the worker runs. On a real start a missing device is
// installed with keywright-setup (through pkexec) and, when it still cannot be opened, the
// "Install Driver" message is shown and the program ends with 0. With the simulated keyboard the
// device lives in memory and nothing is installed; with none wanted (tests) nothing at all is tried.

#include "app/device/hostroute/Kbvirt.h"
#include "app/device/hostroute/ProcessRunner.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace kw {

class HostRouteSetup {
public:
    enum class Mode {
        System,   // uhid or uinput, installed when missing
        InMemory, // the simulated keyboard: frames are kept, nothing reaches the host
        Disabled, // no virtual device; key functions are not played on this computer
    };

    explicit HostRouteSetup(Mode mode);
    ~HostRouteSetup();
    HostRouteSetup(const HostRouteSetup&) = delete;
    HostRouteSetup& operator=(const HostRouteSetup&) = delete;

    // `keyboards` (vendor, product) get their nodes opened to the user by the same installation.
    // False when the program is to end (the message has been shown).
    bool Start(const std::vector<std::pair<uint16_t, uint16_t>>& keyboards);

    // The device to play on; null when the route is disabled.
    Kbvirt* Device() { return kbvirt_; }

    // End of the program: no key stays pressed.
    void ReleaseKeys();

private:
    Mode mode_;
    std::unique_ptr<Kbvirt> owned_;
    Kbvirt* kbvirt_ = nullptr;
    SpawnProcessRunner runner_;
};

} // namespace kw
