#pragma once

// Hue, saturation and lightness, each from 0 to 1, and their conversion to and from a colour. Values
// outside 0..1 (and NaN) are brought into the range before use, so every input gives a valid colour.

#include "ui/framework/Colors.h"

namespace vellum {

class HslColour {
public:
    double hue = 0;
    double saturation = 0;
    double lightness = 0;

    // The colour of hue, saturation and lightness; each channel byte is truncated, never rounded.
    static COLORREF ToColour(double hue, double saturation, double lightness);
    // Only the low 24 bits of `colour` are read.
    static HslColour FromColour(COLORREF colour);
};

} // namespace vellum
