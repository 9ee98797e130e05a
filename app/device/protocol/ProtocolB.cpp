/*
 * Sends the family-B lighting and reset commands. On a cable they go as delayed feature reports;
 * over a wireless link they go as 64-byte output reports. The connection kind is checked on every
 * call, not stored. The key download is handed to KeyDownloadB.
 */
#include "app/device/protocol/ProtocolB.h"

#include "app/device/protocol/KeyDownloadB.h"
#include "app/device/protocol/LightCommands.h"

namespace kw {

using namespace std::chrono_literals;

// The parameters-follow flag belongs to family A. Family B always sends the whole mode in one
// frame.
bool ProtocolB::SendLightMode(const LightRecord& row, int selector, std::atomic<bool>& /*modeSent*/) {
    if (Wired()) {
        return hid_.SendFeatureDelayed(LightCommands::SetLightModeWired(row, selector));
    }
    return hid_.WriteReport64(LightCommands::SetLightModeWireless(row, selector));
}

bool ProtocolB::SelectCustomLight(const LightRecord& /*row*/, int /*selector*/) {
    return false;
}

bool ProtocolB::FactoryReset() {
    if (Wired()) {
        const bool sent = hid_.SendFeatureDelayed(FactoryResetWired());
        clock_.Sleep(100ms);
        return sent;
    }
    // The second wireless frame is sent even if the first failed, always after the 1.6 s pause.
    // The result is true only when both frames went.
    const bool first = hid_.WriteReport64(FactoryResetWirelessFirst());
    clock_.Sleep(1600ms);
    const bool second = hid_.WriteReport64(FactoryResetWirelessSecond());
    return first && second;
}

bool ProtocolB::DownloadKeys(DownloadSource& source, const std::map<int, int>& /*matrixIndex*/) {
    // Run reports no outcome, so the download counts as done whatever the keyboard accepted.
    KeyDownloadB(hid_, clock_, source).Run();
    return true;
}

} // namespace kw
