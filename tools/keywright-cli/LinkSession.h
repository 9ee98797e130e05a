#pragma once

// The keyboard link as the device commands use it: the attached keyboards through hidapi, or the
// simulated keyboard with --simulate; every report traced to stderr with --trace. Opening it loads
// the product files and runs the rescan and connection update of a device arrival.

#include "app/device/access/KeyboardAccess.h"
#include "tools/keywright-cli/CliContext.h"

#include <atomic>
#include <memory>
#include <string>

namespace kw::cli {

class LinkSession : public WorkerWindow {
public:
    explicit LinkSession(CliContext& context) : context_(context) {}

    // 0 when the link is open, else the exit code (2 for a --simulate value naming no model or mode;
    // the message is printed).
    int Open();
    // Open, and 1 ("no keyboard connected") when no keyboard of a configured mode answers.
    int OpenConnected();

    HidDeviceManager& Manager() { return access_->Manager(); }
    DeviceLink& Link() { return access_->Link(); }
    LinkClock& Clock() { return access_->Clock(); }
    // The model the commands talk to.
    int DeviceType() const { return access_->Link().DeviceType(); }
    std::wstring ModelName() const;
    // A keyboard of a configured mode answers.
    bool Connected() const { return access_->Link().InterfacesFound() && access_->Link().ModeMatched(); }
    ConnectionState State() const { return state_; }
    // What the worker is told about the lighting page: shown, light frames stream (light screen).
    void SetLightingShown(bool shown) { lightingShown_ = shown; }

    // Prints "keywright-cli: <message>" on stderr and returns 1.
    static int Fail(const std::string& message);

private:
    void ShowConnection(ConnectionState state, int /*connectionKind*/) override { state_ = state; }
    bool LightingPageShown() override { return lightingShown_.load(); }

    CliContext& context_;
    std::unique_ptr<KeyboardAccess> access_;
    ConnectionState state_ = ConnectionState::NoKeyboard;
    std::atomic<bool> lightingShown_{false};
};

} // namespace kw::cli
