// Painting, images, the overlay, skin paths and drawing helpers.

#include "UiTestSupport.h"

#include "tests/support/TestSupport.h"
#include "ui/framework/CArea.h"
#include "ui/framework/MImageList.h"
#include "ui/framework/Manager.h"

#include <cairo.h>

namespace vellum::test {
namespace {

// Checks, on the off-screen window system, how dialogs paint: the default background, alpha for
// layered windows, control order and update areas, frame-interval pacing, back-buffer reuse, the
// image cache and skin paths, image lists, the timed message and progress overlay, the MRender
// drawing helpers and CArea fills. The Painting fixture points the program folder at a temporary
// directory after the base set-up and clears it on tear-down, so every skin file a test writes is
// found under that directory. Time moves only through Advance and AdvanceBy. Pixels are compared
// as whole 32-bit ARGB words, read from the screen or with PixelOf from a cairo image surface.
std::uint32_t PixelOf(cairo_surface_t* s, int x, int y) {
    cairo_surface_flush(s);
    // The row starts at y times the stride, which cairo may pad beyond width times four, and the
    // cast reads one 32-bit word per pixel, so this fits ARGB32 surfaces only; the flush above
    // makes pending drawing land in the data first.
    const auto* row = cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s);
    return reinterpret_cast<const std::uint32_t*>(row)[x];
}

class Painting : public OffscreenUi {
protected:
    void SetUp() override {
        OffscreenUi::SetUp();
        // Set after the base set-up; the skin folder is derived from this folder, as
        // SkinFileNamesAreNormalised shows with skins/theme1 under it.
        Manager::SetProgramFolder(dir.path());
    }
    void TearDown() override {
        OffscreenUi::TearDown();
        // Cleared so no later test resolves skin files into this fixture's directory, which does
        // not outlive the fixture.
        Manager::SetProgramFolder({});
    }
    kw::test::TempDir dir;
};

// In a 40 x 30 window the samples (0, 0), (39, 15) and (20, 29) lie on the left, right and bottom
// edges, while (1, 1) is already inside, so the border is one pixel wide; both colours carry alpha
// 0xFE, that is 254.
TEST_F(Painting, DefaultBackgroundIsNearBlackWithABlueBorderAtAlpha254) {
    RecordingDialog dialog;
    const HWND hwnd = dialog.Open(0, 0, 40, 30);
    Settle();
    ASSERT_GE(screen->PresentCount(hwnd), 1);
    for (CPoint border : {CPoint(0, 0), CPoint(39, 15), CPoint(20, 29)}) {
        EXPECT_EQ(screen->Pixel(hwnd, border.x, border.y), 0xFE10A8FDu) << border.x << "," << border.y;
    }
    EXPECT_EQ(screen->Pixel(hwnd, 1, 1), 0xFE090D13u);
    EXPECT_EQ(screen->Pixel(hwnd, 20, 15), 0xFE090D13u);
}

// Writes colour words straight into the buffer the way drawing without alpha does.
class RawPixels : public MControl {
public:
    RawPixels(MObject* parent, CRect rect) : MControl(parent, 9, rect) {}
    // Flushes before touching the raw data and marks the surface dirty afterwards, so cairo
    // neither overwrites these words nor keeps stale copies of them; the control's rectangle is
    // used directly as the buffer position, so the words land on its top row at columns left, left
    // + 1 and left + 2.
    void DrawControl(HDC& hdc, CRect) override {
        cairo_surface_t* s = cairo_get_target(hdc);
        cairo_surface_flush(s);
        const CRect r = GetRect();
        auto* row = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(s) +
                                                     r.top * cairo_image_surface_get_stride(s));
        row[r.left] = 0x00000000;     // black, no alpha
        row[r.left + 1] = 0x00FF0000; // red, no alpha
        row[r.left + 2] = 0x00000001; // almost black, no alpha
        cairo_surface_mark_dirty(s);
    }
};

