#pragma once

// The connected keyboard's battery level, from the power devices a BatterySource reports. The
// keyboard's entry is the keyboard-type device whose NativePath names the keyboard's USB ids
// ("hid-0003:1209:0002.0007-battery", as the kernel names a HID battery), else whose Model is the
// keyboard's product name (Bluetooth keyboards carry their address, not the ids, in NativePath).
// Devices of any other type are never taken, and nothing is guessed when no entry matches: a level
// shown for the wrong keyboard is worse than none.
//
// The level is shown only while the keyboard is connected wirelessly (connection kinds 1 and 2).
// Thread-safe; the reading is reported on the thread that caused the change, only when it changes.

#include "app/device/link/HidDeviceManager.h"
#include "app/device/power/BatterySource.h"

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>

namespace kw {

// The keyboard the window works with.
struct KeyboardIdentity {
    int connectionKind = -1; // 0 cable, 1 and 2 wireless, -1 none
    uint16_t vid = 0;
    uint16_t pid = 0;
    std::string productName; // UTF-8
};

// The keyboard the transfers go to, as a connection update found it (worker thread); connection
// kind -1 when not connected.
KeyboardIdentity CurrentKeyboard(HidDeviceManager& manager, bool connected, int connectionKind);

struct BatteryReading {
    int level = 0; // 0-100
    bool charging = false;
    bool shown = false;
    bool operator==(const BatteryReading&) const = default;
};

class BatteryMonitor : public BatteryListener {
public:
    using Report = std::function<void(const BatteryReading& reading)>;

    // `report` must not call back into the monitor.
    explicit BatteryMonitor(Report report) : report_(std::move(report)) {}

    // The connection changed.
    void SetKeyboard(const KeyboardIdentity& keyboard);
    BatteryReading Reading() const;

    // How well `device` names `keyboard`: 0 not at all, higher is better.
    static int MatchScore(const PowerDevice& device, const KeyboardIdentity& keyboard);
    // A percentage as the battery control shows it: rounded into 0-100 (0 when not a number).
    static int ClampLevel(double percentage);

    // BatteryListener
    void OnPowerDevice(const PowerDevice& device) override;
    void OnPowerDeviceGone(const std::string& path) override;

private:
    void Update(); // with mutex_ held

    const Report report_;
    mutable std::mutex mutex_;
    KeyboardIdentity keyboard_;
    std::map<std::string, PowerDevice> devices_;
    BatteryReading reading_;
    bool reported_ = false;
};

} // namespace kw
