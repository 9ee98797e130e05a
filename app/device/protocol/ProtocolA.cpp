#include "app/device/protocol/ProtocolA.h"

#include "app/device/protocol/KeyDownloadA.h"
#include "app/device/protocol/LightCommands.h"

namespace kw {

using namespace std::chrono_literals;

bool ProtocolA::SendLightMode(const LightRecord& row, int /*selector*/, std::atomic<bool>& modeSent) {
    // One step, so that a new mode selected meanwhile (the flag cleared) is sent by the next job.
    const bool parameters = modeSent.exchange(true);
    return hid_.WriteReport(parameters ? LightCommands::SetLightParams(row)
                                       : LightCommands::SetLightModeA(row));
}

bool ProtocolA::SelectCustomLight(const LightRecord& row, int selector) {
    if (!HasCustomLightChannel(deviceType_)) {
        return false;
    }
    return hid_.SendFeatureDelayedEx(LightCommands::SelectCustomLightFrame(row, selector));
}

bool ProtocolA::FactoryReset() {
    const bool sent = hid_.WriteReport(FactoryResetA());
    clock_.Sleep(100ms);
    return sent;
}

bool ProtocolA::DownloadKeys(DownloadSource& source, const std::map<int, int>& matrixIndex) {
    return KeyDownloadA(hid_, clock_, source).Run(matrixIndex);
}

} // namespace kw
