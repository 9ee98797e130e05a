#pragma once

// The frames of the lighting commands: a lighting mode with its parameters, the selection of a
// per-key lighting set, in the frames of each protocol family (ProtocolA and ProtocolB send them).
//
// Notation: x' is x − 1 when x is not 0, else 0; cs is colorindex × 16 + speed as one byte; a
// colour value holds red in bits 0-7, green in 8-15 and blue in 16-23.

#include "app/device/link/HidDeviceManager.h"
#include "app/store/LightRecord.h"

#include <cstdint>

namespace kw {

class LightCommands {
public:
    // Family B, cable: 07 FF FF mode' brightness' cs' S direction, S = selector when the mode is
    // the per-key mode (config_func bit 0x100), else 0.
    static FeatureReport SetLightModeWired(const LightRecord& row, int selector);
    // Family B, receiver or Bluetooth (the 64 bytes after report id 0):
    // BB AA 99 88 AA mode' brightness' cs' 00 S direction.
    static OutputPayload SetLightModeWireless(const LightRecord& row, int selector);
    // Device types below 200: 07 FF FF mode' brightness speed 00 S.
    static FeatureReport SelectCustomLightFrame(const LightRecord& row, int selector);
    // Family A: 00 88 00 mode.
    static OutputReport SetLightModeA(const LightRecord& row);
    // Family A: 00 89 00 F red green blue brightness, F = (direction & 3) × 16 + 0x40 when colourful
    // + (speed & 0x0F).
    static OutputReport SetLightParams(const LightRecord& row);
};

} // namespace kw
