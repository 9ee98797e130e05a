// End to end on a real X server: a private Xvfb, a dialog with a control, a synthetic click through
// XTest and the screen's pixels read back while the program runs.

#include "UiTestSupport.h"
#include "X11TestSupport.h"

#include "tests/support/TestSupport.h"
#include "tests/support/XvfbServer.h"
#include "ui/framework/Manager.h"
#include "ui/framework/X11WindowSystem.h"
#include "ui/popups/MShadow.h"
#include "ui/popups/MenuItem.h"
#include "ui/popups/MenuWnd.h"

#include <cairo.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/shape.h>
#include <X11/keysym.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

namespace vellum::test {
namespace {

class X11EndToEnd : public RealXServer {};

// Turns green when clicked.
class ClickTarget : public Probe {
public:
    using Probe::Probe;
    int OnControlLButtonUp(unsigned keys, CPoint pt) override {
        if (GetRect().PtInRect(pt)) {
            color = ARGB(0xFF00FF00);
            UpdateControl(1, 0);
            ++clicks;
        }
        return Probe::OnControlLButtonUp(keys, pt);
    }
    int clicks = 0;
};

TEST_F(X11EndToEnd, ClickingARealWindowRepaintsWhatTheScreenShows) {

    {
        RecordingDialog dialog;
        const HWND hwnd = dialog.Create(0, L"End to end", WS_POPUP, 0, CRect(100, 80, 400, 280));
        ASSERT_NE(hwnd, 0u);
        ASSERT_NE(x11->NativeWindow(hwnd), 0u);
        EXPECT_EQ(GetWorkArea(CRect(100, 80, 400, 280)), CRect(0, 0, 1280, 720));
        dialog.CenterWindow();
        EXPECT_EQ(dialog.GetWindowRect(), CRect(490, 260, 790, 460));
        dialog.MoveWindow(100, 80, 300, 200);
        auto* target = dialog.CreateControl<ClickTarget>(77, CRect(50, 40, 150, 100), ARGB(0xFFFF0000));
        dialog.ShowWindow(SW_SHOW);

        Display* probe = XOpenDisplay(server->Display());
        ASSERT_NE(probe, nullptr);
        // The first frame: the control red on the dialog's background, inside a blue border.
        ASSERT_TRUE(PumpUntil([&] { return ScreenPixel(probe, 100 + 60, 80 + 50) == 0xFF0000; }))
            << std::hex << ScreenPixel(probe, 160, 130);
        EXPECT_TRUE(Near(ScreenPixel(probe, 100, 80), 0x10A8FD)) << std::hex << ScreenPixel(probe, 100, 80);
        EXPECT_TRUE(Near(ScreenPixel(probe, 100 + 200, 80 + 150), 0x090D13))
            << std::hex << ScreenPixel(probe, 300, 230);
        EXPECT_FALSE(Near(ScreenPixel(probe, 99, 80), 0x10A8FD)); // outside the window

        XTestFakeMotionEvent(probe, -1, 100 + 70, 80 + 60, CurrentTime);
        XTestFakeButtonEvent(probe, 1, True, CurrentTime);
        XTestFakeButtonEvent(probe, 1, False, CurrentTime);
        XFlush(probe);
        ASSERT_TRUE(PumpUntil([&] { return target->clicks == 1; })) << "the click did not arrive";
        ASSERT_TRUE(PumpUntil([&] { return ScreenPixel(probe, 100 + 60, 80 + 50) == 0x00FF00; }))
            << std::hex << ScreenPixel(probe, 160, 130);
        ASSERT_FALSE(dialog.notes.empty());
        EXPECT_EQ(dialog.notes.back().id, 77u);
        EXPECT_EQ(dialog.notes.back().code, kNotifyClick);

        // A message from another process arrives as a ClientMessage, when the window accepts it:
        // the close it did not ask for is dropped, the one it did ends the dialog.
        SetPropW(hwnd, L"VELLUM_E2E_MARK", 1);
        AcceptForeignMessage(hwnd, WM_USER_CLOSE_WINDOW);
        EXPECT_TRUE(x11->PostToMarkedWindow(L"VELLUM_E2E_MARK", WM_CLOSE, 0, 0));
        EXPECT_TRUE(x11->PostToMarkedWindow(L"VELLUM_E2E_MARK", WM_USER_CLOSE_WINDOW, IDYES, 0));
        EXPECT_EQ(dialog.ShowModal(), static_cast<unsigned>(IDYES));
        XCloseDisplay(probe);
    }

    // A layered window whose background picture covers only its left half: without a compositor the
    // transparent half is cut out of the window, so the screen beneath stays visible there.
    {
        kw::test::TempDir folder;
        Manager::SetProgramFolder(folder.path());
        std::filesystem::create_directories(Manager::GetSkinFolder());
        const CairoSurface pictureOwned = MakeImageSurface(CAIRO_FORMAT_ARGB32, 100, 100);
        cairo_surface_t* picture = pictureOwned.get();
        CairoContext context = MakeCairoContext(picture);
        cairo_t* cr = context.get();
        cairo_set_source_rgb(cr, 1, 0, 1);
        cairo_paint(cr);
        context.reset();
        ASSERT_EQ(cairo_surface_write_to_png(picture, (Manager::GetSkinFolder() / "half.png").c_str()),
                  CAIRO_STATUS_SUCCESS);

        Display* probe = XOpenDisplay(server->Display());
        ASSERT_NE(probe, nullptr);
        const std::uint32_t beneath = ScreenPixel(probe, 700 + 150, 300 + 50);
        RecordingDialog layered;
        ASSERT_NE(layered.Create(0, L"Layered", WS_POPUP, WS_EX_LAYERED, CRect(700, 300, 900, 400)), 0u);
        layered.SetLayeredWindow(1);
        ASSERT_EQ(layered.LoadBKImage(L"half.png"), 1);
        layered.ShowWindow(SW_SHOW);
        EXPECT_TRUE(PumpUntil([&] { return ScreenPixel(probe, 700 + 50, 300 + 50) == 0xFF00FF; }))
            << std::hex << ScreenPixel(probe, 750, 350);
        // The server's root is white (-wr); an uncut transparent pixel would show black.
        EXPECT_EQ(beneath, 0xFFFFFFu);
        if (!x11->HasCompositor()) {
            EXPECT_EQ(ScreenPixel(probe, 700 + 150, 300 + 50), beneath);
        }
        XCloseDisplay(probe);
        Manager::SetProgramFolder({});
    }
}

// At scale 2 the X window, what it shows and where a click lands are in device pixels while the program
// keeps logical ones.
TEST_F(X11EndToEnd, AtScaleTwoTheServerSeesDevicePixelsAndTheProgramLogicalOnes) {
    {
        ::setenv("GDK_SCALE", "2", 1);
        const auto detected = X11WindowSystem::Open(server->Display());
        ::unsetenv("GDK_SCALE");
        ASSERT_NE(detected, nullptr);
        EXPECT_EQ(detected->Scale(), 2);
    }
    x11->SetScale(2);
    EXPECT_EQ(GetWorkArea(CRect(0, 0, 10, 10)), CRect(0, 0, 640, 360));
    RecordingDialog dialog;
    const HWND hwnd = dialog.Create(0, L"Scaled", WS_POPUP, 0, CRect(100, 80, 250, 180));
    ASSERT_NE(hwnd, 0u);
    auto* target = dialog.CreateControl<ClickTarget>(7, CRect(50, 40, 100, 70), ARGB(0xFFFF0000));
    dialog.ShowWindow(SW_SHOW);
    Display* probe = XOpenDisplay(server->Display());
    ASSERT_NE(probe, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return ScreenPixel(probe, 200 + 100, 160 + 80) == 0xFF0000; }))
        << std::hex << ScreenPixel(probe, 300, 240);
    XWindowAttributes attrs{};
    ASSERT_TRUE(XGetWindowAttributes(probe, x11->NativeWindow(hwnd), &attrs));
    EXPECT_EQ(attrs.width, 300);
    EXPECT_EQ(attrs.height, 200);
    EXPECT_EQ(ScreenPixel(probe, 200 + 199, 160 + 139), 0xFF0000u);
    EXPECT_NE(ScreenPixel(probe, 200 + 200, 160 + 140), 0xFF0000u);
    EXPECT_EQ(dialog.GetWindowRect(), CRect(100, 80, 250, 180));

