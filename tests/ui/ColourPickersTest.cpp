// The colour pickers on the off-screen window system: the hue/saturation/lightness conversions, the
// colour wheel picking from its own picture, the hue/lightness palette and its saturation bar, the
// column of preset swatches, the complete picker panel keeping its parts in step, and the drop-down face.

#include "UiTestSupport.h"

#include "ui/controls/CColorButton.h"
#include "ui/controls/CColorCombo.h"
#include "ui/controls/CColorPalette.h"
#include "ui/controls/CColorSelect.h"
#include "ui/controls/CirclePalette.h"
#include "ui/controls/HslColour.h"
#include "ui/controls/MEdit.h"
#include "ui/controls/MPalette.h"
#include "ui/controls/MSpinButton.h"
#include "ui/framework/ControlFactory.h"
#include "ui/framework/MPanel.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace vellum::test {
namespace {

std::string Hex(COLORREF c) {
    char text[16];
    std::snprintf(text, sizeof text, "%06X", c.Value());
    return text;
}

// "RRGGBB" as the hexadecimal field shows a colour.
std::string HexRgb(COLORREF c) {
    char text[16];
    std::snprintf(text, sizeof text, "%02X%02X%02X", c.Red(), c.Green(), c.Blue());
    return text;
}

class ColourPickers : public SkinnedDialogUi {
protected:
    // A picture of four quadrants (top-left, top-right, bottom-left, bottom-right) in the skin folder.
    void Quadrants(const char* name, ARGB tl, ARGB tr, ARGB bl, ARGB br, int size = 8) {
        std::filesystem::create_directories(Manager::GetSkinFolder());
        const CairoSurface surface = MakeImageSurface(CAIRO_FORMAT_ARGB32, size, size);
        {
            CairoContext context = MakeCairoContext(surface.get());
            const int h = size / 2;
            MRender::DrawColor(context.get(), CRect(0, 0, h, h), tl);
            MRender::DrawColor(context.get(), CRect(h, 0, size, h), tr);
            MRender::DrawColor(context.get(), CRect(0, h, h, size), bl);
            MRender::DrawColor(context.get(), CRect(h, h, size, size), br);
        }
        ASSERT_EQ(cairo_surface_write_to_png(surface.get(), (Manager::GetSkinFolder() / name).c_str()),
                  CAIRO_STATUS_SUCCESS);
    }
    void Press(CPoint p) {
        DeliverPointerMove(hwnd, p);
        DeliverButton(hwnd, 1, true, p);
        DispatchPendingMessages();
    }
    void MoveTo(CPoint p) {
        DeliverPointerMove(hwnd, p);
        DispatchPendingMessages();
    }
    void Release(CPoint p) {
        DeliverButton(hwnd, 1, false, p);
        DispatchPendingMessages();
    }
    void ClickAt(CPoint p) {
        Advance(1000);
        Press(p);
        Release(p);
    }
    void Key(UINT vk, wchar_t ch = 0) {
        DeliverKey(hwnd, vk, true, ch);
        DispatchPendingMessages();
        DeliverKey(hwnd, vk, false);
        DispatchPendingMessages();
    }
};

// ---- hue, saturation and lightness ----

TEST(HslColourTest, ColoursConvertBothWays) {
    struct Case {
        COLORREF colour;
        double hue, saturation, lightness;
    };
    const Case cases[] = {
        {RGB(0xFF, 0, 0), 0, 1, 0.5},
        {RGB(0, 0xFF, 0), 1.0 / 3, 1, 0.5},
        {RGB(0, 0, 0xFF), 2.0 / 3, 1, 0.5},
        {RGB(0xFF, 0, 0xFF), 5.0 / 6, 1, 0.5},
        {RGB(0, 0, 0), 0, 0, 0},
        {RGB(0xFF, 0xFF, 0xFF), 0, 0, 1},
        {RGB(0x80, 0x80, 0x80), 0, 0, 128 / 255.0},
        {RGB(0xFF, 0xE1, 0), 53 / 360.0, 1, 0.5},
        {RGB(0x40, 0x20, 0x20), 0, 1.0 / 3, 48 / 255.0},
        {RGB(0xC0, 0xE0, 0xE0), 0.5, 32 / 94.0, 208 / 255.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Hex(c.colour));
        const HslColour hsl = HslColour::FromColour(c.colour);
        EXPECT_NEAR(hsl.hue, c.hue, 0.003);
        EXPECT_NEAR(hsl.saturation, c.saturation, 0.003);
        EXPECT_NEAR(hsl.lightness, c.lightness, 0.003);
        // Back again: within one step per channel, as each byte is truncated.
        const COLORREF back = HslColour::ToColour(hsl.hue, hsl.saturation, hsl.lightness);
        EXPECT_NEAR(int(back.Red()), int(c.colour.Red()), 1);
        EXPECT_NEAR(int(back.Green()), int(c.colour.Green()), 1);
        EXPECT_NEAR(int(back.Blue()), int(c.colour.Blue()), 1);
    }
}

TEST(HslColourTest, ChannelsAreTruncatedAndInputsOutsideTheRangeAreBroughtIn) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double h, s, l;
        COLORREF want;
    };
    const Case cases[] = {
        {0.5, 1, 0.25, RGB(0, 127, 127)},                                 // 127.5 truncated
        {0.7, 0, 0.5, RGB(127, 127, 127)},   {1, 1, 0.5, RGB(255, 0, 0)}, // hue 1 is hue 0
        {1.0 / 6, 1, 0.5, RGB(254, 255, 0)},                              // red 254.99... truncated
        {-3, 2, 0.5, RGB(255, 0, 0)},  // hue below 0 is 0, saturation above 1 is 1
        {0, 1, 7, RGB(255, 255, 255)}, // lightness above 1 is white
        {0.3, 1, -1, RGB(0, 0, 0)},          {nan, nan, nan, RGB(0, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.h << " " << c.s << " " << c.l);
        EXPECT_EQ(Hex(HslColour::ToColour(c.h, c.s, c.l)), Hex(c.want));
    }
    // Only the low 24 bits of a colour count.
    const HslColour hsl = HslColour::FromColour(COLORREF(0xAB0000FF));
    EXPECT_NEAR(hsl.lightness, 0.5, 1e-9);
    EXPECT_NEAR(hsl.saturation, 1, 1e-9);
}

