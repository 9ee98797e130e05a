#pragma once

// The device queries: the slot table and the firmware version.

#include "app/device/link/CommandFrames.h"
#include "app/device/link/HidDeviceManager.h"
#include "app/device/link/LinkClock.h"

#include <array>

namespace kw {

// The keyboard's slot table: [1..13] key codes holding shortcut slots 1-13, [14..23] key codes
// holding key slots 1-10 (0 = free); other bytes are not interpreted.
using SlotTable = std::array<uint8_t, 28>;

class DeviceCommands {
public:
    DeviceCommands(HidDeviceManager& hid, LinkClock& clock) : hid_(hid), clock_(clock) {}

    // False when no answer came.
    bool QuerySlots(SlotTable& table);
    bool ReadVersion(int& version) { return hid_.ReadVersion(version); }

private:
    HidDeviceManager& hid_;
    LinkClock& clock_;
};

} // namespace kw
