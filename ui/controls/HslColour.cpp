/*
 * Converts between hue, saturation and lightness fractions and 8-bit RGB colours. ToColour clamps
 * its three inputs, derives two bounds q and p from lightness and saturation, and samples Channel
 * at the hue shifted a third up for red, unshifted for green and a third down for blue. FromColour
 * runs the other way, from the largest and smallest channel of the colour.
 */
#include "ui/controls/HslColour.h"

#include <algorithm>
#include <cmath>

namespace vellum {

namespace {

// Clamps into 0..1 and maps NaN to 0, so a NaN hue gives the same colour as hue 0.
double Unit(double v) {
    return std::isnan(v) ? 0.0 : std::clamp(v, 0.0, 1.0);
}

// One channel of hue `t` between the two bounds p and q.
double Channel(double p, double q, double t) {
    // The shifted hue lies within -1/3..4/3, so a single wrap brings it back into 0..1.
    if (t < 0) {
        t += 1;
    } else if (t > 1) {
        t -= 1;
    }
    if (6 * t < 1) {
        return p + (q - p) * 6 * t;
    }
    if (2 * t < 1) {
        return q;
    }
    if (3 * t < 2) {
        return p + (q - p) * (2.0 / 3.0 - t) * 6;
    }
    return p;
}

// Truncates: lightness 0.5 on a grey gives 127.5, stored as 127.
unsigned Byte(double c) {
    return static_cast<unsigned>(std::clamp(c * 255.0, 0.0, 255.0));
}

} // namespace

COLORREF HslColour::ToColour(double hue, double saturation, double lightness) {
    const double h = Unit(hue);
    const double s = Unit(saturation);
    const double l = Unit(lightness);
    if (s == 0) {
        const unsigned grey = Byte(l);
        return RGB(grey, grey, grey);
    }
    // Worked through for hue 0, saturation 1, lightness 0.5: q = 1 and p = 0; red samples t = 1/3
    // and gets q (255), green samples t = 0 and gets p (0), and blue wraps -1/3 to 2/3 and gets p
    // (0), giving RGB(255, 0, 0).
    const double q = l < 0.5 ? l * (1 + s) : l + s - s * l;
    const double p = 2 * l - q;
    return RGB(Byte(Channel(p, q, h + 1.0 / 3.0)), Byte(Channel(p, q, h)),
               Byte(Channel(p, q, h - 1.0 / 3.0)));
}

HslColour HslColour::FromColour(COLORREF colour) {
    const double r = colour.Red() / 255.0;
    const double g = colour.Green() / 255.0;
    const double b = colour.Blue() / 255.0;
    const double max = std::max({r, g, b});
    const double min = std::min({r, g, b});
    const double delta = max - min;
    HslColour out;
    out.lightness = (max + min) / 2;
    // Greys keep hue and saturation at 0.
    if (delta == 0) {
        return out;
    }
    out.saturation = out.lightness < 0.5 ? delta / (max + min) : delta / (2 - max - min);
    const double dR = ((max - r) / 6 + delta / 2) / delta;
    const double dG = ((max - g) / 6 + delta / 2) / delta;
    const double dB = ((max - b) / 6 + delta / 2) / delta;
    double h = 0;
    // When channels tie for the maximum, red wins over green and green over blue. Pure green gives
    // dR = 2/3, dG = 1/2 and dB = 2/3, so h = 1/3.
    if (r == max) {
        h = dB - dG;
    } else if (g == max) {
        h = 1.0 / 3.0 + dR - dB;
    } else {
        h = 2.0 / 3.0 + dG - dR;
    }
    if (h < 0) {
        h += 1;
    } else if (h > 1) {
        h -= 1;
    }
    out.hue = h;
    return out;
}

} // namespace vellum