// Traced: the all-zero word stays 0, 0x00FF0000 becomes 0xFFFF0000 and 0x00000001 becomes
// 0xFF000001, so once the dialog is layered only a word with no colour bits at all is left
// transparent.
TEST_F(Painting, LayeredWindowsMakeColouredAlphaFreePixelsOpaqueButKeepBlackTransparent) {
    RecordingDialog dialog;
    const HWND hwnd = dialog.Open(0, 0, 40, 30);
    dialog.SetLayeredWindow(1);
    dialog.AddControl(std::make_unique<RawPixels>(&dialog, CRect(5, 5, 10, 6)));
    Settle();
    EXPECT_EQ(screen->Pixel(hwnd, 5, 5), 0u);
    EXPECT_EQ(screen->Pixel(hwnd, 6, 5), 0xFFFF0000u);
    EXPECT_EQ(screen->Pixel(hwnd, 7, 5), 0xFF000001u);
    EXPECT_NE(GetWindowExStyle(hwnd) & WS_EX_LAYERED, 0u);
}

// The first two probes overlap between x 30 and 50 and the third lies apart at x 80 to 95;
// repainting only the lower one must redraw the upper one over the overlap, since (40, 20) stays
// green, and must not draw the distant one, whose draw count is unchanged.
TEST_F(Painting, ControlsPaintInListOrderAndOnlyInsideTheUpdateArea) {
    RecordingDialog dialog;
    const HWND hwnd = dialog.Open(0, 0, 100, 60);
    auto* below = dialog.CreateControl<Probe>(1, CRect(10, 10, 50, 50), ARGB(0xFFFF0000));
    auto* above = dialog.CreateControl<Probe>(2, CRect(30, 10, 70, 50), ARGB(0xFF00FF00));
    auto* far = dialog.CreateControl<Probe>(3, CRect(80, 10, 95, 50), ARGB(0xFF0000FF));
    Settle();
    EXPECT_EQ(screen->Pixel(hwnd, 20, 20), 0xFFFF0000u);
    EXPECT_EQ(screen->Pixel(hwnd, 40, 20), 0xFF00FF00u);
    const int farDraws = far->draws;
    below->color = ARGB(0xFFFFFF00);
    below->UpdateControl(1, 0);
    Settle();
    EXPECT_EQ(screen->Pixel(hwnd, 20, 20), 0xFFFFFF00u);
    EXPECT_EQ(screen->Pixel(hwnd, 40, 20), 0xFF00FF00u); // the later control is drawn again on top
    EXPECT_EQ(far->draws, farDraws);
    (void)above;
}

// Two invalidations in a row add at most one present straight away; the other waits until
// kFrameIntervalMs has passed, after which exactly two new presents have been counted.
TEST_F(Painting, RepaintsWithinAFrameIntervalWaitForIt) {
    RecordingDialog dialog;
    const HWND hwnd = dialog.Open(0, 0, 40, 30);
    Settle();
    const int presents = screen->PresentCount(hwnd);
    InvalidateRect(hwnd, nullptr, false);
    DispatchPendingMessages();
    InvalidateRect(hwnd, nullptr, false);
    DispatchPendingMessages();
    EXPECT_LE(screen->PresentCount(hwnd), presents + 1);
    Advance(kFrameIntervalMs);
    EXPECT_EQ(screen->PresentCount(hwnd), presents + 2);
}

// An invalidation alone presents the same surface pointer again; only the move to 60 x 50 yields a
// new surface of that size.
TEST_F(Painting, PaintsReuseTheBackBufferUntilTheWindowSizeChanges) {
    RecordingDialog dialog;
    const HWND hwnd = dialog.Open(0, 0, 40, 30);
    Settle();
    cairo_surface_t* first = screen->PresentedSurface(hwnd);
    ASSERT_NE(first, nullptr);
    InvalidateRect(hwnd, nullptr, false);
    Settle();
    EXPECT_EQ(screen->PresentedSurface(hwnd), first);
    dialog.MoveWindow(CRect(0, 0, 60, 50));
    Settle();
    cairo_surface_t* resized = screen->PresentedSurface(hwnd);
    ASSERT_NE(resized, first);
    EXPECT_EQ(cairo_image_surface_get_width(resized), 60);
    EXPECT_EQ(cairo_image_surface_get_height(resized), 50);
}