// ---- the colour wheel ----

TEST_F(ColourPickers, WheelPicksFromItsOwnDrawingAtTheCentreAndRimAndNothingBeyond) {
    // No picture: the wheel is drawn from the geometry, red at the right, counter-clockwise.
    auto* wheel = dialog.CreateControl<CirclePalette>(40, CRect(0, 0, 140, 140));
    const CPoint centre(70, 70);
    EXPECT_EQ(wheel->GetDistanse(centre), 0);
    EXPECT_EQ(wheel->GetDistanse(CPoint(70 + 39, 70 + 52)), 65);

    wheel->MoveThumbPos(centre);
    COLORREF c = wheel->GetSelectColor();
    EXPECT_GE(c.Red(), 250u);
    EXPECT_GE(c.Green(), 250u);
    EXPECT_GE(c.Blue(), 250u);
    EXPECT_EQ(wheel->GetThumbRect(), CRect(65, 65, 75, 75));

    const double r = 65;
    const CPoint rims[3] = {
        CPoint(70 + 65, 70),
        CPoint(70 + int(r * std::cos(2 * M_PI / 3)), 70 - int(r * std::sin(2 * M_PI / 3))),
        CPoint(70 + int(r * std::cos(4 * M_PI / 3)), 70 - int(r * std::sin(4 * M_PI / 3)))};
    COLORREF picked[3];
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        ASSERT_LE(wheel->GetDistanse(rims[i]), CirclePalette::kReach);
        wheel->MoveThumbPos(rims[i]);
        c = wheel->GetSelectColor();
        const unsigned channels[3] = {c.Red(), c.Green(), c.Blue()};
        EXPECT_GE(channels[i], 250u);
        EXPECT_LE(channels[(i + 1) % 3], 40u);
        EXPECT_LE(channels[(i + 2) % 3], 40u);
        picked[i] = c;
    }
    const auto notes = Codes(40);
    ASSERT_EQ(notes.size(), 4u);
    for (const Notification& n : notes) {
        EXPECT_EQ(n.code, kNotifyColorChanged);
        EXPECT_EQ(n.wParam, 0u);
    }
    EXPECT_EQ(static_cast<std::uint32_t>(notes.back().lParam), wheel->GetSelectColor().Value());

    // 66 pixels out: neither the thumb nor the colour moves, and nothing is reported.
    const CRect thumb = wheel->GetThumbRect();
    const COLORREF before = wheel->GetSelectColor();
    wheel->MoveThumbPos(CPoint(70 + 66, 70));
    wheel->MoveThumbPos(CPoint(300, 280));
    EXPECT_EQ(wheel->GetThumbRect(), thumb);
    EXPECT_EQ(wheel->GetSelectColor(), before);
    // The same place again changes nothing either.
    wheel->MoveThumbPos(rims[2]);
    EXPECT_EQ(Codes(40).size(), 4u);

    // What is painted at each place is what was picked there (the thumb away from them).
    wheel->MoveThumbPos(centre);
    Settle();
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const std::uint32_t shown = screen->Pixel(hwnd, rims[i].x, rims[i].y);
        EXPECT_NEAR(int((shown >> 16) & 0xFF), int(picked[i].Red()), 12);
        EXPECT_NEAR(int((shown >> 8) & 0xFF), int(picked[i].Green()), 12);
        EXPECT_NEAR(int(shown & 0xFF), int(picked[i].Blue()), 12);
    }
}

