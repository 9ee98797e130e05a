/*
 * Builds the keyboard access stack from the catalog and options: a HID backend (the simulator or
 * hidapi, wrapped for tracing on request), a device manager over it that knows the catalog's
 * devices, and a link that works through the manager and reports to the worker window. Device
 * arrivals and removals come from a separate event source. They reach the link only between
 * StartDeviceEvents and StopDeviceEvents.
 */
#include "app/device/access/KeyboardAccess.h"

#include "app/device/link/SystemClock.h"
#include "app/device/link/backends/HidapiBackend.h"
#include "app/device/link/backends/TracingBackend.h"
#include "app/device/link/backends/UdevDeviceMonitor.h"

namespace kw {

KeyboardAccess::KeyboardAccess(const DeviceCatalog& catalog, const KeyboardAccessOptions& options,
                               WorkerWindow& window)
    : clock_(std::make_shared<SystemClock>()), simulatedMode_(options.simulated) {
    std::shared_ptr<HidBackend> backend;
    if (simulatedMode_) {
        simulator_ = std::make_shared<SimulatedHid>(clock_);
        // In simulated mode one object is both backend and event source, so plugging it in reaches
        // the link as an arrival.
        backend = simulator_;
        events_ = simulator_;
    } else {
        backend = std::make_shared<HidapiBackend>();
        events_ = std::make_shared<UdevDeviceMonitor>();
    }
    if (options.trace) {
        // Only the HID backend is wrapped; device events are not traced.
        backend = std::make_shared<TracingBackend>(backend, options.trace);
    }
    manager_ = std::make_unique<HidDeviceManager>(backend, clock_);
    for (const KnownDevice& row : catalog.KnownDevices()) {
        manager_->AddKnown(row);
    }
    link_ = std::make_unique<DeviceLink>(*manager_, *clock_, window);
    link_->SetModes(catalog.Modes());
}

KeyboardAccess::~KeyboardAccess() {
    StopDeviceEvents(); // before the link the events go to
}

bool KeyboardAccess::StartDeviceEvents() {
    if (eventsStarted_) {
        return true;
    }
    DeviceLink* link = link_.get();
    // The lambda keeps a raw link pointer, which stays valid because the destructor stops events
    // before link_ is destroyed. A failed start leaves eventsStarted_ false, so a later call tries
    // again.
    eventsStarted_ = events_->Start(
        [link](DeviceEvent event, const std::string& path) { link->OnDeviceChange(event, path); });
    return eventsStarted_;
}

void KeyboardAccess::StopDeviceEvents() {
    if (eventsStarted_) {
        events_->Stop();
        eventsStarted_ = false;
    }
}

void KeyboardAccess::PlugInSimulated() {
    if (simulator_ && simulatedMode_) {
        simulator_->PlugIn(*simulatedMode_);
    }
}

} // namespace kw
