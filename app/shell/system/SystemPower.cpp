/*
 * Connects the battery and suspend watchers on the system bus to the window and the device link.
 * Battery readings are posted to the window's thread, and a wake-up's code becomes a job on the
 * link. When the bus fails, Start skips sleep watching but still watches a simulated battery. Stop
 * unwatches the battery before it stops the sleep watcher and the bus.
 */
#include "app/shell/system/SystemPower.h"

#include <cstdio>

namespace kw {

SystemPower::SystemPower(KeyboardDlg& window, DeviceLink& link, HidDeviceManager& manager,
                         BatterySource* simulated)
    : window_(window), link_(link), manager_(manager), simulated_(simulated),
      monitor_([this](const BatteryReading& reading) {
          window_.RunOnWindowThread([reading](KeyboardDlg& dlg) {
              dlg.SetBattery(reading.level, reading.charging, reading.shown);
          });
      }),
      sleep_(logind_, [this](int code) { link_.PostJob(code); }) {}

SystemPower::~SystemPower() {
    Stop();
}

bool SystemPower::Start(const std::string& address) {
    const bool bus = bus_.Start(address);
    if (!bus) {
        std::fprintf(stderr, "keywright: %s; %s\n", bus_.Problem().c_str(),
                     simulated_ ? "no wake-up from suspend" : "no battery level, no wake-up from suspend");
    }
    battery_ = simulated_ ? simulated_ : &upower_;
    if (!battery_->Watch(&monitor_)) {
        // A source that cannot be watched is forgotten, so Stop does not unwatch it.
        battery_ = nullptr;
    }
    if (bus) {
        sleep_.Start();
    }
    return bus;
}

void SystemPower::Stop() {
    if (battery_) {
        battery_->Watch(nullptr);
        battery_ = nullptr;
    }
    sleep_.Stop();
    bus_.Stop();
}

void SystemPower::ConnectionShown(ConnectionState state, int connectionKind) {
    monitor_.SetKeyboard(CurrentKeyboard(manager_, state == ConnectionState::Connected, connectionKind));
}

} // namespace kw