TEST_F(ColourPickers, WheelColourComesFromItsPictureWhateverIsPaintedOverIt) {
    // Four quadrants stretched over the control, the bottom-right one transparent (beyond the rim).
    Quadrants("wheel.png", ARGB(0xFFFF0000), ARGB(0xFF00FF00), ARGB(0xFF0000FF), ARGB(0x00000000));
    auto* wheel = dialog.CreateControl<CirclePalette>(41, CRect(20, 20, 160, 160));
    ASSERT_EQ(wheel->SetImage(L"wheel.png", 1), 1);
    EXPECT_EQ(wheel->SetImage(L"missing.png", 1), 0);
    // Something else painted over the wheel, as another window or a compositor might.
    dialog.CreateControl<Probe>(42, CRect(20, 20, 160, 160), ARGB(0xFFFF00FF));
    Settle();
    ASSERT_EQ(screen->Pixel(hwnd, 60, 60), 0xFFFF00FFu);

    struct Case {
        CPoint at;
        bool picks;
        COLORREF colour;
    };
    const Case cases[] = {
        {CPoint(60, 60), true, RGB(0xFF, 0, 0)},
        {CPoint(120, 60), true, RGB(0, 0xFF, 0)},
        {CPoint(60, 120), true, RGB(0, 0, 0xFF)},
        {CPoint(120, 120), false, RGB(0, 0, 0xFF)}, // transparent: nothing picked
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.at.x << "," << c.at.y);
        const std::size_t before = Codes(41).size();
        wheel->MoveThumbPos(c.at);
        EXPECT_EQ(Hex(wheel->GetSelectColor()), Hex(c.colour));
        EXPECT_EQ(Codes(41).size(), before + (c.picks ? 1 : 0));
    }
}

TEST_F(ColourPickers, WheelDragsFromItsThumbAndIgnoresSmallMoves) {
    auto* wheel = dialog.CreateControl<CirclePalette>(43, CRect(0, 0, 140, 140));
    // The thumb starts at (100, 30) from the corner; a press elsewhere moves it but does not drag.
    EXPECT_EQ(wheel->GetThumbRect(), CRect(100, 30, 110, 40));
    Press(CPoint(60, 60));
    EXPECT_EQ(wheel->GetThumbRect(), CRect(55, 55, 65, 65));
    EXPECT_NE(wheel->GetState(), CirclePalette::kDragging);
    MoveTo(CPoint(40, 60));
    Release(CPoint(40, 60));
    EXPECT_EQ(wheel->GetThumbRect(), CRect(55, 55, 65, 65));
    EXPECT_EQ(Codes(43).size(), 1u);

    // A press on the thumb drags it.
    Advance(1000);
    Press(CPoint(62, 62));
    EXPECT_EQ(wheel->GetState(), CirclePalette::kDragging);
    EXPECT_EQ(Codes(43).size(), 2u);
    MoveTo(CPoint(67, 57)); // 5 each way from the last pick: not sampled
    EXPECT_EQ(wheel->GetThumbRect(), CRect(57, 57, 67, 67));
    EXPECT_EQ(Codes(43).size(), 2u);
    MoveTo(CPoint(68, 62)); // 6 across
    EXPECT_EQ(wheel->GetThumbRect(), CRect(63, 57, 73, 67));
    EXPECT_EQ(Codes(43).size(), 3u);
    MoveTo(CPoint(139, 70)); // beyond the reach: stays
    EXPECT_EQ(wheel->GetThumbRect(), CRect(63, 57, 73, 67));
    Release(CPoint(68, 62));
    EXPECT_EQ(wheel->GetState(), CirclePalette::kOverThumb);

    // Disabled, it takes no input.
    wheel->SetEnabled(0);
    ClickAt(CPoint(30, 70));
    EXPECT_EQ(Codes(43).size(), 3u);
}

// ---- the hue/lightness palette ----

// A palette whose field is 180 wide and 150 high from (10, 10): hue = 2 per pixel, lightness 1.2 per
// pixel from 20; the bar from x = 196 to 228.
class PaletteTest : public ColourPickers {
protected:
    void SetUp() override {
        ColourPickers::SetUp();
        palette = dialog.CreateControl<MPalette>(50, CRect(10, 10, 228, 170));
    }
    MPalette* palette = nullptr;
};

TEST_F(PaletteTest, LaysOutTheFieldAndBarAndMapsPressesToHueLightnessAndSaturation) {
    EXPECT_EQ(palette->GetFieldRect(), CRect(10, 10, 190, 160));
    EXPECT_EQ(palette->GetBarRect(), CRect(196, 10, 228, 160));
    EXPECT_EQ(palette->GetThumbPos(), CPoint(10 + 90, 10 + 83)); // hue 180, lightness 120

    struct Case {
        CPoint at;
        int hue, saturation, lightness;
        CPoint thumb;
    };
    const Case cases[] = {
        {CPoint(10, 10), 0, 200, 20, CPoint(10, 10)},
        {CPoint(100, 85), 180, 200, 110, CPoint(100, 85)},
        {CPoint(189, 159), 358, 200, 198, CPoint(189, 159)},
        {CPoint(70, 135), 120, 200, 170, CPoint(70, 135)},
        {CPoint(200, 10), 120, 0, 170, CPoint(70, 135)},    // bar top
        {CPoint(200, 85), 120, 100, 170, CPoint(70, 135)},  // bar middle
        {CPoint(220, 159), 120, 198, 170, CPoint(70, 135)}, // bar bottom
        {CPoint(193, 80), 120, 198, 170, CPoint(70, 135)},  // the gap: nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.at.x << "," << c.at.y);
        ClickAt(c.at);
        EXPECT_EQ(palette->GetHue(), c.hue);
        EXPECT_EQ(palette->GetSaturation(), c.saturation);
        EXPECT_EQ(palette->GetLightness(), c.lightness);
        EXPECT_EQ(palette->GetThumbPos(), c.thumb);
        EXPECT_EQ(Hex(palette->GetSelectColor()), Hex(MPalette::ColourOf(c.hue, c.saturation, c.lightness)));
    }
    // Each press that changed the colour reported it as wParam; the gap reported nothing.
    const auto notes = Codes(50);
    ASSERT_EQ(notes.size(), 7u);
    EXPECT_EQ(notes[0].wParam, MPalette::ColourOf(0, 200, 20).Value());
    EXPECT_EQ(notes[4].wParam, MPalette::ColourOf(120, 0, 170).Value());
    for (const Notification& n : notes) {
        EXPECT_EQ(n.code, kNotifyColorChanged);
        EXPECT_EQ(n.lParam, 0);
    }
    ClickAt(CPoint(220, 159)); // the same colour again: nothing
    EXPECT_EQ(Codes(50).size(), 7u);
}