    XTestFakeMotionEvent(probe, -1, 200 + 120, 160 + 100, CurrentTime);
    XTestFakeButtonEvent(probe, 1, True, CurrentTime);
    XTestFakeButtonEvent(probe, 1, False, CurrentTime);
    XFlush(probe);
    ASSERT_TRUE(PumpUntil([&] { return target->clicks == 1; })) << "the click did not arrive";
    ASSERT_FALSE(target->downs.empty());
    EXPECT_EQ(target->downs.back(), CPoint(60, 50));
    XCloseDisplay(probe);
}

// The window icon as _NET_WM_ICON (CARDINAL: width, height, pixels; size after size) and the colour key
// cut out of the window with XShape, read back from a real X server.
TEST_F(X11EndToEnd, IconPropertyAndColourKeyReachTheServer) {
    kw::test::TempDir folder;
    Manager::SetProgramFolder(folder.path());
    std::filesystem::create_directories(Manager::GetSkinFolder());
    {
        const CairoSurface s = MakeImageSurface(CAIRO_FORMAT_ARGB32, 20, 20);
        CairoContext cr = MakeCairoContext(s.get());
        cairo_set_source_rgba(cr.get(), 0, 0.5, 1, 1);
        cairo_paint(cr.get());
        cr.reset();
        ASSERT_EQ(cairo_surface_write_to_png(s.get(), (Manager::GetSkinFolder() / "icon.png").c_str()),
                  CAIRO_STATUS_SUCCESS);
    }
    Display* probe = XOpenDisplay(server->Display());
    ASSERT_NE(probe, nullptr);
    {
        RecordingDialog dialog;
        const HWND hwnd = dialog.Create(0, L"Keyed", WS_POPUP, 0, CRect(200, 200, 400, 300));
        ASSERT_NE(hwnd, 0u);
        ASSERT_TRUE(dialog.SetIcon(L"icon.png"));
        const Window xid = x11->NativeWindow(hwnd);
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        ASSERT_EQ(XGetWindowProperty(probe, xid, XInternAtom(probe, "_NET_WM_ICON", False), 0, 1 << 20, False,
                                     XA_CARDINAL, &type, &format, &count, &after, &data),
                  Success);
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(type, XA_CARDINAL);
        EXPECT_EQ(format, 32);
        const auto* values = reinterpret_cast<const unsigned long*>(data);
        // 20 pixels (its own size, the largest), then 16: no size above the picture's own.
        ASSERT_EQ(count, 2 + 20 * 20 + 2 + 16 * 16);
        EXPECT_EQ(values[0], 20u);
        EXPECT_EQ(values[1], 20u);
        // Xlib hands 32-bit items back as longs, sign-extended: the server holds the low 32 bits.
        EXPECT_EQ(values[2 + 10 * 20 + 10] & 0xFFFFFFFFul, 0xFF0080FFul);
        EXPECT_EQ(values[2 + 400], 16u);
        EXPECT_EQ(values[2 + 400 + 1], 16u);
        XFree(data);

        // The dialog's background in the key colour is cut out; its control and border stay.
        dialog.GetPaintManager().SetBackColor(COLORREF(0x00FF00FF), COLORREF(0x00FDA810));
        dialog.CreateControl<Probe>(5, CRect(20, 20, 60, 60), ARGB(0xFFFF0000));
        dialog.SetColorKey(COLORREF(0x00FF00FF));
        dialog.ShowWindow(SW_SHOW);
        ASSERT_TRUE(PumpUntil([&] { return ScreenPixel(probe, 200 + 30, 200 + 30) == 0xFF0000; }))
            << std::hex << ScreenPixel(probe, 230, 230);
        EXPECT_TRUE(PumpUntil([&] { return ScreenPixel(probe, 200 + 120, 200 + 50) == 0xFFFFFF; }))
            << std::hex << ScreenPixel(probe, 320, 250);
        EXPECT_TRUE(Near(ScreenPixel(probe, 200, 200), 0x10A8FD)) << std::hex << ScreenPixel(probe, 200, 200);
        int rects = 0, ordering = 0;
        XRectangle* shape = XShapeGetRectangles(probe, xid, ShapeBounding, &rects, &ordering);
        EXPECT_GT(rects, 1); // no longer the plain window rectangle
        if (shape) {
            XFree(shape);
        }
    }
    XCloseDisplay(probe);
    Manager::SetProgramFolder({});
}

