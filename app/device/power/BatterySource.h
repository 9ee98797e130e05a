#pragma once

// Where battery levels come from: the host's power devices as UPower lists them, or the simulated
// keyboard. A source tells its listener of every device it knows when watching begins, then of
// every change and removal.

#include <cstdint>
#include <string>

namespace kw {

// One power device, with UPower's property names and values.
struct PowerDevice {
    static constexpr uint32_t kTypeKeyboard = 6;
    static constexpr uint32_t kStateCharging = 1;

    std::string path;       // unique per source (UPower's object path)
    uint32_t type = 0;      // Type
    std::string model;      // Model: the device's name
    std::string serial;     // Serial
    std::string nativePath; // NativePath, e.g. "hid-0003:1209:0002.0007-battery"
    double percentage = 0;  // Percentage, 0-100
    uint32_t state = 0;     // State: 1 charging, 2 discharging, 4 fully charged, ...
};

class BatteryListener {
public:
    virtual ~BatteryListener() = default;
    // Added or changed.
    virtual void OnPowerDevice(const PowerDevice& device) = 0;
    virtual void OnPowerDeviceGone(const std::string& path) = 0;
};

class BatterySource {
public:
    virtual ~BatterySource() = default;
    // Reports to `listener` from now on, starting with every device known; null ends the
    // reports. Once a call with null returns, the former listener hears nothing more. False when
    // the source cannot report at all.
    virtual bool Watch(BatteryListener* listener) = 0;
};

} // namespace kw
