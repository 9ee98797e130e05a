/*
 * Reads and writes the six area colours, each kept in a 4-bit field of a LightRecord. NibbleOf
 * maps an area to the field and shift that hold it. It takes bit 4 of `reserved` into account, so
 * area 1 has its own nibble only after SetAreaColour has stored it once.
 */
#include "app/lighting/AreaColours.h"

namespace kw {

namespace {

constexpr int kOwnAreaOneMark = 0x10;

struct Nibble {
    int LightRecord::*field;
    int shift;
};

// An unknown area maps to area 6's place; both public functions reject such areas before calling
// this.
Nibble NibbleOf(const LightRecord& row, int area) {
    switch (area) {
    case 1:
        return (row.reserved & kOwnAreaOneMark) ? Nibble{&LightRecord::reserved, 0}
                                                : Nibble{&LightRecord::speed, 4};
    case 2:
        return {&LightRecord::direction, 0};
    case 3:
        return {&LightRecord::direction, 4};
    case 4:
        return {&LightRecord::colorindex, 0};
    case 5:
        return {&LightRecord::colorindex, 4};
    default:
        return {&LightRecord::speed, 4};
    }
}

} // namespace

int AreaColour(const LightRecord& row, int area) {
    if (area < 1 || area > kAreaCount) {
        return 0;
    }
    const Nibble nibble = NibbleOf(row, area);
    const int colour = (row.*nibble.field >> nibble.shift) & 0x0F;
    // Values 7 to 15 can be stored in a nibble, and any of them reads as 0.
    return colour < kAreaColourCount ? colour : 0;
}

bool SetAreaColour(LightRecord& row, int area, int colour) {
    if (area < 1 || area > kAreaCount || colour < 0 || colour >= kAreaColourCount) {
        return false;
    }
    if (area == 1) {
        // From now on area 1 has its own nibble; area 6 keeps the one they shared.
        row.reserved = (row.reserved & ~0x0F) | kOwnAreaOneMark;
    }
    const Nibble nibble = NibbleOf(row, area);
    int& field = row.*nibble.field;
    // Only the selected nibble changes: storing 2 for area 3 in a direction of 0x41 gives 0x21.
    field = (field & ~(0x0F << nibble.shift)) | (colour << nibble.shift);
    return true;
}

} // namespace kw