// Reading 0 at (15, 15) after the probe is hidden shows the buffer is cleared before the next
// frame rather than drawn over, because the fully transparent background covers nothing of the old
// red.
TEST_F(Painting, AReusedBackBufferKeepsNothingOfTheLastFrameUnderATranslucentBackground) {
    // A background picture that is transparent everywhere: what a control drew there must be gone
    // once the control is hidden, as on a fresh buffer.
    WriteStrip(Manager::GetSkinFolder() / "clear.png", {ARGB(0)}, 40, 30);
    RecordingDialog dialog;
    const HWND hwnd = dialog.Open(0, 0, 40, 30);
    ASSERT_EQ(dialog.LoadBKImage(L"clear.png"), 1);
    auto* probe = dialog.CreateControl<Probe>(1, CRect(10, 10, 20, 20), ARGB(0xFFFF0000));
    Settle();
    ASSERT_EQ(screen->Pixel(hwnd, 15, 15), 0xFFFF0000u);
    probe->SetVisible(0);
    Settle();
    EXPECT_EQ(screen->Pixel(hwnd, 15, 15), 0u);
}

// A missing file returns null and leaves no entry, so the call after the file is written loads it;
// four 5 x 3 colour slices with a count of 4 report a slice width of 5 and height 3, and a third
// call returns the same cached pointer.
TEST_F(Painting, MissingImagesAreNotCachedAndALaterCallRetries) {
    RecordingDialog dialog;
    dialog.Open();
    PaintManager& pm = dialog.GetPaintManager();
    EXPECT_EQ(pm.AddImgResInfo(L"btn_late.png", 4), nullptr);
    WriteStrip(Manager::GetSkinFolder() / "btn_late.png",
               {ARGB(0xFFFF0000), ARGB(0xFF00FF00), ARGB(0xFF0000FF), ARGB(0xFFFFFFFF)}, 5, 3);
    ImgResInfo* info = pm.AddImgResInfo(L"btn_late.png", 4);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->sliceWidth, 5);
    EXPECT_EQ(info->height, 3);
    EXPECT_EQ(pm.AddImgResInfo(L"btn_late.png", 4), info);
    WriteStrip(Manager::GetSkinFolder() / std::filesystem::path(u8"按钮.png"), {ARGB(0xFFFF0000)}, 5, 3);
    EXPECT_NE(pm.AddImgResInfo(L"按钮.png", 1), nullptr);
    // Entries can also be looked up by a numeric ID and a type string: 102 with type PNG is found,
    // 999 is not.
    EXPECT_NE(pm.AddImgResInfo(102, L"PNG", 4), nullptr);
    EXPECT_EQ(pm.AddImgResInfo(999, L"PNG", 4), nullptr);
}

// Backslashes become slashes, a doubled slash collapses to one, an absolute path is kept as it is
// and any other name is joined to the skin folder.
TEST_F(Painting, SkinFileNamesAreNormalised) {
    const auto skin = Manager::GetSkinFolder();
    EXPECT_EQ(skin, dir.path() / "skins" / "theme1");
    struct Case {
        const wchar_t* file;
        std::filesystem::path expected;
    };
    const Case cases[] = {{L"btn.png", skin / "btn.png"},
                          {L"icon\\tab_home.png", skin / "icon/tab_home.png"},
                          {L"icon//icon_pc.png", skin / "icon/icon_pc.png"},
                          {L"/abs/x.png", "/abs/x.png"},
                          // Names outside ASCII become UTF-8 file names, whatever the locale.
                          {L"图标\\按钮™.png", skin / std::filesystem::path(u8"图标/按钮™.png")}};
    for (const Case& c : cases) {
        EXPECT_EQ(Manager::ResolveSkinFile(c.file), c.expected) << ToUtf8(c.file);
    }
    // The doubled-slash name also loads through the image cache, so the cache resolves names the
    // same way.
    WriteStrip(skin / "icon" / "icon_pc.png", {ARGB(0xFF00FF00)});
    RecordingDialog dialog;
    dialog.Open();
    EXPECT_NE(dialog.GetPaintManager().AddImgResInfo(L"icon//icon_pc.png", 1), nullptr);
}

