#pragma once

// The host's power devices from UPower on the system bus: the devices EnumerateDevices lists,
// followed through DeviceAdded, DeviceRemoved and each device's PropertiesChanged. When UPower
// starts (again) later, its devices are listed then; when it goes away, they are gone.

#include "app/device/power/BatterySource.h"
#include "app/device/power/SystemBus.h"

#include <map>
#include <string>
#include <vector>

struct sd_bus_slot;

namespace kw {

class UPowerBatterySource : public BatterySource {
public:
    explicit UPowerBatterySource(SystemBus& bus) : bus_(bus) {}
    ~UPowerBatterySource() override;
    UPowerBatterySource(const UPowerBatterySource&) = delete;
    UPowerBatterySource& operator=(const UPowerBatterySource&) = delete;

    // False when the bus does not run or the signals cannot be subscribed to. Not from the bus
    // thread.
    bool Watch(BatteryListener* listener) override;

private:
    // The bus thread.
    bool Subscribe(sd_bus* bus);
    void Unsubscribe();
    void ListDevices(sd_bus* bus);
    void ReadDevice(sd_bus* bus, const std::string& path);
    void Forget(const std::string& path);
    void ForgetAll();

    struct Signals; // the sd-bus callbacks
    friend struct Signals;

    SystemBus& bus_;
    // Touched on the bus thread only.
    BatteryListener* listener_ = nullptr;
    std::vector<sd_bus_slot*> slots_;
    std::map<std::string, PowerDevice> devices_;
};

} // namespace kw
