#pragma once

// The keyboard's battery in the main window's frame and the lighting sent again after the host
// wakes up. The battery comes from UPower, or from the simulated keyboard when it stands in; the
// wake-up from logind. Both live on the system bus, served on a thread of its own; without a
// system bus there is no battery and no wake-up, and the program runs on.

#include "app/device/access/KeyboardAccess.h"
#include "app/device/power/BatteryMonitor.h"
#include "app/device/power/LogindSleepSource.h"
#include "app/device/power/SleepWatcher.h"
#include "app/device/power/SystemBus.h"
#include "app/device/power/UPowerBatterySource.h"
#include "app/shell/window/KeyboardDlg.h"

namespace kw {

class SystemPower {
public:
    SystemPower(KeyboardDlg& window, KeyboardAccess& access);
    ~SystemPower();
    SystemPower(const SystemPower&) = delete;
    SystemPower& operator=(const SystemPower&) = delete;

    // Starts watching. False when the system bus cannot be reached (the simulated keyboard's
    // battery is shown all the same).
    bool Start();
    // Nothing reaches the window or the link once this returns.
    void Stop();

    // Worker thread: the connection update decides whether and whose battery is shown.
    void ConnectionShown(ConnectionState state, int connectionKind);

private:
    KeyboardDlg& window_;
    KeyboardAccess& access_;
    SystemBus bus_;
    UPowerBatterySource upower_{bus_};
    LogindSleepSource logind_{bus_};
    BatteryMonitor monitor_;
    SleepWatcher sleep_;
    BatterySource* battery_ = nullptr;
};

} // namespace kw
