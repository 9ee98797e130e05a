// The program's message box: its buttons per type, what each returns, where it opens, and that a box
// without buttons closes only through the window's own close.

#include "app/shell/CUIMessageBox.h"
#include "tests/support/TestSupport.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/controls/MButton.h"
#include "ui/controls/MText.h"
#include "ui/framework/MRender.h"
#include "ui/framework/Manager.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <thread>

namespace kw {
namespace {

using namespace vellum;

class MessageBoxes : public vellum::test::OffscreenUi {
protected:
    void SetUp() override {
        OffscreenUi::SetUp();
        main.Open(200, 150, 800, 600);
    }

    // Shows a box of `type`; `user` acts on it (from another thread, through posted input) once it
    // shows. A box still open after a while is closed with 99, so a box that ignores the user fails the
    // test instead of hanging it.
    int Show(int type, std::function<void(HWND, CUIMessageBox&)> user) {
        std::thread thread([&] {
            while (main.IsWindowEnabled()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            const HWND hwnd = FindWindowW(L"VellumClient", CUIMessageBox::kTitle);
            auto* box = dynamic_cast<CUIMessageBox*>(Manager::FindWnd(hwnd));
            if (box) {
                user(hwnd, *box);
            }
            for (int i = 0; i < 500 && IsWindow(hwnd); ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            if (IsWindow(hwnd)) {
                PostMessageW(hwnd, WM_CLOSE, 99, 0);
            }
        });
        const int result = ShowMessageBox(main.GetSafeHwnd(), L"Title", L"Delete the profile?", type);
        thread.join();
        return result;
    }

    static void PostClick(HWND hwnd, CPoint p) {
        const LPARAM at = MAKELPARAM(p.x, p.y);
        PostMessageW(hwnd, WM_MOUSEMOVE, 0, at);
        PostMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, at);
        PostMessageW(hwnd, WM_LBUTTONUP, 0, at);
    }

    vellum::test::RecordingDialog main;
};

TEST_F(MessageBoxes, EachButtonReturnsItsResult) {
    const struct {
        int type;
        CPoint click;
        int result;
    } cases[] = {
        {CUIMessageBox::kTypeConfirm, CPoint(190, 175), IDOK},
        {CUIMessageBox::kTypeConfirmCancel, CPoint(120, 175), IDOK},
        {CUIMessageBox::kTypeConfirmCancel, CPoint(260, 175), IDCANCEL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.click.x);
        EXPECT_EQ(Show(c.type, [&](HWND hwnd, CUIMessageBox&) { PostClick(hwnd, c.click); }), c.result);
        EXPECT_TRUE(main.IsWindowEnabled());
    }
}

TEST_F(MessageBoxes, ButtonsPerTypeAndPlacementOverTheOwner) {
    const struct {
        int type;
        bool confirm;
        bool cancel;
    } cases[] = {{0, true, false}, {4, true, true}, {1, false, false}, {7, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        bool confirm = false;
        bool cancel = false;
        std::wstring title;
        std::wstring message;
        CRect at;
        const int result = Show(c.type, [&](HWND hwnd, CUIMessageBox& box) {
            // The texts are the library's static texts, the buttons its push buttons.
            if (auto* text = dynamic_cast<MText*>(box.GetControl(CUIMessageBox::kTitleId))) {
                title = text->GetTitle();
            }
            if (auto* text = dynamic_cast<MText*>(box.GetControl(CUIMessageBox::kMessageId))) {
                message = text->GetTitle();
            }
            confirm = dynamic_cast<MButton*>(box.GetControl(CUIMessageBox::kConfirmId)) != nullptr;
            cancel = dynamic_cast<MButton*>(box.GetControl(CUIMessageBox::kCancelId)) != nullptr;
            GetWindowRect(hwnd, at);
            // A click where buttons would be does nothing without them; the window's own close ends it.
            PostClick(hwnd, CPoint(190, 175));
            PostMessageW(hwnd, WM_CLOSE, 0, 0);
        });
        EXPECT_EQ(title, L"Title");
        EXPECT_EQ(message, L"Delete the profile?");
        EXPECT_EQ(confirm, c.confirm);
        EXPECT_EQ(cancel, c.cancel);
        EXPECT_EQ(at, CRect(410, 350, 790, 550)); // centred on the main window
        if (!c.confirm) {
            EXPECT_EQ(result, 0);
        }
    }
}

TEST_F(MessageBoxes, AWideButtonKeepsTheCornersOfItsPicture) {
    // Four 40 x 24 slices, green with red 6 x 6 corners, on a button six times as wide.
    kw::test::TempDir folder;
    Manager::SetProgramFolder(folder.path());
    std::filesystem::create_directories(Manager::GetSkinFolder());
    {
        const CairoSurface strip = MakeImageSurface(CAIRO_FORMAT_ARGB32, 160, 24);
        const CairoContext context = MakeCairoContext(strip.get());
        for (int i = 0; i < 4; ++i) {
            MRender::DrawColor(context.get(), CRect(i * 40, 0, i * 40 + 40, 24), ARGB(0xFF00FF00));
            for (CPoint c : {CPoint(0, 0), CPoint(34, 0), CPoint(0, 18), CPoint(34, 18)}) {
                MRender::DrawColor(context.get(), CRect(i * 40 + c.x, c.y, i * 40 + c.x + 6, c.y + 6),
                                   ARGB(0xFFFF0000));
            }
        }
        ASSERT_EQ(cairo_surface_write_to_png(strip.get(), (Manager::GetSkinFolder() / "strip.png").c_str()),
                  CAIRO_STATUS_SUCCESS);
    }
    auto* button = main.CreateControl<MButton>(50, CRect(0, 0, 240, 30), L"");
    ASSERT_NE(button, nullptr);
    ASSERT_EQ(button->SetImage(L"strip.png", 4), 1);
    const CairoSurface surface = MakeImageSurface(CAIRO_FORMAT_ARGB32, 240, 30);
    {
        const CairoContext context = MakeCairoContext(surface.get());
        cairo_t* cr = context.get();
        button->DrawControl(cr, CRect(0, 0, 240, 30));
    }
    const auto pixel = [&](int x, int y) {
        cairo_surface_flush(surface.get());
        const auto* row =
            cairo_image_surface_get_data(surface.get()) + y * cairo_image_surface_get_stride(surface.get());
        return reinterpret_cast<const std::uint32_t*>(row)[x];
    };
    Manager::SetProgramFolder({});
    for (CPoint p : {CPoint(2, 2), CPoint(237, 2), CPoint(2, 27), CPoint(237, 27)}) {
        EXPECT_EQ(pixel(p.x, p.y), 0xFFFF0000u) << p.x << "," << p.y;
    }
    for (CPoint p : {CPoint(20, 2), CPoint(220, 27), CPoint(120, 15), CPoint(239, 15)}) {
        EXPECT_EQ(pixel(p.x, p.y), 0xFF00FF00u) << p.x << "," << p.y;
    }
}

TEST_F(MessageBoxes, WithoutAWindowTheBoxReportsFailure) {
    WindowSystem::Install(OffscreenWindowSystem::Unavailable());
    EXPECT_EQ(ShowMessageBox(0, L"t", L"m", 0), -1);
}

} // namespace
} // namespace kw