TEST_F(PaletteTest, SettingAColourPlacesTheThumbsAndGivesTheSameColourBack) {
    struct Case {
        COLORREF colour;
        int hue, saturation, lightness;
        CPoint thumb;
    };
    const Case cases[] = {
        {RGB(0, 0, 0), 0, 0, 0, CPoint(10, 10)}, // lightness below 20: the thumb at the top edge
        {RGB(0xFF, 0, 0), 0, 200, 100, CPoint(10, 76)},
        {RGB(0, 0xFF, 0), 120, 200, 100, CPoint(70, 76)},
        {RGB(0, 0, 0xFF), 240, 200, 100, CPoint(130, 76)},
        {RGB(0xFF, 0xFF, 0xFF), 0, 0, 200, CPoint(10, 160)},
        {RGB(0x12, 0x34, 0x56), 210, 130, 40, CPoint(115, 26)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Hex(c.colour));
        palette->SetSelectColor(c.colour);
        EXPECT_EQ(palette->GetHue(), c.hue);
        EXPECT_EQ(palette->GetSaturation(), c.saturation);
        EXPECT_EQ(palette->GetLightness(), c.lightness);
        EXPECT_EQ(palette->GetThumbPos(), c.thumb);
        EXPECT_EQ(Hex(palette->GetSelectColor()), Hex(c.colour));
    }
    EXPECT_TRUE(Codes(50).empty()) << "setting a colour reports nothing";
    // Bits above the colour are dropped.
    palette->SetSelectColor(COLORREF(0xFF00FF00));
    EXPECT_EQ(Hex(palette->GetSelectColor()), "00FF00");
    // A press then reports the colour the press made, which differs from the one set.
    ClickAt(CPoint(100, 85));
    ASSERT_EQ(Codes(50).size(), 1u);
    EXPECT_EQ(Codes(50)[0].wParam, MPalette::ColourOf(180, 200, 110).Value());
}

TEST_F(PaletteTest, DragsFollowTheFieldAndTheBar) {
    // Field: each move inside reports a changed colour; moves outside the field are ignored.
    Press(CPoint(40, 40));
    EXPECT_EQ(palette->GetHue(), 60);
    MoveTo(CPoint(100, 40));
    EXPECT_EQ(palette->GetHue(), 180);
    MoveTo(CPoint(300, 250));
    EXPECT_EQ(palette->GetHue(), 180);
    EXPECT_EQ(palette->GetThumbPos(), CPoint(100, 40));
    Release(CPoint(300, 250));
    ASSERT_EQ(Codes(50).size(), 2u);
    EXPECT_EQ(Codes(50)[1].wParam, palette->GetSelectColor().Value());
    MoveTo(CPoint(150, 40)); // no button held: no drag
    EXPECT_EQ(palette->GetHue(), 180);

    // Bar: every move reports 27 with 0, 0; beyond its ends the saturation stays within 0..200.
    Advance(1000);
    Press(CPoint(210, 85));
    EXPECT_EQ(palette->GetSaturation(), 100);
    MoveTo(CPoint(210, 299));
    EXPECT_EQ(palette->GetSaturation(), 200);
    MoveTo(CPoint(210, 0));
    EXPECT_EQ(palette->GetSaturation(), 0);
    Release(CPoint(210, 0));
    const auto notes = Codes(50);
    ASSERT_EQ(notes.size(), 5u);
    EXPECT_EQ(notes[3].wParam, 0u);
    EXPECT_EQ(notes[4].wParam, 0u);
    EXPECT_EQ(notes[4].lParam, 0);
}

