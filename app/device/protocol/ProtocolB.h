#pragma once

// Family B (device types 201 to 299): feature commands 16 ms apart; reached through the receiver
// or Bluetooth (connection kind not 0), the lighting and reset commands go as wireless output
// commands instead.

#include "app/device/protocol/KeyboardProtocol.h"

namespace kw {

class ProtocolB : public KeyboardProtocol {
public:
    ProtocolB(HidDeviceManager& hid, LinkClock& clock) : hid_(hid), clock_(clock) {}

    ProtocolFamily Family() const override { return ProtocolFamily::B; }
    // SetLightMode: wired after 16 ms, wireless as one output report.
    bool SendLightMode(const LightRecord& row, int selector, std::atomic<bool>& modeSent) override;
    // Family B has no custom-light selection: false.
    bool SelectCustomLight(const LightRecord& row, int selector) override;
    // Wired: 07 F0 AA after 16 ms, then 100 ms. Wireless: the two frames 1.6 s apart.
    bool FactoryReset() override;
    // The slot download; always true (failed commands are not repeated).
    bool DownloadKeys(DownloadSource& source, const std::map<int, int>& matrixIndex) override;

private:
    bool Wired() const { return hid_.ConnectionKind() == 0; }

    HidDeviceManager& hid_;
    LinkClock& clock_;
};

} // namespace kw
