// High-density screens: scale detection, logical geometry scaled at the window system, sharp frames,
// pointer input brought back to logical pixels, and @2x skin pictures.

#include "UiTestSupport.h"

#include "tests/support/GifWriter.h"
#include "tests/support/TestSupport.h"
#include "ui/framework/AnimatedImage.h"
#include "ui/framework/DisplayScale.h"
#include "ui/framework/Manager.h"
#include "ui/popups/MShadow.h"

#include <cairo.h>

namespace vellum::test {
namespace {

TEST(DisplayScale, DesktopSettingsGiveOneOrTwo) {
    struct Case {
        const char* gdkScale;
        const char* resources;
        int expected;
    };
    const Case cases[] = {
        {nullptr, nullptr, 1},
        {"1", nullptr, 1},
        {"2", nullptr, 2},
        {"3", nullptr, 2},               // clamped
        {"0", nullptr, 1},               // clamped
        {"-2", nullptr, 1},              // clamped
        {"1", "Xft.dpi:\t192\n", 1},     // GDK_SCALE wins over the dpi
        {"2", "Xft.dpi:\t96\n", 2},      //
        {"", "Xft.dpi:\t192\n", 2},      // empty: as if unset
        {"1.5", "Xft.dpi:\t192\n", 2},   // not an integer: unreadable, the dpi decides
        {"two", nullptr, 1},             //
        {nullptr, "Xft.dpi:\t96\n", 1},  //
        {nullptr, "Xft.dpi:\t143\n", 1}, //
        {nullptr, "Xft.dpi:\t144\n", 2}, //
        {nullptr, "Xft.dpi: 192.0", 2},  // no trailing newline, a space, a fraction
        {nullptr, "Xft.antialias:\t1\nXft.dpi:\t192\nXft.hinting:\t1\n", 2},
        {nullptr, "Xcursor.size:\t48\n", 1}, // no dpi entry
        {nullptr, "Xft.dpi:\tlarge\n", 1},   // unreadable dpi
        {nullptr, "MyXft.dpi:\t192\n", 1},   // another resource's name ending alike
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ScaleFromDesktop(c.gdkScale, c.resources), c.expected)
            << (c.gdkScale ? c.gdkScale : "(unset)") << " / " << (c.resources ? c.resources : "(none)");
    }
    OffscreenWindowSystem system;
    EXPECT_EQ(system.Scale(), 1);
    system.SetScale(4);
    EXPECT_EQ(system.Scale(), 2);
    system.SetScale(0);
    EXPECT_EQ(system.Scale(), 1);
}

TEST(DisplayScale, DevicePixelsRoundToCoverLogicalOnes) {
    EXPECT_EQ(ToDevice(CRect(-3, 10, 20, 21), 2), CRect(-6, 20, 40, 42));
    EXPECT_EQ(ToLogical(CPoint(31, -1), 2), CPoint(15, -1));
    EXPECT_EQ(ToLogical(CRect(-1, 1, 3, 4), 2), CRect(-1, 0, 2, 2));
    EXPECT_EQ(ToLogical(CRect(-1, 1, 3, 4), 1), CRect(-1, 1, 3, 4));
    EXPECT_EQ(HighDensityTwin("skin/icon/tab_home.png"), std::filesystem::path("skin/icon/tab_home@2x.png"));
    EXPECT_TRUE(IsHighDensityTwin("a/b@2x.png"));
    EXPECT_FALSE(IsHighDensityTwin("a/b.png"));
}

// Draws one skin picture, whole, into its rectangle.
class Picture : public MControl {
public:
    Picture(MObject* parent, unsigned id, CRect rect, const Image* image)
        : MControl(parent, id, rect), image_(image) {}
    void DrawControl(HDC& hdc, CRect) override {
        MRender::DrawImage(hdc, image_, GetRect(), 0, 0, image_->Width(), image_->Height());
    }

private:
    const Image* image_;
};

// Draws its face once into its cache, red left half and blue right half, and shows the cache.
class CachedFace : public MControl {
public:
    using MControl::MControl;
    void DrawControl(HDC& hdc, CRect) override {
        const CRect r = GetRect();
        cairo_t* cache = UpdateMemDC(hdc, r.Width(), r.Height());
        ASSERT_NE(cache, nullptr);
        MRender::DrawColor(cache, CRect(0, 0, r.Width() / 2, r.Height()), ARGB(0xFFFF0000));
        MRender::DrawColor(cache, CRect(r.Width() / 2, 0, r.Width(), r.Height()), ARGB(0xFF0000FF));
        cairo_surface_flush(CacheSurface());
        cairo_save(hdc);
        PathRect(hdc, r);
        cairo_clip(hdc);
        cairo_set_source_surface(hdc, CacheSurface(), r.left, r.top);
        cairo_paint(hdc);
        cairo_restore(hdc);
    }
};

class HighDensity : public OffscreenUi {
protected:
    void SetUp() override {
        OffscreenUi::SetUp();
        screen->SetScale(2);
        Manager::SetProgramFolder(dir.path());
    }
    void TearDown() override {
        OffscreenUi::TearDown();
        Manager::SetProgramFolder({});
    }
    kw::test::TempDir dir;
};

TEST_F(HighDensity, LogicalGeometryBecomesDeviceSizedSharpFrames) {
    RecordingDialog dialog;
    const HWND hwnd = dialog.Open(0, 0, 100, 50);
    auto* probe = dialog.CreateControl<Probe>(5, CRect(10, 10, 20, 20));
    Settle();
    CRect rect;
    GetWindowRect(hwnd, rect);
    EXPECT_EQ(rect, CRect(0, 0, 100, 50));
    EXPECT_EQ(screen->DeviceSize(hwnd), CSize(200, 100));
    cairo_surface_t* frame = screen->PresentedSurface(hwnd);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(cairo_image_surface_get_width(frame), 200);
    EXPECT_EQ(cairo_image_surface_get_height(frame), 100);
    // The control covers device pixels 20 .. 39 exactly: no blurred edge.
    for (const int at : {20, 39}) {
        EXPECT_EQ(screen->Pixel(hwnd, at, at), 0xFFFF0000u) << at;
    }
    for (const int at : {19, 40}) {
        EXPECT_NE(screen->Pixel(hwnd, at, 30) & 0x00FFFFFFu, 0x00FF0000u) << at;
        EXPECT_NE(screen->Pixel(hwnd, 30, at) & 0x00FFFFFFu, 0x00FF0000u) << at;
    }
    // The one-pixel border is two device pixels wide, and the background starts right after it.
    const std::uint32_t border = screen->Pixel(hwnd, 0, 25);
    EXPECT_EQ(screen->Pixel(hwnd, 1, 25), border);
    EXPECT_NE(screen->Pixel(hwnd, 2, 25), border);
    EXPECT_EQ(screen->Pixel(hwnd, 199, 25), border);
    EXPECT_NE(screen->Pixel(hwnd, 197, 25), border);

    screen->InjectPointerMove(hwnd, CPoint(30, 30));
    screen->InjectButton(hwnd, 1, true, CPoint(30, 30));
    screen->InjectButton(hwnd, 1, false, CPoint(31, 31));
    DispatchPendingMessages();
    ASSERT_EQ(probe->downs.size(), 1u);
    EXPECT_EQ(probe->downs[0], CPoint(15, 15));
    EXPECT_TRUE(std::any_of(dialog.notes.begin(), dialog.notes.end(),
                            [](const Notification& n) { return n.id == 5 && n.code == kNotifyClick; }));
    // Device (40, 40) is logical (20, 20): outside the control.
    screen->InjectButton(hwnd, 1, true, CPoint(40, 40));
    screen->InjectButton(hwnd, 1, false, CPoint(40, 40));
    DispatchPendingMessages();
    EXPECT_EQ(probe->downs.size(), 1u);

    MoveWindow(hwnd, 10, 10, 120, 60, true);
    Settle();
    EXPECT_EQ(screen->DeviceSize(hwnd), CSize(240, 120));
    EXPECT_EQ(screen->Pixel(hwnd, 39, 39), 0xFFFF0000u);
}

TEST_F(HighDensity, ControlCachesAreAsSharpAsDirectDrawing) {
    RecordingDialog dialog;
    const HWND hwnd = dialog.Open(0, 0, 100, 50);
    dialog.CreateControl<CachedFace>(3, CRect(10, 10, 20, 20));
    Settle();
    // The halves meet between device pixels 29 and 30, without a blended column.
    EXPECT_EQ(screen->Pixel(hwnd, 29, 30), 0xFFFF0000u);
    EXPECT_EQ(screen->Pixel(hwnd, 30, 30), 0xFF0000FFu);
    EXPECT_EQ(screen->Pixel(hwnd, 20, 20), 0xFFFF0000u);
    EXPECT_EQ(screen->Pixel(hwnd, 39, 39), 0xFF0000FFu);
}

TEST_F(HighDensity, TheWorkAreaIsReportedInLogicalPixels) {
    screen->SetWorkArea(CRect(0, 0, 2560, 1560));
    EXPECT_EQ(GetWorkArea(CRect(0, 0, 10, 10)), CRect(0, 0, 1280, 780));
}

TEST_F(HighDensity, AFrameOfOneDensityIsPresentedAtTheScreensScale) {
    RecordingDialog dialog;
    const HWND hwnd = dialog.Open(0, 0, 100, 50);
    Settle();
    // A popup that still paints a plain, logical-sized frame fills the whole device-sized window.
    const CairoSurface plain = MakeImageSurface(CAIRO_FORMAT_ARGB32, 100, 50);
    {
        const CairoContext cr = MakeCairoContext(plain.get());
        MRender::DrawColor(cr.get(), CRect(0, 0, 100, 50), ARGB(0xFF0000FF));
    }
    Present(hwnd, plain.get(), CRect(0, 0, 100, 50));
    EXPECT_EQ(screen->Pixel(hwnd, 199, 99), 0xFF0000FFu);
    EXPECT_EQ(screen->Pixel(hwnd, 0, 0), 0xFF0000FFu);
}

TEST_F(HighDensity, SkinPicturesComeFromTheirTwinOrAreScaledUp) {
    const auto skin = Manager::GetSkinFolder();
    WriteStrip(skin / "icon" / "pic.png", {ARGB(0xFFFF0000)}, 4, 4);
    WriteStrip(skin / "icon" / "pic@2x.png", {ARGB(0xFF00FF00)}, 8, 8);
    // Red left half, blue right half, no twin.
    WriteStrip(skin / "solo.png", {ARGB(0xFFFF0000), ARGB(0xFF0000FF)}, 2, 4);
    RecordingDialog dialog;
    const HWND hwnd = dialog.Open(0, 0, 100, 50);
    PaintManager& pm = dialog.GetPaintManager();
    ImgResInfo* twin = pm.AddImgResInfo(L"icon\\pic.png", 1);
    ImgResInfo* solo = pm.AddImgResInfo(L"solo.png", 1);
    ASSERT_NE(twin, nullptr);
    ASSERT_NE(solo, nullptr);
    // Slice maths stays logical: the twin is 8 x 8 pixels, 4 x 4 logical.
    EXPECT_EQ(twin->sliceWidth, 4);
    EXPECT_EQ(twin->height, 4);
    EXPECT_EQ(twin->image->Scale(), 2);
    EXPECT_EQ(solo->sliceWidth, 4);
    EXPECT_EQ(solo->image->Scale(), 1);
    dialog.CreateControl<Picture>(1, CRect(10, 10, 14, 14), twin->image.get());
    dialog.CreateControl<Picture>(2, CRect(30, 10, 34, 14), solo->image.get());
    Settle();
    // The twin's pixels land one to one on device pixels 20 .. 27.
    for (const int at : {20, 27}) {
        EXPECT_EQ(screen->Pixel(hwnd, at, at), 0xFF00FF00u) << at;
    }
    EXPECT_NE(screen->Pixel(hwnd, 28, 28), 0xFF00FF00u);
    // The 1x picture is stretched over device pixels 60 .. 67.
    EXPECT_EQ(screen->Pixel(hwnd, 61, 24), 0xFFFF0000u);
    EXPECT_EQ(screen->Pixel(hwnd, 66, 24), 0xFF0000FFu);
    // At scale 1 the twin is left alone.
    const auto plain = Image::LoadAtScale(skin / "icon" / "pic.png", 1);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->Scale(), 1);
    EXPECT_EQ(plain->Width(), 4);
}

