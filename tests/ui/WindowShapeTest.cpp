// What the window layer applies beyond pixels, seen through the off-screen backend: the colour key cuts
// its colour out of every presented frame, and the window icon reaches the backend in the
// _NET_WM_ICON layout in its own and the smaller sizes.

#include "UiTestSupport.h"

#include "tests/support/TestSupport.h"
#include "ui/framework/Manager.h"
#include "ui/framework/WindowShape.h"

#include <cairo.h>

namespace vellum::test {
namespace {

class WindowShape : public OffscreenUi {};

constexpr COLORREF kKey{0x00FF00FF}; // magenta

TEST_F(WindowShape, TheColourKeyCutsItsColourOutOfEveryFrame) {
    RecordingDialog dialog;
    const HWND hwnd = dialog.Open(100, 100, 120, 80);
    ASSERT_NE(hwnd, 0u);
    dialog.GetPaintManager().SetBackColor(kKey, COLORREF(0x00FDA810));
    dialog.CreateControl<Probe>(5, CRect(20, 20, 60, 60), ARGB(0xFFFF0000));
    Settle();
    EXPECT_EQ(screen->Pixel(hwnd, 80, 40) & 0x00FFFFFF, 0xFF00FFu); // drawn, not yet keyed

    dialog.SetColorKey(kKey);
    Settle();
    EXPECT_EQ(screen->Pixel(hwnd, 80, 40), 0u);                   // the key colour is gone
    EXPECT_EQ(screen->Pixel(hwnd, 30, 30), 0xFFFF0000u);          // the control stays
    EXPECT_EQ(screen->Pixel(hwnd, 0, 0) & 0x00FFFFFF, 0x10A8FDu); // and the border

    // 0x00FFFFFF is "no key": the colour shows again.
    dialog.SetColorKey(COLORREF(0x00FFFFFF));
    Settle();
    EXPECT_EQ(screen->Pixel(hwnd, 80, 40) & 0x00FFFFFF, 0xFF00FFu);

    // An opacity below 255 takes the place of the key.
    dialog.SetColorKey(kKey);
    dialog.SetOpacity(200);
    Settle();
    EXPECT_NE(screen->Pixel(hwnd, 80, 40), 0u);
}

TEST(ColorKeyMatch, OnlyOpaquePixelsOfTheKeyColourWithinRoundingAreKeyed) {
    const struct {
        std::uint32_t pixel;
        bool keyed;
    } cases[] = {
        {0xFFFF00FF, true},  {0xFEFE00FE, true},  // opaque, and drawn at alpha 254 (premultiplied)
        {0xFFFE01FF, true},                       // one step off from rounding
        {0xFFFD00FF, false}, {0xFFFF02FF, false}, // other colours
        {0x80800080, false}, {0x00000000, false}, // translucent and clear pixels
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pixel);
        EXPECT_EQ(MatchesColorKey(c.pixel, kKey), c.keyed);
    }
}

TEST_F(WindowShape, TheIconReachesTheWindowInTheNetWmIconLayout) {
    kw::test::TempDir folder;
    Manager::SetProgramFolder(folder.path());
    std::filesystem::create_directories(Manager::GetSkinFolder());
    {
        // 64 x 64: left half opaque red, right half half-transparent blue.
        const CairoSurface s = MakeImageSurface(CAIRO_FORMAT_ARGB32, 64, 64);
        CairoContext cr = MakeCairoContext(s.get());
        cairo_set_source_rgba(cr.get(), 1, 0, 0, 1);
        cairo_rectangle(cr.get(), 0, 0, 32, 64);
        cairo_fill(cr.get());
        cairo_set_source_rgba(cr.get(), 0, 0, 1, 0.5);
        cairo_rectangle(cr.get(), 32, 0, 32, 64);
        cairo_fill(cr.get());
        cr.reset();
        ASSERT_EQ(cairo_surface_write_to_png(s.get(), (Manager::GetSkinFolder() / "app.png").c_str()),
                  CAIRO_STATUS_SUCCESS);
    }
    RecordingDialog dialog;
    const HWND hwnd = dialog.Open();
    EXPECT_FALSE(dialog.SetIcon(107u)); // no file registered for the id yet
    EXPECT_FALSE(dialog.SetIcon(L"missing.png"));
    EXPECT_TRUE(screen->Icon(hwnd).empty());

    Manager::SetIconFile(107, L"app.png");
    ASSERT_TRUE(dialog.SetIcon(107u));
    const std::vector<unsigned long> icon = screen->Icon(hwnd);
    // Each size: width, height, then its pixels row by row.
    std::size_t at = 0;
    for (unsigned long side : {64ul, 48ul, 32ul, 16ul}) {
        SCOPED_TRACE(side);
        ASSERT_LT(at + 2, icon.size());
        EXPECT_EQ(icon[at], side);
        EXPECT_EQ(icon[at + 1], side);
        const unsigned long* pixels = &icon[at + 2];
        EXPECT_EQ(pixels[side / 2 * side + 1], 0xFFFF0000ul);           // left: opaque red
        const unsigned long right = pixels[side / 2 * side + side - 2]; // right: not premultiplied
        EXPECT_NEAR(static_cast<int>(right >> 24), 128, 2);
        EXPECT_EQ(right & 0x00FFFFFF, 0x0000FFul);
        at += 2 + side * side;
    }
    EXPECT_EQ(at, icon.size());
    Manager::SetProgramFolder({});
}

} // namespace
} // namespace vellum::test