TEST_F(PaletteTest, AFieldOrBarWithoutAreaPicksNothing) {
    struct Case {
        CRect rect;
        int palletHeight;
        std::vector<CPoint> points;
    };
    const Case cases[] = {
        {CRect(0, 0, 38, 150), 150, {CPoint(0, 0), CPoint(3, 75), CPoint(5, 149)}}, // field 0 wide
        {CRect(0, 0, 200, 150), 0, {CPoint(0, 0), CPoint(100, 0), CPoint(190, 0), CPoint(100, 100)}},
        {CRect(0, 0, 200, 150), -7, {CPoint(0, 0), CPoint(100, 0), CPoint(190, 0)}}, // counts as 0
        {CRect(5, 5, 5, 5), 150, {CPoint(5, 5)}},
    };
    // A huge height is cut to the largest one, so the layout stays within range.
    MPalette tall(&dialog, 53, CRect(0, 100, 200, 250));
    tall.SetPalletHeight(std::numeric_limits<int>::max());
    EXPECT_EQ(tall.GetPalletHeight(), MPalette::kMaxPalletHeight);
    EXPECT_EQ(tall.GetFieldRect().bottom, 100 + MPalette::kMaxPalletHeight);
    tall.OnControlLButtonDown(MK_LBUTTON, CPoint(100, 200));
    EXPECT_EQ(tall.GetLightness(), 20);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rect.Width() << "x" << c.palletHeight);
        MPalette p(&dialog, 51, c.rect);
        p.SetPalletHeight(c.palletHeight);
        EXPECT_GE(p.GetPalletHeight(), 0);
        const COLORREF before = p.GetSelectColor();
        for (const CPoint& at : c.points) {
            p.OnControlLButtonDown(MK_LBUTTON, at);
            p.OnControlMouseMove(MK_LBUTTON, at);
            p.OnControlLButtonUp(0, at);
        }
        EXPECT_EQ(p.GetSelectColor(), before);
        // Painting it is harmless too.
        const CairoSurface s = MakeImageSurface(CAIRO_FORMAT_ARGB32, 200, 160);
        CairoContext context = MakeCairoContext(s.get());
        HDC hdc = context.get();
        p.DrawControl(hdc, CRect(0, 0, 200, 160));
    }
    EXPECT_TRUE(Codes(51).empty());
    // Beside a field of no width the bar still works.
    MPalette narrow(&dialog, 52, CRect(0, 0, 38, 150));
    narrow.OnControlLButtonDown(MK_LBUTTON, CPoint(20, 75));
    EXPECT_EQ(narrow.GetSaturation(), 100);
}

TEST_F(PaletteTest, PaintsTheFieldAndBarAndDimsWhenDisabled) {
    palette->SetSelectColor(RGB(0xFF, 0, 0));
    Settle();
    // The field's top row is lightness 20 of 200, its left column hue 0: a dark red.
    const std::uint32_t topLeft = screen->Pixel(hwnd, 12, 12);
    EXPECT_GT((topLeft >> 16) & 0xFF, 0x20u);
    EXPECT_LT((topLeft >> 8) & 0xFF, 0x10u);
    // Further down the field is lighter.
    EXPECT_GT((screen->Pixel(hwnd, 150, 150) >> 8) & 0xFF, 0xC0u);
    // The bar at the top is grey (no saturation), at the bottom fully red.
    const std::uint32_t barTop = screen->Pixel(hwnd, 200, 11);
    EXPECT_NEAR(int((barTop >> 16) & 0xFF), int((barTop >> 8) & 0xFF), 4);
    const std::uint32_t barBottom = screen->Pixel(hwnd, 200, 140);
    EXPECT_GT((barBottom >> 16) & 0xFF, 0xE0u);
    EXPECT_LT((barBottom >> 8) & 0xFF, 0x20u);
    const std::uint32_t enabled = screen->Pixel(hwnd, 150, 150);
    palette->SetEnabled(0);
    Settle();
    EXPECT_NE(screen->Pixel(hwnd, 150, 150), enabled);
    ClickAt(CPoint(100, 85));
    EXPECT_EQ(palette->GetHue(), 0);
}

// ---- preset swatches ----

