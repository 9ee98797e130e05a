/*
 * Builds the protocol object of a device type's family and installs the factory reset as a link
 * job. Each reset job builds a new protocol for the device type in that job's context, so nothing
 * is kept between jobs.
 */
#include "app/device/protocol/KeyboardProtocol.h"

#include "app/device/protocol/ProtocolA.h"
#include "app/device/protocol/ProtocolB.h"

namespace kw {

std::unique_ptr<KeyboardProtocol> KeyboardProtocol::ForDeviceType(int deviceType, HidDeviceManager& hid,
                                                                  LinkClock& clock) {
    // FamilyOf picks the family. Only ProtocolA is given the device type, because its custom-light
    // selection depends on it.
    switch (FamilyOf(deviceType)) {
    case ProtocolFamily::A:
        return std::make_unique<ProtocolA>(deviceType, hid, clock);
    case ProtocolFamily::B:
        return std::make_unique<ProtocolB>(hid, clock);
    case ProtocolFamily::None:
        break;
    }
    return nullptr;
}

void RegisterFactoryReset(DeviceLink& link, HidDeviceManager& hid, LinkClock& clock) {
    // The handler captures hid and clock by reference, so both must outlive the link. A device
    // with no family gets no reset, and the reset's result is dropped.
    link.SetJobHandler(kJobFactoryReset, [&hid, &clock](const JobContext& context) {
        if (const auto protocol = KeyboardProtocol::ForDeviceType(context.deviceType, hid, clock)) {
            protocol->FactoryReset();
        }
    });
}

} // namespace kw
