/*
 * Keeps every simulated keyboard it creates alive and tracks which of them are plugged in.
 * Enumeration and Open work from a snapshot of the plugged list. Plugging or unplugging announces
 * interface paths to the device listener and reports the battery to the battery listener. mutex_
 * guards the keyboard lists, listenerMutex_ the device listener and batteryMutex_ the battery
 * listener. List changes happen under mutex_, and notifications go out after it is released.
 * Keyboards call back into the hub through the callbacks set in Create.
 */
#include "sim/SimulatedHid.h"

#include <algorithm>

namespace kw {

SimulatedHid::SimulatedHid(std::shared_ptr<LinkClock> clock) : clock_(std::move(clock)) {}

// Listeners are cleared first. Then each keyboard loses its callbacks, which hold this hub's
// pointer, and is unplugged, which ends its open handles and wakes writes stalled on them.
SimulatedHid::~SimulatedHid() {
    Stop();
    std::lock_guard lock(mutex_);
    for (const auto& keyboard : created_) {
        keyboard->SetUnplugRequest(nullptr);
        keyboard->SetBatteryChanged(nullptr);
        keyboard->SetPlugged(false); // releases stalled writes
    }
}

std::shared_ptr<SimulatedKeyboard> SimulatedHid::Create(const ModeEntry& entry, bool lowerCasePaths) {
    std::lock_guard lock(mutex_);
    // Serials start at 1 and are never reused during the hub's life, so each keyboard's paths stay
    // distinct.
    auto keyboard = std::make_shared<SimulatedKeyboard>(entry, clock_, ++serial_, lowerCasePaths);
    // The callbacks hold only a weak pointer, so the keyboard that stores them does not keep
    // itself alive. They do nothing once it is gone.
    std::weak_ptr<SimulatedKeyboard> weak = keyboard;
    keyboard->SetUnplugRequest([this, weak] {
        if (auto self = weak.lock()) {
            Unplug(self);
        }
    });
    keyboard->SetBatteryChanged([this, weak] {
        if (auto self = weak.lock()) {
            // A battery change reports the current plug state: new figures while plugged, removal
            // while unplugged.
            ReportBattery(self, self->Plugged());
        }
    });
    created_.push_back(keyboard);
    return keyboard;
}

std::shared_ptr<SimulatedKeyboard> SimulatedHid::PlugIn(const ModeEntry& entry) {
    auto keyboard = Create(entry);
    Plug(keyboard);
    return keyboard;
}

void SimulatedHid::Plug(const std::shared_ptr<SimulatedKeyboard>& keyboard) {
    {
        std::lock_guard lock(mutex_);
        // Plugging an already plugged keyboard does nothing and announces nothing a second time.
        if (std::find(plugged_.begin(), plugged_.end(), keyboard) != plugged_.end()) {
            return;
        }
        plugged_.push_back(keyboard);
        keyboard->SetPlugged(true);
    }
    // Announcing happens after mutex_ is released, because listeners may call Enumerate or Open,
    // which lock it through Plugged. Arrival lists the extra announcement paths before the
    // interface paths; removal lists interface paths only.
    std::vector<std::string> paths = keyboard->AnnouncementPaths();
    for (const HidInterfaceInfo& info : keyboard->Interfaces()) {
        paths.push_back(info.path);
    }
    Announce(DeviceEvent::Arrival, paths);
    ReportBattery(keyboard, true);
}

void SimulatedHid::Unplug(const std::shared_ptr<SimulatedKeyboard>& keyboard) {
    {
        std::lock_guard lock(mutex_);
        auto found = std::find(plugged_.begin(), plugged_.end(), keyboard);
        if (found == plugged_.end()) {
            return;
        }
        plugged_.erase(found);
        keyboard->SetPlugged(false);
    }
    std::vector<std::string> paths;
    for (const HidInterfaceInfo& info : keyboard->Interfaces()) {
        paths.push_back(info.path);
    }
    Announce(DeviceEvent::Removal, paths);
    ReportBattery(keyboard, false);
}

// Returns a copy, so callers iterate without holding the lock.
std::vector<std::shared_ptr<SimulatedKeyboard>> SimulatedHid::Plugged() const {
    std::lock_guard lock(mutex_);
    return plugged_;
}

std::vector<HidInterfaceInfo> SimulatedHid::Enumerate() {
    std::vector<HidInterfaceInfo> found;
    for (const auto& keyboard : Plugged()) {
        const auto& interfaces = keyboard->Interfaces();
        found.insert(found.end(), interfaces.begin(), interfaces.end());
    }
    return found;
}

std::unique_ptr<HidHandle> SimulatedHid::Open(const std::string& path) {
    for (const auto& keyboard : Plugged()) {
        const auto& interfaces = keyboard->Interfaces();
        for (size_t i = 0; i < interfaces.size(); ++i) {
            if (interfaces[i].path != path) {
                continue;
            }
            // A keyboard set to vanish is unplugged here, which announces its removal, and the
            // open fails.
            if (keyboard->VanishOnOpen()) {
                Unplug(keyboard);
                return nullptr;
            }
            return keyboard->OpenInterface(i);
        }
    }
    return nullptr;
}

bool SimulatedHid::Start(Listener listener) {
    std::lock_guard lock(listenerMutex_);
    listener_ = std::move(listener);
    return true;
}

void SimulatedHid::Stop() {
    // Waits for any delivery in progress, since Announce holds this lock while calling the
    // listener.
    std::lock_guard lock(listenerMutex_);
    listener_ = nullptr;
}

void SimulatedHid::Announce(DeviceEvent event, const std::vector<std::string>& paths) {
    std::lock_guard lock(listenerMutex_);
    if (!listener_) {
        return;
    }
    for (const std::string& path : paths) {
        listener_(event, path);
    }
}

// A new listener first hears about every keyboard already plugged; passing null stops battery
// reports.
bool SimulatedHid::Watch(BatteryListener* listener) {
    std::lock_guard lock(batteryMutex_);
    batteryListener_ = listener;
    if (listener) {
        for (const auto& keyboard : Plugged()) {
            listener->OnPowerDevice(keyboard->Battery());
        }
    }
    return true;
}

void SimulatedHid::ReportBattery(const std::shared_ptr<SimulatedKeyboard>& keyboard, bool plugged) {
    std::lock_guard lock(batteryMutex_);
    if (!batteryListener_) {
        return;
    }
    if (plugged) {
        batteryListener_->OnPowerDevice(keyboard->Battery());
    } else {
        batteryListener_->OnPowerDeviceGone(keyboard->Battery().path);
    }
}

} // namespace kw