TEST_F(HighDensity, AnimatedPicturesComeFromTheirTwin) {
    const auto skin = Manager::GetSkinFolder();
    std::filesystem::create_directories(skin);
    // Two frames each: red then blue at 4 x 4, green then white at 8 x 8 in the twin.
    ASSERT_TRUE(kw::test::WriteGif(skin / "spin.gif", 4, 4, {{255, 0, 0}, {0, 0, 255}},
                                   {kw::test::SolidFrame(4, 4, 0, 5), kw::test::SolidFrame(4, 4, 1, 5)}));
    ASSERT_TRUE(kw::test::WriteGif(skin / "spin@2x.gif", 8, 8, {{0, 255, 0}, {255, 255, 255}},
                                   {kw::test::SolidFrame(8, 8, 0, 5), kw::test::SolidFrame(8, 8, 1, 5)}));
    const auto topLeft = [](const Image* image) {
        cairo_surface_flush(image->Surface());
        return *reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(image->Surface()));
    };
    const auto twin = AnimatedImage::LoadGif(skin / "spin.gif");
    ASSERT_NE(twin, nullptr);
    EXPECT_EQ(twin->Width(), 4); // logical: 8 pixels at two a point
    EXPECT_EQ(twin->FrameCount(), 2);
    EXPECT_EQ(twin->FrameImage(1)->Width(), 4);
    EXPECT_EQ(twin->FrameImage(1)->Scale(), 2);
    EXPECT_EQ(topLeft(twin->FrameImage(1)), 0xFFFFFFFFu);
    // A file without a twin is taken as it is.
    std::filesystem::remove(skin / "spin@2x.gif");
    const auto plain = AnimatedImage::LoadGif(skin / "spin.gif");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->FrameImage(0)->Scale(), 1);
    EXPECT_EQ(topLeft(plain->FrameImage(0)), 0xFFFF0000u);
}

