#pragma once

// The commands whose frames differ between the two protocol families: the lighting mode, the
// custom-light selection, the factory reset and the key download. One implementation per family
// (ProtocolA, ProtocolB), chosen once from the device type; device types of 300 and above have
// none and get no command.

#include "app/device/link/CommandFrames.h"
#include "app/device/link/DeviceLink.h"
#include "app/device/link/HidDeviceManager.h"
#include "app/device/link/LinkClock.h"
#include "app/device/protocol/DownloadSource.h"
#include "app/store/LightRecord.h"

#include <atomic>
#include <map>
#include <memory>

namespace kw {

class KeyboardProtocol {
public:
    virtual ~KeyboardProtocol() = default;

    // The protocol of `deviceType`'s family; null for device types of 300 and above.
    static std::unique_ptr<KeyboardProtocol> ForDeviceType(int deviceType, HidDeviceManager& hid,
                                                           LinkClock& clock);

    virtual ProtocolFamily Family() const = 0;

    // Job 7 for `row` with the light page's selector. `modeSent` is the parameters-follow flag of
    // family A: clear, the mode itself is sent; set, its parameters; it is set in the same step.
    // Family B leaves it alone. False when nothing was sent.
    virtual bool SendLightMode(const LightRecord& row, int selector, std::atomic<bool>& modeSent) = 0;
    // Selects the per-key lighting set `selector` (device types below 200 only; false for others).
    virtual bool SelectCustomLight(const LightRecord& row, int selector) = 0;
    // Job 10: restores the factory settings. False when a frame could not be sent.
    virtual bool FactoryReset() = 0;
    // Job 6: the key functions and macros of `source` into the keyboard's memory; `matrixIndex` is
    // the layout's key code → key index map. False when a download was abandoned.
    virtual bool DownloadKeys(DownloadSource& source, const std::map<int, int>& matrixIndex) = 0;
};

// Makes the factory reset of the keyboard's family the body of job 10 on `link`.
void RegisterFactoryReset(DeviceLink& link, HidDeviceManager& hid, LinkClock& clock);

} // namespace kw
