#include "app/shell/system/SystemPower.h"

#include <cstdio>

namespace kw {

SystemPower::SystemPower(KeyboardDlg& window, KeyboardAccess& access)
    : window_(window), access_(access), monitor_([this](const BatteryReading& reading) {
          window_.RunOnWindowThread([reading](KeyboardDlg& dlg) {
              dlg.SetBattery(reading.level, reading.charging, reading.shown);
          });
      }),
      sleep_(logind_, [this](int code) { access_.Link().PostJob(code); }) {}

SystemPower::~SystemPower() {
    Stop();
}

bool SystemPower::Start() {
    const bool bus = bus_.Start();
    if (!bus) {
        std::fprintf(stderr, "keywright: %s; no battery level, no wake-up from suspend\n",
                     bus_.Problem().c_str());
    }
    battery_ = access_.Simulator() ? static_cast<BatterySource*>(access_.Simulator()) : &upower_;
    if (!battery_->Watch(&monitor_)) {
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
    monitor_.SetKeyboard(
        CurrentKeyboard(access_.Manager(), state == ConnectionState::Connected, connectionKind));
}

} // namespace kw