TEST_F(ColourPickers, PresetColumnChecksThePressedSwatchAloneAndReportsIt) {
    auto* select = dialog.CreateControl<CColorSelect>(60, CRect(10, 10, 40, 200));
    const COLORREF colours[7] = {RGB(0xFF, 0, 0),      RGB(0, 0xFF, 0),    RGB(0, 0, 0xFF),
                                 RGB(0xFF, 0xFF, 0),   RGB(0xFF, 0, 0xFF), RGB(0, 0xFF, 0xFF),
                                 RGB(0xFF, 0xFF, 0xFF)};
    for (int i = 0; i < 7; ++i) {
        CColorButton* swatch = select->GetSwatch(i);
        ASSERT_NE(swatch, nullptr);
        EXPECT_EQ(swatch->GetControlID(), 631u + i);
        EXPECT_EQ(swatch->GetRect(), CRect(10, 15 + 25 * i, 30, 35 + 25 * i));
        EXPECT_EQ(swatch->GetColor(), colours[i]);
    }
    EXPECT_EQ(select->GetSwatch(6)->GetGroupName(), L"clr_palette_group");
    EXPECT_EQ(select->GetSwatch(7), nullptr);
    EXPECT_EQ(select->GetColorIndex(), -1);
    EXPECT_EQ(select->GetSelectColor(), COLORREF(0));

    // Red, then white (another group): only white stays checked, and white is reported.
    ClickAt(select->GetSwatch(0)->GetRect().CenterPoint());
    ClickAt(select->GetSwatch(6)->GetRect().CenterPoint());
    EXPECT_EQ(select->GetSwatch(0)->GetCheck(), 0);
    EXPECT_EQ(select->GetColorIndex(), 6);
    std::vector<Notification> fromSelect = Codes(60);
    ASSERT_EQ(fromSelect.size(), 2u);
    EXPECT_EQ(fromSelect[0].code, kNotifyColorChanged);
    EXPECT_EQ(fromSelect[0].wParam, 0u);
    EXPECT_EQ(fromSelect[0].lParam, 0x0000FF);
    EXPECT_EQ(fromSelect[1].wParam, 6u);
    EXPECT_EQ(fromSelect[1].lParam, 0xFFFFFF);
    // The swatch's own notifications reach the owner after the colour.
    std::vector<unsigned> order;
    for (const Notification& n : dialog.notes) {
        order.push_back(n.id * 100 + n.code);
    }
    EXPECT_EQ(order, (std::vector<unsigned>{60 * 100 + 27, 631 * 100 + 1, 631 * 100 + 2, 60 * 100 + 27,
                                            637 * 100 + 1, 637 * 100 + 2}));

    // From code.
    struct Step {
        int index;
        int checked;
    };
    const Step steps[] = {{3, 3}, {0, 0}, {6, 6}, {7, 6}, {-2, 6}, {-1, -1}, {2, 2}};
    for (const Step& s : steps) {
        select->SetColorIndex(s.index);
        EXPECT_EQ(select->GetColorIndex(), s.checked) << "index " << s.index;
        int checkedCount = 0;
        for (int i = 0; i < 7; ++i) {
            checkedCount += select->GetSwatch(i)->GetCheck();
        }
        EXPECT_EQ(checkedCount, s.checked < 0 ? 0 : 1);
    }
    select->SetSelectColor(RGB(0, 0xFF, 0xFF));
    EXPECT_EQ(select->GetColorIndex(), 5);
    EXPECT_EQ(select->GetSelectColor(), RGB(0, 0xFF, 0xFF));
    select->SetSelectColor(RGB(1, 2, 3));
    EXPECT_EQ(select->GetColorIndex(), -1);
    EXPECT_EQ(Codes(60).size(), 2u) << "changes from code report nothing";

    // Disabled, the column and its swatches take no presses.
    select->SetEnabled(0);
    ClickAt(select->GetSwatch(1)->GetRect().CenterPoint());
    EXPECT_EQ(select->GetColorIndex(), -1);
}

// ---- the complete picker ----

// A picker at (10, 10, 330, 200): presets along the top, the palette below them, the current colour,
// spin boxes and hexadecimal field on the right.
class PickerPanel : public ColourPickers {
protected:
    void SetUp() override {
        ColourPickers::SetUp();
        picker = dialog.CreateControl<CColorPalette>(70, CRect(10, 10, 330, 200));
        Settle();
    }
    COLORREF Spins() const {
        return RGB(unsigned(picker->GetSpin(0)->GetCurValue()), unsigned(picker->GetSpin(1)->GetCurValue()),
                   unsigned(picker->GetSpin(2)->GetCurValue()));
    }
    // The colour the panel last reported (27 from the panel itself), -1 for none.
    long LastReported() const {
        const auto notes = dialog.NotesFrom(70, kNotifyColorChanged);
        return notes.empty() ? -1 : notes.back().lParam;
    }
    // Every part shows `colour`.
    void ExpectShown(COLORREF colour) {
        EXPECT_EQ(Hex(Spins()), Hex(colour));
        EXPECT_EQ(Hex(picker->GetSelectColor()), Hex(colour));
        EXPECT_EQ(ToUtf8(picker->GetHexEdit()->GetControlTitle()), HexRgb(colour));
        EXPECT_EQ(Hex(picker->GetCurrentSwatch()->GetColor()), Hex(colour));
    }
    void TypeIntoHex(const std::wstring& text) {
        picker->GetHexEdit()->SetEditText(L"");
        ClickAt(picker->GetHexEdit()->GetRect().CenterPoint());
        ASSERT_TRUE(picker->GetHexEdit()->IsEditing());
        for (wchar_t ch : text) {
            DeliverText(hwnd, std::wstring(1, ch));
            DispatchPendingMessages();
        }
    }
    CColorPalette* picker = nullptr;
};

TEST_F(PickerPanel, PartsStandWhereTheyBelongAndStartInStep) {
    for (int i = 0; i < CColorPalette::kPresetCount; ++i) {
        EXPECT_EQ(picker->GetPreset(i)->GetRect(), CRect(10 + 25 * i, 15, 30 + 25 * i, 35));
    }
    EXPECT_EQ(picker->GetPreset(7)->GetGroupName(), L"clr_palette_group");
    EXPECT_EQ(picker->GetPalette()->GetRect(), CRect(10, 37, 243, 196));
    EXPECT_EQ(picker->GetPalette()->GetPalletHeight(), 157);
    EXPECT_EQ(picker->GetCurrentSwatch()->GetRect(), CRect(245, 15, 330, 67));
    EXPECT_EQ(picker->GetCurrentSwatch()->GetCheck(), 1);
    EXPECT_EQ(Hex(picker->GetCurrentSwatch()->GetColor()), "00E1FF");
    EXPECT_EQ(picker->GetSpin(2)->GetRect(), CRect(270, 128, 330, 152));
    EXPECT_EQ(picker->GetHexEdit()->GetRect(), CRect(270, 156, 330, 180));
    EXPECT_EQ(picker->GetHexEdit()->GetLimitText(), 6);
    EXPECT_EQ(picker->GetSpin(3), nullptr);
    // Every part starts at the current colour; the field shows two digits a channel.
    const COLORREF start = picker->GetPalette()->GetSelectColor();
    EXPECT_EQ(Hex(start), "00E1FF");
    EXPECT_EQ(Hex(picker->GetSelectColor()), "00E1FF");
    EXPECT_EQ(Hex(Spins()), Hex(start));
    EXPECT_EQ(ToUtf8(picker->GetHexEdit()->GetControlTitle()), HexRgb(start));
    EXPECT_EQ(CColorPalette::HexText(RGB(0x0A, 0x0B, 0x0C)), L"0A0B0C");
    // The palette thumb comes from the skin folder: none here, and no harm done.
    EXPECT_EQ(picker->SetThumbImage(L"missing.png"), 0);
}

