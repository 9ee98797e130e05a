#pragma once

// The host route as the program starts it: the virtual device through which key functions and
// macros are played, made usable before the worker runs. On a real start a missing device is
// installed with keywright-setup (through pkexec) and, when it still cannot be opened, the
// "Install Driver" message is shown and the program ends with 0. With the simulated keyboard the
// device lives in memory and nothing is installed; with none wanted (tests) nothing at all is tried.
//
// The key filter comes with the device: evdev on the configured keyboards on a real start, an
// in-memory filter with the simulated keyboard (keys are typed into it with SimulatedFilter()).

#include "app/device/hostroute/FilterMonitor.h"
#include "app/device/hostroute/Kbvirt.h"
#include "app/device/hostroute/ProcessRunner.h"
#include "app/device/hostroute/backends/InMemoryFilterBackend.h"
#include "app/device/hostroute/backends/InMemoryVirtualBackend.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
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
    // The key filter; null when the route is disabled. Opened by Start (a filter that cannot be
    // opened leaves the keys with their own functions on this computer; Start says so on stderr).
    HidUsbFilter::FilterMonitor* Filter() { return filter_.get(); }
    // The in-memory filter of the simulated keyboard; null otherwise.
    InMemoryFilterBackend* SimulatedFilter() { return simulatedFilter_; }
    // Every frame the in-memory device takes is described to `trace` (the simulated keyboard only).
    void SetTrace(std::function<void(const std::string&)> trace);

    // End of the program: no key stays pressed.
    void ReleaseKeys();

private:
    Mode mode_;
    std::unique_ptr<Kbvirt> owned_;
    Kbvirt* kbvirt_ = nullptr;
    InMemoryVirtualBackend* memoryDevice_ = nullptr;
    std::unique_ptr<HidUsbFilter::FilterMonitor> filter_;
    InMemoryFilterBackend* simulatedFilter_ = nullptr;
    SpawnProcessRunner runner_;
};

} // namespace kw
