/*
 * Turns a LightRecord into the byte lists of the lighting commands and hands them to the
 * CommandFrames makers. The helpers below do the per-field shaping that the family-B and family-A
 * frames share, so the same record gives consistent bytes in every frame kind.
 */
#include "app/device/protocol/LightCommands.h"

#include "app/device/link/CommandFrames.h"
#include "app/device/product/ProductTypes.h"

namespace kw {

namespace {

// Keeps only the low byte, so a negative or oversized value wraps instead of failing: 0x123 gives
// 0x23.
uint8_t Byte(int value) {
    return static_cast<uint8_t>(value & 0xFF);
}

// x − 1 when x is not 0, on one byte.
uint8_t Less1(int value) {
    const uint8_t byte = Byte(value);
    // Works on the byte left after truncation: 256 becomes 0 and stays 0, and 1 becomes 0 as well.
    return byte == 0 ? 0 : static_cast<uint8_t>(byte - 1);
}

// Puts colorindex in the high nibble and speed in the low one: colorindex 3 and speed 5 give 0x35.
// A speed above 15 carries into the colour bits before the byte is cut.
uint8_t Cs(const LightRecord& row) {
    return Byte(row.colorindex * 16 + row.speed);
}

// The selector goes out only when config_func has the per-key bit; every other mode sends 0 in
// that place.
uint8_t Selector(const LightRecord& row, int selector) {
    return (row.config_func & kLightPerKey) ? Byte(selector) : 0;
}

} // namespace

FeatureReport LightCommands::SetLightModeWired(const LightRecord& row, int selector) {
    return MakeFeatureCommand(0xFF, {0xFF, Less1(row.mode), Less1(row.brightness), Less1(Cs(row)),
                                     Selector(row, selector), Byte(row.direction)});
}

OutputPayload LightCommands::SetLightModeWireless(const LightRecord& row, int selector) {
    return MakeWirelessCommand(0xAA, {Less1(row.mode), Less1(row.brightness), Less1(Cs(row)), 0x00,
                                      Selector(row, selector), Byte(row.direction)});
}

FeatureReport LightCommands::SelectCustomLightFrame(const LightRecord& row, int selector) {
    // Unlike the wired mode frame, brightness and speed are sent as stored, not reduced by one,
    // and the colour index is not sent.
    return MakeFeatureCommand(
        0xFF, {0xFF, Less1(row.mode), Byte(row.brightness), Byte(row.speed), 0x00, Selector(row, selector)});
}

OutputReport LightCommands::SetLightModeA(const LightRecord& row) {
    return MakeOutputCommand(0x88, {0x00, Byte(row.mode)});
}

OutputReport LightCommands::SetLightParams(const LightRecord& row) {
    // Example: direction 2, colourful, speed 3 gives 0x20 + 0x40 + 3 = 0x63. Direction and speed
    // are masked so they cannot spill into the other fields.
    const int flags = (row.direction & 3) * 16 + (row.colorful != 0 ? 0x40 : 0) + (row.speed & 0x0F);
    const uint32_t colour = static_cast<uint32_t>(row.color_value);
    return MakeOutputCommand(
        0x89, {0x00, Byte(flags), Byte(colour), Byte(colour >> 8), Byte(colour >> 16), Byte(row.brightness)});
}

} // namespace kw