TEST_F(PickerPanel, HexFieldTakesExactlySixHexadecimalDigits) {
    struct Case {
        const wchar_t* typed;
        bool applies;
        COLORREF colour;
    };
    const Case cases[] = {
        {L"12345", false, {}},
        {L"123456", true, RGB(0x12, 0x34, 0x56)},
        {L"a0b1c2", true, RGB(0xA0, 0xB1, 0xC2)},
        {L"12345G", false, {}},
        {L"-12345", false, {}},
        {L"0x1234", false, {}},
        {L"１２３４５６", false, {}}, // full-width digits are not hexadecimal
        {L"000000", true, RGB(0, 0, 0)},
    };
    COLORREF shown = picker->GetSelectColor();
    for (const Case& c : cases) {
        SCOPED_TRACE(ToUtf8(c.typed));
        const long before = LastReported();
        const std::size_t reports = dialog.NotesFrom(70, kNotifyColorChanged).size();
        const COLORREF swatch = c.applies ? c.colour : picker->GetCurrentSwatch()->GetColor();
        TypeIntoHex(c.typed);
        Key(VK_RETURN);
        if (c.applies) {
            shown = c.colour;
            EXPECT_EQ(LastReported(), static_cast<long>(c.colour.Value()));
            EXPECT_EQ(dialog.NotesFrom(70, kNotifyColorChanged).size(), reports + 1);
        } else {
            EXPECT_EQ(LastReported(), before);
        }
        EXPECT_EQ(Hex(Spins()), Hex(shown));
        EXPECT_EQ(Hex(picker->GetSelectColor()), Hex(shown));
        EXPECT_EQ(Hex(picker->GetCurrentSwatch()->GetColor()), Hex(swatch));
    }
    // Its own notifications still reach the owner.
    EXPECT_FALSE(dialog.NotesFrom(CColorPalette::kHexId, kNotifyTextChanged).empty());
    EXPECT_EQ(CColorPalette::ParseHex(L"FFfF00"), RGB(0xFF, 0xFF, 0));
    EXPECT_EQ(CColorPalette::ParseHex(L"FFFF00 "), std::nullopt);
}

TEST_F(PickerPanel, SpinBoxesPaletteAndSwatchesKeepEachOtherInStep) {
    picker->SetSelectColor(RGB(0x10, 0x20, 0x30));
    ExpectShown(RGB(0x10, 0x20, 0x30));
    EXPECT_EQ(LastReported(), -1) << "setting from code reports nothing";

    // Spin box: red one up.
    ClickAt(picker->GetSpin(0)->UpPart().CenterPoint());
    ExpectShown(RGB(0x11, 0x20, 0x30));
    EXPECT_EQ(LastReported(), 0x302011);
    EXPECT_EQ(dialog.NotesFrom(CColorPalette::kFirstSpinId, kNotifySpinChanged).size(), 1u);

    // Typed into the green box beyond the range: taken as 255.
    ClickAt(CPoint(280, 112));
    for (UINT vk : {UINT('9'), UINT('9'), UINT('9'), UINT('9'), UINT(VK_RETURN)}) {
        Key(vk);
    }
    ExpectShown(RGB(0x11, 0xFF, 0x30));

    // A preset.
    ClickAt(picker->GetPreset(5)->GetRect().CenterPoint());
    ExpectShown(COLORREF(0xFC1517));
    EXPECT_EQ(LastReported(), 0xFC1517);
    // The last preset is in another group: pressing it leaves it alone checked among the presets.
    ClickAt(picker->GetPreset(7)->GetRect().CenterPoint());
    ExpectShown(COLORREF(0xFC00F7));
    int checked = 0;
    for (int i = 0; i < CColorPalette::kPresetCount; ++i) {
        checked += picker->GetPreset(i)->GetCheck();
    }
    EXPECT_EQ(checked, 1);
    EXPECT_EQ(picker->GetPreset(7)->GetCheck(), 1);

    // The palette: a press in its field.
    ClickAt(CPoint(60, 100));
    const COLORREF picked = picker->GetPalette()->GetSelectColor();
    EXPECT_NE(picked, COLORREF(0xFC00F7));
    ExpectShown(picked);
    EXPECT_EQ(LastReported(), static_cast<long>(picked.Value()));

    // While the current swatch is not checked it keeps its colour, but the others follow.
    picker->GetCurrentSwatch()->SetControlCheck(0);
    ClickAt(picker->GetPreset(0)->GetRect().CenterPoint());
    EXPECT_EQ(Hex(picker->GetCurrentSwatch()->GetColor()), Hex(picked));
    EXPECT_EQ(Hex(Spins()), "001B55");
    EXPECT_EQ(LastReported(), 0x001B55);
    // Pressing the current swatch brings its colour back everywhere.
    ClickAt(picker->GetCurrentSwatch()->GetRect().CenterPoint());
    ExpectShown(picked);
}

