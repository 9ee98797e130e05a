/*
 * Turns a plug event into a device job by searching the upper-cased path for each mode entry's
 * interface pattern.
 */
#include "app/device/link/DeviceChangeRule.h"

#include "app/device/link/HidPath.h"
#include "base/TextConvert.h"

namespace kw {

int MatchDeviceChange(std::vector<ModeEntry>& modes, DeviceEvent event, std::string_view path) {
    const std::string upper = UpperCaseAscii(path);
    if (upper.find(kGattHidServiceMarker) != std::string::npos) {
        return 0;
    }
    for (ModeEntry& entry : modes) {
        if (entry.hid_interface.empty()) {
            continue;
        }
        if (event == DeviceEvent::Removal && !entry.connected) {
            continue;
        }
        if (upper.find(kw::ToUtf8(entry.hid_interface)) == std::string::npos) {
            continue;
        }
        if (event == DeviceEvent::Arrival) {
            return kJobArrival;
        }
        // Cleared here so that a repeated removal of the same interface posts no second job.
        entry.connected = 0;
        return kJobRemoval;
    }
    return 0;
}

} // namespace kw
