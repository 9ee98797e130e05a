/*
 * Sorts device type numbers into protocol families and builds fixed-size command frames. Family A
 * covers types up to 200, family B 201 to 299, and higher types belong to neither. Each builder
 * puts a fixed header and the command code first and copies parameters after them; parameters that
 * do not fit are dropped, and the rest of the frame stays zero.
 */
#include "app/device/link/CommandFrames.h"

#include <algorithm>

namespace kw {

namespace {

constexpr int kLastFamilyA = 200;
constexpr int kLastFamilyB = 299;

} // namespace

// Every type up to 200 is family A, including zero and negative numbers.
bool IsFamilyA(int deviceType) {
    return deviceType <= kLastFamilyA;
}

bool IsFamilyB(int deviceType) {
    return deviceType > kLastFamilyA && deviceType <= kLastFamilyB;
}

bool HasCustomLightChannel(int deviceType) {
    // Strictly below 200, so type 200 is family A but has no custom light channel.
    return deviceType < kLastFamilyA;
}

bool NumbersDirectionsFromOne(int deviceType) {
    // Covers type 200 from family A as well as every type of family B.
    return deviceType >= kLastFamilyA && deviceType <= kLastFamilyB;
}

ProtocolFamily FamilyOf(int deviceType) {
    if (IsFamilyA(deviceType)) {
        return ProtocolFamily::A;
    }
    if (IsFamilyB(deviceType)) {
        return ProtocolFamily::B;
    }
    return ProtocolFamily::None;
}

FeatureReport MakeFeatureCommand(uint8_t code, std::initializer_list<uint8_t> parameters) {
    // The frame starts with the report id and the code, and the aggregate initialisation zeroes
    // every other byte.
    FeatureReport frame{kFeatureReportId, code};
    std::copy_n(parameters.begin(), std::min<size_t>(parameters.size(), frame.size() - 2), frame.begin() + 2);
    return frame;
}

OutputReport MakeOutputCommand(uint8_t code, std::initializer_list<uint8_t> parameters) {
    OutputReport frame{kOutputReportId, code};
    std::copy_n(parameters.begin(), std::min<size_t>(parameters.size(), frame.size() - 2), frame.begin() + 2);
    return frame;
}

OutputPayload MakeWirelessCommand(uint8_t code, std::initializer_list<uint8_t> parameters) {
    // Four header bytes come first, so the code sits at byte 4 and the parameters start at byte 5.
    OutputPayload frame{kWirelessHeader[0], kWirelessHeader[1], kWirelessHeader[2], kWirelessHeader[3], code};
    std::copy_n(parameters.begin(), std::min<size_t>(parameters.size(), frame.size() - 5), frame.begin() + 5);
    return frame;
}

OutputReport MakeOutputPart(uint8_t code, uint8_t length, uint16_t offset, std::span<const uint8_t> payload) {
    // The offset is stored low byte first: 0x0123 gives 0x23 at byte 3 and 0x01 at byte 4.
    OutputReport frame{kOutputReportId, code, length, static_cast<uint8_t>(offset & 0xFF),
                       static_cast<uint8_t>(offset >> 8)};
    // `length` is written as given; only the space left in the frame limits how much payload is
    // copied.
    std::copy_n(payload.begin(), std::min<size_t>(payload.size(), frame.size() - 5), frame.begin() + 5);
    return frame;
}

FeatureReport QuerySlotsRequest() {
    return MakeFeatureCommand(0xFB, {0x01});
}
FeatureReport ReadVersionRequest() {
    return MakeFeatureCommand(0xFD);
}
FeatureReport FactoryResetWired() {
    return MakeFeatureCommand(0xF0, {0xAA});
}
OutputPayload FactoryResetWirelessFirst() {
    return MakeWirelessCommand(0xAA, {0xAA, 0xAA, 0xAA, 0xAA, 0xAA});
}
OutputPayload FactoryResetWirelessSecond() {
    return MakeWirelessCommand(0x00);
}
OutputReport FactoryResetA() {
    return MakeOutputCommand(0xFF, {0xFE, 0xAA, 0xFF});
}

} // namespace kw