// IDs 7 and 8 name two copies of a three-slice red, green, blue strip; a null name and an insert
// at position 5 in an empty list both fail with -1, and an unknown ID such as 9 has no data.
TEST_F(Painting, ImageListDrawsTheLastSliceForStatesBeyondIt) {
    WriteStrip(Manager::GetSkinFolder() / "states.png",
               {ARGB(0xFFFF0000), ARGB(0xFF00FF00), ARGB(0xFF0000FF)});
    MImageList list;
    EXPECT_EQ(list.AddImage(nullptr, 1, 3), -1);
    EXPECT_EQ(list.InsertImage(5, L"states.png", 1, 3), -1);
    ASSERT_EQ(list.AddImage(L"states.png", 7, 3), 0);
    EXPECT_EQ(list.InsertImage(0, L"states.png", 8, 3), 0);
    EXPECT_EQ(list.GetImageCount(), 2);
    EXPECT_EQ(list.GetImagePathByID(7), L"states.png");
    EXPECT_EQ(list.GetItemImageData(9), nullptr);
    const CairoSurface sOwned = MakeImageSurface(CAIRO_FORMAT_ARGB32, 40, 10);
    cairo_surface_t* s = sOwned.get();
    CairoContext context = MakeCairoContext(s);
    cairo_t* cr = context.get();
    // The last argument is the state: 7 is past the three slices and draws the last, blue; 1 draws
    // green; leaving it out draws the first, red. The context is released before PixelOf so all
    // drawing has finished.
    list.DrawItemIcon(cr, CRect(0, 0, 10, 10), 1, 7);
    list.DrawItemIcon(cr, CRect(10, 0, 20, 10), 1, 1);
    list.DrawItemIcon(cr, CRect(20, 0, 30, 10), 1);
    context.reset();
    EXPECT_EQ(PixelOf(s, 5, 5), 0xFF0000FFu);
    EXPECT_EQ(PixelOf(s, 15, 5), 0xFF00FF00u);
    EXPECT_EQ(PixelOf(s, 25, 5), 0xFFFF0000u);
}

// The message stays fully opaque until 3000 ms after SetMessage and then fades; stepping by 50 ms
// with a 5000 ms cap, reaching zero must take between 1100 and 1300 ms.
TEST_F(Painting, AMessageShowsForThreeSecondsAndFadesInAboutOnePointTwo) {
    RecordingDialog dialog;
    dialog.Open(0, 0, 400, 300);
    PaintManager& pm = dialog.GetPaintManager();
    pm.SetMessage(L"Saved", CRect(10, 10, 210, 70), kMsgInfo);
    EXPECT_EQ(pm.GetMessageOpacity(), 255);
    AdvanceBy(2990);
    EXPECT_EQ(pm.GetMessageOpacity(), 255);
    Advance(10);
    std::uint64_t elapsed = 0;
    while (pm.GetMessageOpacity() > 0 && elapsed < 5000) {
        Advance(50);
        elapsed += 50;
    }
    EXPECT_EQ(pm.GetMessageOpacity(), 0);
    EXPECT_GE(elapsed, 1100u);
    EXPECT_LE(elapsed, 1300u);
}