// A dialog that turns layered only once its window exists (as dialogs do in InitUI) keeps a window
// without alpha: the clear pixels of its background are cut out of its shape instead of showing black.
TEST_F(X11EndToEnd, ClearPixelsOfADialogMadeLayeredAfterCreationShowWhatLiesBeneath) {
    kw::test::TempDir folder;
    Manager::SetProgramFolder(folder.path());
    std::filesystem::create_directories(Manager::GetSkinFolder());
    {
        const CairoSurface s = MakeImageSurface(CAIRO_FORMAT_ARGB32, 100, 80);
        CairoContext cr = MakeCairoContext(s.get());
        cairo_set_source_rgba(cr.get(), 1, 0, 0, 1);
        cairo_rectangle(cr.get(), 20, 20, 40, 40);
        cairo_fill(cr.get());
        cr.reset();
        ASSERT_EQ(cairo_surface_write_to_png(s.get(), (Manager::GetSkinFolder() / "back.png").c_str()),
                  CAIRO_STATUS_SUCCESS);
    }
    Display* probe = XOpenDisplay(server->Display());
    ASSERT_NE(probe, nullptr);
    {
        RecordingDialog dialog;
        ASSERT_NE(dialog.Create(0, L"Layered later", WS_POPUP, 0, CRect(300, 300, 400, 380)), 0u);
        dialog.LoadBKImage(L"back.png");
        dialog.SetLayeredWindow(1);
        dialog.ShowWindow(SW_SHOW);
        ASSERT_TRUE(PumpUntil([&] { return ScreenPixel(probe, 330, 330) == 0xFF0000; }))
            << std::hex << ScreenPixel(probe, 330, 330);
        EXPECT_TRUE(PumpUntil([&] { return ScreenPixel(probe, 380, 360) == 0xFFFFFF; }))
            << std::hex << ScreenPixel(probe, 380, 360);
    }
    XCloseDisplay(probe);
    Manager::SetProgramFolder({});
}

