#pragma once

// The area mode keeps one colour (a button index 0 to 6 of the seven basic colours) for each of its
// six areas in nibbles of the mode's row: area 1 in the low nibble of `reserved` (marked by bit 4 of
// it), area 2 and 3 in the low and high nibble of `direction`, area 4 and 5 in the low and high
// nibble of `colorindex`, area 6 in the high nibble of `speed`, whose low nibble stays the speed.
// Rows written before area 1 had a nibble of its own keep it in the high nibble of `speed`, shared
// with area 6; they read as they did until area 1 is chosen again.

#include "app/store/LightRecord.h"

namespace kw {

inline constexpr int kAreaCount = 6;
inline constexpr int kAreaColourCount = 7;

// The colour index of `area` (1 to 6): 0 to 6, anything stored beyond 6 reads as 0.
int AreaColour(const LightRecord& row, int area);
// Stores `colour` (0 to 6) for `area` (1 to 6); false, changing nothing, for another area or colour.
bool SetAreaColour(LightRecord& row, int area, int colour);

} // namespace kw