// The probe fills the whole window red; inside the message rectangle (21, 21) and (200, 75) show
// the overlay's own colours, while (250, 150) outside it stays red.
TEST_F(Painting, TheOverlayIsDrawnOverTheControls) {
    RecordingDialog dialog;
    const HWND hwnd = dialog.Open(0, 0, 300, 200);
    dialog.CreateControl<Probe>(1, CRect(0, 0, 300, 200), ARGB(0xFFFF0000));
    dialog.GetPaintManager().SetMessage(L"Hi", CRect(20, 20, 220, 80), kMsgInfo);
    Settle();
    EXPECT_EQ(screen->Pixel(hwnd, 21, 21), 0xFFE6E6E6u);
    EXPECT_EQ(screen->Pixel(hwnd, 200, 75), 0xFFFEFEFEu);
    EXPECT_EQ(screen->Pixel(hwnd, 250, 150), 0xFFFF0000u);
}

// With an empty rectangle the bar spans the full 400-pixel width, 58 pixels high and ending 2
// pixels above the 300-pixel bottom.
TEST_F(Painting, ProgressRisesByStepsAndALowTargetStopsTheFade) {
    RecordingDialog dialog;
    dialog.Open(0, 0, 400, 300);
    PaintManager& pm = dialog.GetPaintManager();
    pm.SetProgress(50, L"Working", CRect());
    EXPECT_EQ(pm.GetMessageRect(), CRect(0, 240, 400, 298));
    EXPECT_EQ(pm.GetProgressShown(), 0);
    // The shown value climbs in steps from 0, reaching 2 after 10 ms and the target 50 within 300
    // ms; a target less than 6 ahead, or one below the shown value, is taken at once.
    Advance(10);
    EXPECT_EQ(pm.GetProgressShown(), 2);
    AdvanceBy(300);
    EXPECT_EQ(pm.GetProgressShown(), 50);
    pm.SetProgress(53, L"Working", CRect()); // less than 6 ahead: shown at once
    EXPECT_EQ(pm.GetProgressShown(), 53);
    pm.SetProgress(100, L"Done", CRect(5, 5, 105, 65));
    AdvanceBy(300);
    EXPECT_EQ(pm.GetProgressShown(), 100);
    AdvanceBy(200); // the fade has begun
    EXPECT_LT(pm.GetMessageOpacity(), 255);
    // A new target after the fade has started restores full opacity, and the following 3000 ms
    // show it stays there.
    pm.SetProgress(3, L"Again", CRect(5, 5, 105, 65));
    EXPECT_EQ(pm.GetMessageOpacity(), 255);
    EXPECT_EQ(pm.GetProgressShown(), 3);
    AdvanceBy(3000, 50);
    EXPECT_EQ(pm.GetMessageOpacity(), 255); // the fade was stopped
}

// For a 20 x 10 item in 100 x 40, horizontal codes 0, 1 and 2 give x = 0, (100 - 20) / 2 = 40 and
// 100 - 20 = 80, and vertical codes 0, 4 and 8 give y = 0, 15 and 30. The rectangle overload at
// (10, 20) adds 10 to x but 22 to y.
TEST(MRenderHelpers, OriginPointsFollowTheAlignment) {
    struct Case {
        unsigned h, v;
        CPoint expected;
    };
    const Case cases[] = {{0, 0, {0, 0}}, {1, 4, {40, 15}}, {2, 8, {80, 30}}, {1, 0, {40, 0}}};
    for (const Case& c : cases) {
        EXPECT_EQ(MRender::GetOriginPoint(100, 40, 20, 10, c.h, c.v), c.expected);
        const CPoint inRect = MRender::GetOriginPoint(CRect(10, 20, 110, 60), 20, 10, c.h, c.v);
        EXPECT_EQ(inRect, CPoint(c.expected.x + 10, c.expected.y + 22));
    }
}

// Only a colour whose low 24 bits are all zero is changed, by setting the lowest bit: 0 becomes 1
// and 0xFF000000 becomes 0xFF000001, while 0x10 and 0xFF000100 pass unchanged.
TEST(MRenderHelpers, CheckAlphaColorRaisesPureBlackOnly) {
    for (auto [in, out] : {std::pair<unsigned long, unsigned long>{0, 1},
                           {0xFF000000, 0xFF000001},
                           {0x10, 0x10},
                           {0xFF000100, 0xFF000100}}) {
        unsigned long c = in;
        MRender::CheckAlphaColor(c);
        EXPECT_EQ(c, out);
    }
}