// ---- colour swatch, drop-down face ----

TEST_F(ColourPickers, SwatchKeepsTwentyFourBitsAndDrawsItsFrame) {
    auto* swatch = dialog.CreateControl<CColorButton>(80, CRect(10, 10, 50, 50));
    swatch->SetColor(COLORREF(0x7F123456));
    EXPECT_EQ(Hex(swatch->GetColor()), "123456");
    swatch->SetVisibleBorder(true);
    Settle();
    EXPECT_EQ(screen->Pixel(hwnd, 10, 10), 0xFFEBEBEBu);
    EXPECT_EQ(screen->Pixel(hwnd, 12, 12), 0xFF050505u);
    EXPECT_EQ(screen->Pixel(hwnd, 30, 30), 0xFF563412u);
}

TEST_F(ColourPickers, ComboFaceShowsItsColourAndReportsPressAndRelease) {
    auto* combo = dialog.CreateControl<CColorCombo>(90, CRect(20, 20, 80, 44));
    combo->SetAreaColor(ARGB(0xFF3366CC));
    Settle();
    EXPECT_EQ(screen->Pixel(hwnd, 50, 32), 0xFF3366CCu);
    auto near = [](std::uint32_t pixel, unsigned grey) {
        for (int shift : {0, 8, 16}) {
            if (std::abs(int((pixel >> shift) & 0xFF) - int(grey)) > 3) {
                return false;
            }
        }
        return true;
    };
    EXPECT_TRUE(near(screen->Pixel(hwnd, 20, 20), 0x05));
    MoveTo(CPoint(50, 32));
    EXPECT_EQ(combo->GetState(), CColorCombo::kHover);
    Press(CPoint(50, 32));
    EXPECT_EQ(combo->GetState(), CColorCombo::kPressed);
    Release(CPoint(50, 32));
    EXPECT_EQ(combo->GetState(), CColorCombo::kHover);
    ASSERT_EQ(Codes(90).size(), 2u);
    EXPECT_EQ(Codes(90)[0].code, kNotifyPress);
    EXPECT_EQ(Codes(90)[1].code, kNotifyClick);
    combo->SetIsOpen(true);
    EXPECT_TRUE(combo->GetIsOpen());

    combo->SetEnabled(0);
    EXPECT_EQ(combo->GetState(), CColorCombo::kDisabled);
    Settle();
    // Grey outline, and the red stroke across from the bottom-left corner.
    EXPECT_TRUE(near(screen->Pixel(hwnd, 50, 20), 0x80));
    const std::uint32_t onStroke = screen->Pixel(hwnd, 41, 35);
    EXPECT_GT((onStroke >> 16) & 0xFF, 0xA0u);
    EXPECT_LT((onStroke >> 8) & 0xFF, 0x60u);
    ClickAt(CPoint(50, 32));
    EXPECT_EQ(Codes(90).size(), 2u);
}

TEST_F(ColourPickers, FactoryBuildsThePickersUnderTheirClassNames) {
    MPanel panel(&dialog, 10, CRect(0, 0, 400, 300));
    struct Case {
        const wchar_t* name;
        bool (*isIt)(MControl*);
    };
    const Case cases[] = {
        {L"MPalette", [](MControl* c) { return dynamic_cast<MPalette*>(c) != nullptr; }},
        {L"CirclePalette", [](MControl* c) { return dynamic_cast<CirclePalette*>(c) != nullptr; }},
        {L"CColorSelect", [](MControl* c) { return dynamic_cast<CColorSelect*>(c) != nullptr; }},
        {L"CColorPalette", [](MControl* c) { return dynamic_cast<CColorPalette*>(c) != nullptr; }},
    };
    unsigned id = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(ToUtf8(c.name));
        MControl* fromPanel = panel.CreateControl(c.name, id++, CRect(0, 0, 330, 200), L"", 1, 0);
        ASSERT_NE(fromPanel, nullptr);
        EXPECT_TRUE(c.isIt(fromPanel));
        EXPECT_EQ(fromPanel->IsEnabled(), 0);
        MControl* fromWindow = dialog.CreateControl(c.name, id++, CRect(0, 0, 330, 200), L"", 0, 1);
        ASSERT_NE(fromWindow, nullptr);
        EXPECT_TRUE(c.isIt(fromWindow));
        EXPECT_EQ(fromWindow->IsVisible(), 0);
    }
    EXPECT_EQ(panel.CreateControl(L"CColorCombo", id, CRect(), L"", 1, 1), nullptr);
}

} // namespace
} // namespace vellum::test
