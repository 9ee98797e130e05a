// COLORREF (0x00BBGGRR) and ARGB (0xAARRGGBB) are distinct types: neither converts into the other nor
// from a bare number, and the framework's colour parameters take only their own kind. Most of this is
// checked by the compiler; the conversions between the two are checked at run time too.

#include "ui/framework/CArea.h"
#include "ui/framework/Colors.h"
#include "ui/framework/MControlFont.h"
#include "ui/framework/MRender.h"
#include "ui/framework/PaintManager.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <type_traits>

namespace vellum::test {
namespace {

// Neither colour encoding converts into the other, implicitly or by construction. Neither converts
// implicitly to or from a bare 32-bit number.
static_assert(!std::is_convertible_v<COLORREF, ARGB>);
static_assert(!std::is_convertible_v<ARGB, COLORREF>);
static_assert(!std::is_constructible_v<ARGB, COLORREF>);
static_assert(!std::is_constructible_v<COLORREF, ARGB>);
static_assert(!std::is_convertible_v<std::uint32_t, ARGB>);
static_assert(!std::is_convertible_v<std::uint32_t, COLORREF>);
static_assert(!std::is_convertible_v<ARGB, std::uint32_t>);
static_assert(!std::is_convertible_v<COLORREF, std::uint32_t>);
// Explicit construction from a number is the only way into either type; the checks above show it
// is not implicit.
static_assert(std::is_constructible_v<ARGB, std::uint32_t>);
static_assert(std::is_constructible_v<COLORREF, std::uint32_t>);

// Each concept is met only when the call compiles with an argument of type C. This lets
// static_assert check which colour kinds each framework parameter accepts without running any
// drawing code.
template <class C>
concept TextColor = requires(MControlFont& control, C c) {
    control.SetTextColor(c);
};
template <class C>
concept AreaFill = requires(CArea& area, C c) {
    area.SetColor(c);
};
template <class C>
concept AreaFrame = requires(CArea& area, C c) {
    // The middle argument is the colour; the 1s only fill the other parameters.
    area.SetFrame(1, c, 1);
};
template <class C>
concept FillColor = requires(HDC hdc, C c) {
    MRender::DrawColor(hdc, CRect(), c);
};
template <class C>
concept SolidColor = requires(HDC hdc, C c) {
    MRender::FillSolidRect(hdc, CRect(), c);
};
template <class C>
concept BackColor = requires(PaintManager& pm, C c) {
    pm.SetBackColor(c, c);
};

// The text colour, the area frame and DrawColor take ARGB. The area fill, FillSolidRect and the
// back colours take COLORREF.
static_assert(TextColor<ARGB> && !TextColor<COLORREF> && !TextColor<std::uint32_t>);
static_assert(AreaFill<COLORREF> && !AreaFill<ARGB> && !AreaFill<std::uint32_t>);
static_assert(AreaFrame<ARGB> && !AreaFrame<COLORREF>);
static_assert(FillColor<ARGB> && !FillColor<COLORREF> && !FillColor<std::uint32_t>);
static_assert(SolidColor<COLORREF> && !SolidColor<ARGB>);
static_assert(BackColor<COLORREF> && !BackColor<ARGB>);

TEST(ColorTypes, ChannelsAndConversionsKeepEachEncodingsBitOrder) {
    struct Case {
        COLORREF colorRef;
        unsigned alpha;
        ARGB argb;
    };
    // Worked example for the first case: RGB(0x10, 0x20, 0x30) stores 0x00302010, red in the low
    // byte. With alpha 0x80 it becomes ARGB 0x80102030, the channel order reversed and alpha in
    // the top byte.
    for (const Case c : {Case{RGB(0x10, 0x20, 0x30), 0x80, ARGB(0x80102030)},
                         Case{COLORREF(0x00130D09), 254, ARGB(0xFE090D13)},
                         Case{COLORREF(0x00FDA810), 255, ARGB(0xFF10A8FD)}, Case{COLORREF(0), 0, ARGB(0)}}) {
        EXPECT_EQ(ColorRefToARGB(c.colorRef, c.alpha), c.argb) << std::hex << c.colorRef.Value();
        // Converting back drops the alpha, so every case must give the original COLORREF whatever
        // its alpha was.
        EXPECT_EQ(ARGBToColorRef(c.argb), c.colorRef) << std::hex << c.argb.Value();
        EXPECT_EQ(c.argb.Alpha(), c.alpha);
        EXPECT_EQ(c.argb.Red(), GetRValue(c.colorRef));
        EXPECT_EQ(c.argb.Green(), GetGValue(c.colorRef));
        EXPECT_EQ(c.argb.Blue(), GetBValue(c.colorRef));
    }
    EXPECT_EQ(MakeARGB(0x12, 0x34, 0x56, 0x78).Value(), 0x12345678u);
    EXPECT_EQ(RGB(0x34, 0x56, 0x78).Value(), 0x00785634u);
}

} // namespace
} // namespace vellum::test