// Drawn into 40 x 30 with a border of 2, the corners keep their red at (1, 1) and (38, 28), the
// edges stretch along one axis so (20, 1) and (1, 15) stay green, and the centre fills the rest in
// blue.
TEST(MRenderHelpers, NineSliceKeepsCornersAndStretchesTheMiddle) {
    // A 6x6 image: 2-pixel red corners, green edges, blue centre.
    auto image = Image::Create(6, 6);
    CairoContext context = MakeCairoContext(image->Surface());
    cairo_t* cr = context.get();
    MRender::DrawColor(cr, CRect(0, 0, 6, 6), ARGB(0xFF00FF00));
    MRender::DrawColor(cr, CRect(2, 2, 4, 4), ARGB(0xFF0000FF));
    for (CPoint c : {CPoint(0, 0), CPoint(4, 0), CPoint(0, 4), CPoint(4, 4)}) {
        MRender::DrawColor(cr, CRect(c.x, c.y, c.x + 2, c.y + 2), ARGB(0xFFFF0000));
    }
    context.reset();
    const CairoSurface sOwned = MakeImageSurface(CAIRO_FORMAT_ARGB32, 40, 30);
    cairo_surface_t* s = sOwned.get();
    context = MakeCairoContext(s);
    cr = context.get();
    MRender::DrawImageFrame(cr, image.get(), CRect(0, 0, 40, 30), 0, 0, 6, 6, 2);
    context.reset();
    EXPECT_EQ(PixelOf(s, 1, 1), 0xFFFF0000u);
    EXPECT_EQ(PixelOf(s, 38, 28), 0xFFFF0000u);
    EXPECT_EQ(PixelOf(s, 20, 1), 0xFF00FF00u);
    EXPECT_EQ(PixelOf(s, 1, 15), 0xFF00FF00u);
    EXPECT_EQ(PixelOf(s, 20, 15), 0xFF0000FFu);
}

// Each target size, including the shrink to 37 x 3, must show only red at its corners, where
// sampling could otherwise reach the blue slice beside the drawn one.
TEST(MRenderHelpers, AStretchedSliceTakesNoPixelsOfItsNeighbours) {
    // A strip of two 4x4 slices, red then blue, the red one stretched and shrunk as state pictures are.
    auto image = Image::Create(8, 4);
    CairoContext context = MakeCairoContext(image->Surface());
    MRender::DrawColor(context.get(), CRect(0, 0, 4, 4), ARGB(0xFFFF0000));
    MRender::DrawColor(context.get(), CRect(4, 0, 8, 4), ARGB(0xFF0000FF));
    context.reset();
    for (const CSize size : {CSize(40, 4), CSize(4, 30), CSize(37, 3)}) {
        SCOPED_TRACE(size.cx);
        const CairoSurface sOwned = MakeImageSurface(CAIRO_FORMAT_ARGB32, size.cx, size.cy);
        context = MakeCairoContext(sOwned.get());
        MRender::DrawImage(context.get(), image.get(), CRect(0, 0, size.cx, size.cy), 0, 0, 4, 4);
        context.reset();
        for (CPoint p : {CPoint(0, 0), CPoint(size.cx - 1, 0), CPoint(size.cx - 1, size.cy - 1)}) {
            EXPECT_EQ(PixelOf(sOwned.get(), p.x, p.y), 0xFFFF0000u) << p.x << "," << p.y;
        }
    }
}

