#pragma once

// The way to the keyboard that the program and keywright-cli share: the attached keyboards through
// hidapi, or the simulated keyboard; every report traced on request; the HID manager knowing the
// product's devices and the link knowing its connection modes.

#include "app/device/link/DeviceEventSource.h"
#include "app/device/link/DeviceLink.h"
#include "app/device/link/HidDeviceManager.h"
#include "app/device/link/LinkClock.h"
#include "app/device/link/WorkerWindow.h"
#include "app/device/product/DeviceCatalog.h"
#include "sim/SimulatedHid.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace kw {

struct KeyboardAccessOptions {
    // The simulated keyboard on this mode instead of the attached keyboards.
    std::optional<ModeEntry> simulated;
    // Each report sent and received, one line each; none when empty.
    std::function<void(const std::string& line)> trace;
};

class KeyboardAccess {
public:
    // Builds the backend, the manager and the link (the link reports to `window`). Nothing is
    // scanned yet; the simulated keyboard is not plugged in yet.
    KeyboardAccess(const DeviceCatalog& catalog, const KeyboardAccessOptions& options, WorkerWindow& window);
    ~KeyboardAccess();

    KeyboardAccess(const KeyboardAccess&) = delete;
    KeyboardAccess& operator=(const KeyboardAccess&) = delete;

    HidDeviceManager& Manager() { return *manager_; }
    DeviceLink& Link() { return *link_; }
    LinkClock& Clock() { return *clock_; }
    // The simulated keyboard, or null on real hardware.
    SimulatedHid* Simulator() { return simulator_.get(); }
    const std::optional<ModeEntry>& SimulatedMode() const { return simulatedMode_; }

    // Plugs the simulated keyboard in (nothing on real hardware).
    void PlugInSimulated();

    // From now on arrivals and removals reach the link (DeviceLink::OnDeviceChange, which posts
    // job 2 or 3) from their own thread: the simulated keyboard's plugging, or the host's udev
    // monitor. False when the monitor cannot run; the program then knows only what scans find.
    bool StartDeviceEvents();
    // No event reaches the link once this returns; the monitor's thread has ended. The
    // destructor does it too.
    void StopDeviceEvents();

private:
    std::shared_ptr<LinkClock> clock_;
    std::shared_ptr<SimulatedHid> simulator_;
    std::optional<ModeEntry> simulatedMode_;
    std::unique_ptr<HidDeviceManager> manager_;
    std::unique_ptr<DeviceLink> link_;
    std::shared_ptr<DeviceEventSource> events_; // the simulator, or the udev monitor
    bool eventsStarted_ = false;
};

} // namespace kw
