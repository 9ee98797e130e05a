#pragma once

// The two colour encodings the framework and the program use, as distinct types so that one is never
// passed where the other is meant:
//   COLORREF  the program's colour value, 0x00BBGGRR: red in bits 0-7, green 8-15, blue 16-23;
//   ARGB      the drawing colour, 0xAARRGGBB.
// Both are built explicitly from a number (or with RGB / MakeARGB) and convert into each other only
// through ColorRefToARGB and ARGBToColorRef.

#include <cstdint>

namespace vellum {

class COLORREF {
public:
    constexpr COLORREF() = default;
    constexpr explicit COLORREF(std::uint32_t value) : value_(value) {}

    constexpr std::uint32_t Value() const { return value_; }
    constexpr unsigned Red() const { return value_ & 0xFF; }
    constexpr unsigned Green() const { return (value_ >> 8) & 0xFF; }
    constexpr unsigned Blue() const { return (value_ >> 16) & 0xFF; }

    friend constexpr bool operator==(COLORREF, COLORREF) = default;

private:
    std::uint32_t value_ = 0;
};

class ARGB {
public:
    constexpr ARGB() = default;
    constexpr explicit ARGB(std::uint32_t value) : value_(value) {}

    constexpr std::uint32_t Value() const { return value_; }
    constexpr unsigned Alpha() const { return value_ >> 24; }
    constexpr unsigned Red() const { return (value_ >> 16) & 0xFF; }
    constexpr unsigned Green() const { return (value_ >> 8) & 0xFF; }
    constexpr unsigned Blue() const { return value_ & 0xFF; }

    friend constexpr bool operator==(ARGB, ARGB) = default;

private:
    std::uint32_t value_ = 0;
};

constexpr COLORREF RGB(unsigned r, unsigned g, unsigned b) {
    return COLORREF((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
constexpr unsigned GetRValue(COLORREF c) {
    return c.Red();
}
constexpr unsigned GetGValue(COLORREF c) {
    return c.Green();
}
constexpr unsigned GetBValue(COLORREF c) {
    return c.Blue();
}
constexpr ARGB MakeARGB(unsigned a, unsigned r, unsigned g, unsigned b) {
    return ARGB(((a & 0xFF) << 24) | ((r & 0xFF) << 16) | ((g & 0xFF) << 8) | (b & 0xFF));
}
// A COLORREF with the given alpha as ARGB.
constexpr ARGB ColorRefToARGB(COLORREF c, unsigned alpha = 255) {
    return MakeARGB(alpha, c.Red(), c.Green(), c.Blue());
}
// The colour of an ARGB value as COLORREF; the alpha is dropped.
constexpr COLORREF ARGBToColorRef(ARGB c) {
    return RGB(c.Red(), c.Green(), c.Blue());
}

} // namespace vellum
