#pragma once

// Family A (device types up to 200): output commands for everything, and the custom-light selection
// as a feature command on device types below 200.

#include "app/device/protocol/KeyboardProtocol.h"

namespace kw {

class ProtocolA : public KeyboardProtocol {
public:
    ProtocolA(int deviceType, HidDeviceManager& hid, LinkClock& clock)
        : deviceType_(deviceType), hid_(hid), clock_(clock) {}

    ProtocolFamily Family() const override { return ProtocolFamily::A; }
    // SetLightParams when `modeSent` is set, else SetLightModeA; one output report.
    bool SendLightMode(const LightRecord& row, int selector, std::atomic<bool>& modeSent) override;
    // SelectCustomLight after 16 ms, below device type 200.
    bool SelectCustomLight(const LightRecord& row, int selector) override;
    // 00 FF FE AA FF, then 100 ms.
    bool FactoryReset() override;
    bool DownloadKeys(DownloadSource& source, const std::map<int, int>& matrixIndex) override;

private:
    int deviceType_;
    HidDeviceManager& hid_;
    LinkClock& clock_;
};

} // namespace kw