// Over 101 rows the alpha falls from 255 on the first to about 128 on row 50 and at most 2 on the
// last, and the call returns 0.
TEST(MRenderHelpers, VerticalTransitionRunsFromTheFirstToTheLastOpacity) {
    const CairoSurface srcOwned = MakeImageSurface(CAIRO_FORMAT_ARGB32, 10, 101);
    cairo_surface_t* src = srcOwned.get();
    CairoContext context = MakeCairoContext(src);
    cairo_t* cr = context.get();
    MRender::DrawColor(cr, CRect(0, 0, 10, 101), ARGB(0xFFFFFFFF));
    context.reset();
    const CairoSurface dstOwned = MakeImageSurface(CAIRO_FORMAT_ARGB32, 10, 101);
    cairo_surface_t* dst = dstOwned.get();
    context = MakeCairoContext(dst);
    cr = context.get();
    const int last =
        MRender::DrawVerticalTransition(cr, src, CRect(0, 0, 10, 101), CRect(0, 0, 10, 101), 0, 100);
    context.reset();
    EXPECT_EQ(last, 0);
    EXPECT_EQ(PixelOf(dst, 5, 0) >> 24, 255u);
    EXPECT_NEAR(static_cast<int>(PixelOf(dst, 5, 50) >> 24), 128, 3);
    EXPECT_LE(PixelOf(dst, 5, 100) >> 24, 2u);
}

// Both strings must measure with real widths, and the Chinese one at least 4 pixels taller than
// the 14-point size; the count below takes pixels with alpha above 128.
TEST(MRenderHelpers, ChineseTextRendersAndIsMeasured) {
    const TextStyle style{L"SourceHanSansCN-Regular", 14, 0};
    const CSize latin = MRender::GetTextBounds(style, L"Keyboard");
    const CSize chinese = MRender::GetTextBounds(style, L"键盘灯光");
    EXPECT_GT(latin.cx, 20);
    EXPECT_GT(chinese.cx, 40);
    EXPECT_GE(chinese.cy, 14 + 4);
    const CairoSurface sOwned = MakeImageSurface(CAIRO_FORMAT_ARGB32, 100, 30);
    cairo_surface_t* s = sOwned.get();
    CairoContext context = MakeCairoContext(s);
    cairo_t* cr = context.get();
    MRender::DrawTextW(cr, CRect(0, 0, 100, 30), L"键盘灯光", ARGB(0xFFFFFFFF), style);
    context.reset();
    cairo_surface_flush(s);
    int inked = 0;
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 100; ++x) {
            inked += (PixelOf(s, x, y) >> 24) > 128;
        }
    }
    // Missing glyphs would draw hollow boxes with far fewer pixels.
    EXPECT_GT(inked, 80);
}

// Checked: a solid red fill, a blue fill whose 1-pixel green frame shows at its corner (40, 0),
// and a ramp from 0 to 100 towards white whose low byte is above 0xF0 on its first row and below
// 0x30 on its last, where the dark background shows.
TEST_F(Painting, AreasFillOpaqueRampOrFrame) {
    RecordingDialog dialog;
    const HWND hwnd = dialog.Open(0, 0, 100, 100);
    auto* solid = dialog.CreateArea<CArea>(1, CRect(0, 0, 30, 30));
    ASSERT_NE(solid, nullptr);
    solid->SetColor(RGB(255, 0, 0));
    auto* framed = dialog.CreateArea<CArea>(2, CRect(40, 0, 70, 30));
    framed->SetColor(RGB(0, 0, 255));
    framed->SetFrame(1, ARGB(0xFF00FF00), 1);
    auto* ramp = dialog.CreateArea<CArea>(3, CRect(0, 40, 30, 90));
    ramp->SetTransparent(0, 100, RGB(255, 255, 255));
    Settle();
    EXPECT_EQ(screen->Pixel(hwnd, 15, 15), 0xFFFF0000u);
    EXPECT_EQ(screen->Pixel(hwnd, 40, 0), 0xFF00FF00u);
    EXPECT_EQ(screen->Pixel(hwnd, 55, 15), 0xFF0000FFu);
    const std::uint32_t top = screen->Pixel(hwnd, 15, 40);
    const std::uint32_t bottom = screen->Pixel(hwnd, 15, 89);
    EXPECT_GT(top & 0xFF, 0xF0u);    // nearly opaque white at the top
    EXPECT_LT(bottom & 0xFF, 0x30u); // the background shows at the bottom
}

} // namespace
} // namespace vellum::test