// Records the commands it receives.
class CommandOwner : public RecordingDialog {
public:
    LRESULT OnWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (msg == WM_COMMAND) {
            commands.push_back(wParam);
        }
        return RecordingDialog::OnWindowMessage(msg, wParam, lParam);
    }
    std::vector<WPARAM> commands;
};

void ClickAt(Display* d, int x, int y) {
    XTestFakeMotionEvent(d, -1, x, y, CurrentTime);
    XTestFakeButtonEvent(d, 1, True, CurrentTime);
    XTestFakeButtonEvent(d, 1, False, CurrentTime);
    XFlush(d);
}

TEST(X11Popups, MenuOnARealServerDeliversTheClickedItemAndClosesOnAPressOutside) {
    if (!kw::test::XvfbServer::Installed()) {
        GTEST_SKIP() << "Xvfb is not installed";
    }
    kw::test::XvfbServer server("1280x720x24", {"-wr"});
    ASSERT_NE(server.Display(), nullptr) << "Xvfb did not start";
    auto system = X11WindowSystem::Open(server.Display());
    ASSERT_NE(system, nullptr);
    system->SetScale(1);
    WindowSystem::Install(std::move(system));
    Clock::Install(nullptr);
    {
        Display* probe = XOpenDisplay(server.Display());
        ASSERT_NE(probe, nullptr);
        CommandOwner owner;
        ASSERT_NE(owner.Create(0, L"Menu owner", WS_POPUP, 0, CRect(100, 100, 700, 500)), 0u);
        owner.ShowWindow(SW_SHOW);
        ASSERT_TRUE(PumpUntil([&] { return ScreenPixel(probe, 400, 300) != 0xFFFFFF; }));

        // Opened near the bottom-right corner, the menu opens up and to the left of the point.
        MenuWnd* menu = MenuWnd::New();
        ASSERT_EQ(menu->Create(owner.GetSafeHwnd(), CPoint(1270, 710), WM_COMMAND), 1);
        menu->AddMenu(L"Show window", 41);
        menu->AddMenu(L"Exit", 42);
        menu->ShowWindow(SW_SHOW);
        const HWND hwnd = menu->GetSafeHwnd();
        const CRect placed = menu->GetWindowRect();
        EXPECT_EQ(placed.right, 1270);
        EXPECT_EQ(placed.bottom, 710);
        CPoint item = menu->GetItem(42)->GetRect().CenterPoint();
        ClientToScreen(hwnd, item);
        ASSERT_TRUE(PumpUntil([&] { return ScreenPixel(probe, item.x, item.y) != 0xFFFFFF; }))
            << "the menu was not drawn";
        ClickAt(probe, item.x, item.y);
        ASSERT_TRUE(PumpUntil([&] { return !owner.commands.empty() && !IsWindow(hwnd); }));
        EXPECT_EQ(owner.commands, std::vector<WPARAM>{42});

        // A second menu: a press on the screen outside it closes it and chooses nothing.
        menu = MenuWnd::New();
        ASSERT_EQ(menu->Create(owner.GetSafeHwnd(), CPoint(200, 200), WM_COMMAND), 1);
        menu->AddMenu(L"Show window", 41);
        menu->ShowWindow(SW_SHOW);
        const HWND second = menu->GetSafeHwnd();
        ASSERT_TRUE(PumpUntil([&] { return ScreenPixel(probe, 250, 215) != ScreenPixel(probe, 650, 450); }));
        ClickAt(probe, 1000, 650);
        ASSERT_TRUE(PumpUntil([&] { return !IsWindow(second); })) << "a press outside did not close the menu";
        EXPECT_EQ(owner.commands.size(), 1u);

        // The keyboard: the menu never has the focus, yet its grab gets the keys. Down, Down, Return
        // chooses the second item; Esc closes a menu without a choice.
        auto press = [&](KeySym sym) {
            const KeyCode code = XKeysymToKeycode(probe, sym);
            XTestFakeKeyEvent(probe, code, True, CurrentTime);
            XTestFakeKeyEvent(probe, code, False, CurrentTime);
            XFlush(probe);
        };
        for (int round = 0; round < 2; ++round) {
            menu = MenuWnd::New();
            ASSERT_EQ(menu->Create(owner.GetSafeHwnd(), CPoint(200, 200), WM_COMMAND), 1);
            menu->AddMenu(L"Show window", 41);
            menu->AddMenu(L"Exit", 42);
            menu->ShowWindow(SW_SHOW);
            const HWND keyed = menu->GetSafeHwnd();
            ASSERT_TRUE(
                PumpUntil([&] { return ScreenPixel(probe, 250, 215) != ScreenPixel(probe, 650, 450); }));
            if (round == 0) {
                press(XK_Down);
                press(XK_Down);
                press(XK_Return);
            } else {
                press(XK_Escape);
            }
            ASSERT_TRUE(PumpUntil([&] { return !IsWindow(keyed); })) << "round " << round;
        }
        EXPECT_EQ(owner.commands, (std::vector<WPARAM>{42, 42}));

        // Drop shadows: none without a compositor; with one (here a connection that owns the
        // compositor selection) a 32-bit click-through window follows the dialog.
        X11WindowSystem* x11 = static_cast<X11WindowSystem*>(WindowSystem::Current());
        ASSERT_FALSE(x11->HasCompositor());
        EXPECT_EQ(owner.CreateShadow(1), 0);
        const Window selectionOwner =
            XCreateSimpleWindow(probe, DefaultRootWindow(probe), 0, 0, 1, 1, 0, 0, 0);
        XSetSelectionOwner(probe, XInternAtom(probe, "_NET_WM_CM_S0", False), selectionOwner, CurrentTime);
        XSync(probe, False);
        ASSERT_TRUE(x11->HasCompositor());
        ASSERT_EQ(owner.CreateShadow(1), 1);
        ASSERT_EQ(owner.SetSize(8), 1);
        const HWND shadow = owner.GetShadow()->GetShadowHwnd();
        ASSERT_NE(shadow, 0u);
        XWindowAttributes attrs{};
        ASSERT_TRUE(XGetWindowAttributes(probe, x11->NativeWindow(shadow), &attrs));
        EXPECT_EQ(attrs.depth, 32);
        owner.MoveWindow(CRect(150, 120, 750, 520));
        ASSERT_TRUE(PumpUntil([&] {
            CRect r;
            GetWindowRect(shadow, r);
            return r == CRect(150 + 5 - 8, 120 + 5 - 8, 750 + 5 + 8, 520 + 5 + 8);
        }));
        XDestroyWindow(probe, selectionOwner);
        XCloseDisplay(probe);
    }
    WindowSystem::Install(nullptr);
}

} // namespace
} // namespace vellum::test