TEST_F(HighDensity, PopupsPaintAtTheScreensDensity) {
    RecordingDialog parent;
    parent.Open(200, 200, 300, 200);
    Settle();
    screen->SetCompositor(true);
    MShadow shadow;
    ASSERT_EQ(shadow.SetDarkness(255), 1);
    ASSERT_EQ(shadow.SetSize(8), 1);
    shadow.ShowShadow(1);
    ASSERT_EQ(shadow.Create(&parent.GetPaintManager()), 1);
    const HWND window = shadow.GetShadowHwnd();
    ASSERT_NE(window, 0u);
    Settle();
    CRect rect;
    GetWindowRect(window, rect);
    EXPECT_EQ(rect, CRect(197, 197, 513, 413));
    cairo_surface_t* frame = screen->PresentedSurface(window);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(SurfaceScale(frame), 2);
    EXPECT_EQ(screen->DeviceSize(window), CSize(632, 432));
    // Dark across the whole device surface, fading only at the edges, on every side.
    for (const CPoint p : {CPoint(316, 216), CPoint(40, 40), CPoint(590, 390)}) {
        EXPECT_GT(screen->Pixel(window, p.x, p.y) >> 24, 200u) << p.x << "," << p.y;
    }
    EXPECT_LT(screen->Pixel(window, 631, 431) >> 24, 100u);
}

} // namespace
} // namespace vellum::test
