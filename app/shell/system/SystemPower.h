#pragma once

// The keyboard's battery in the main window's frame and the lighting sent again after the host
// wakes up. The battery comes from UPower, or from the simulated keyboard when it stands in; the
// wake-up from logind. Both live on the system bus, served on a thread of its own; without a
// system bus there is no battery and no wake-up, and the program runs on.

#include "app/device/link/DeviceLink.h"
#include "app/device/link/HidDeviceManager.h"
#include "app/device/power/BatteryMonitor.h"
#include "app/device/power/LogindSleepSource.h"
#include "app/device/power/SleepWatcher.h"
#include "app/device/power/SystemBus.h"
#include "app/device/power/UPowerBatterySource.h"
#include "app/shell/window/KeyboardDlg.h"

#include <string>

namespace kw {

class SystemPower {
public:
    // `simulated`: the simulated keyboard's battery instead of UPower's devices (null: UPower).
    SystemPower(KeyboardDlg& window, DeviceLink& link, HidDeviceManager& manager,
                BatterySource* simulated = nullptr);
    ~SystemPower();
    SystemPower(const SystemPower&) = delete;
    SystemPower& operator=(const SystemPower&) = delete;

    // Starts watching on the system bus (or the bus at `address`). False when the bus cannot be
    // reached (the simulated keyboard's battery is shown all the same).
    bool Start(const std::string& address = {});
    // Nothing reaches the window or the link once this returns.
    void Stop();

    // Worker thread: the connection update decides whether and whose battery is shown.
    void ConnectionShown(ConnectionState state, int connectionKind);

private:
    KeyboardDlg& window_;
    DeviceLink& link_;
    HidDeviceManager& manager_;
    BatterySource* const simulated_;
    SystemBus bus_;
    UPowerBatterySource upower_{bus_};
    LogindSleepSource logind_{bus_};
    BatteryMonitor monitor_;
    SleepWatcher sleep_;
    BatterySource* battery_ = nullptr;
};

} // namespace kw
