// The program's dialogs on a real X server: a message box clicked through XTest, and the wait dialog
// turning its picture on the real animation tick until a worker closes it.

#include "app/shell/CUIMessageBox.h"
#include "app/shell/WaitDlg.h"
#include "tests/support/GifWriter.h"
#include "tests/support/TestSupport.h"
#include "tests/ui/UiTestSupport.h"
#include "tests/ui/X11TestSupport.h"
#include "ui/framework/Manager.h"

#include <X11/extensions/XTest.h>

#include <cmath>
#include <functional>
#include <set>

namespace kw {
namespace {

using namespace vellum;
using vellum::test::Near;
using vellum::test::ScreenPixel;

class ShellOnX11 : public vellum::test::RealXServer {
protected:
    void SetUp() override {
        RealXServer::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        Manager::SetProgramFolder(folder.path());
        std::filesystem::create_directories(Manager::GetSkinFolder());
        probe = XOpenDisplay(server->Display());
        ASSERT_NE(probe, nullptr);
        main.Open(100, 80, 700, 500);
    }
    void TearDown() override {
        if (probe) {
            XCloseDisplay(probe);
        }
        Manager::SetProgramFolder({});
        RealXServer::TearDown();
    }

    // Runs `modal` on this thread while `user` acts from another one once the main window is disabled
    // (a modal dialog shows); a dialog still open after a while is closed with 99.
    int WhileModal(const std::function<int()>& modal, const std::function<void(HWND)>& user,
                   const wchar_t* title) {
        std::thread thread([&] {
            while (main.IsWindowEnabled()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            const HWND hwnd = FindWindowW(L"VellumClient", title);
            user(hwnd);
            for (int i = 0; i < 500 && IsWindow(hwnd); ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            if (IsWindow(hwnd)) {
                PostMessageW(hwnd, WM_CLOSE, 99, 0);
            }
        });
        const int result = modal();
        thread.join();
        return result;
    }

    // Polls the screen from the calling thread until `done` or about three seconds passed.
    static bool WaitFor(const std::function<bool()>& done) {
        for (int i = 0; i < 600; ++i) {
            if (done()) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }

    kw::test::TempDir folder;
    vellum::test::RecordingDialog main;
    Display* probe = nullptr;
};

TEST_F(ShellOnX11, AMessageBoxClickedOnTheScreenReturnsItsButton) {
    CRect box;
    bool drawn = false;
    const int result = WhileModal(
        [&] { return ShowMessageBox(main.GetSafeHwnd(), L"Title", L"Delete the profile?", 4); },
        [&](HWND hwnd) {
            GetWindowRect(hwnd, box);
            // The box's border shows once it is on the screen.
            drawn = WaitFor([&] { return Near(ScreenPixel(probe, box.left, box.top + 100), 0x10A8FD); });
            const CPoint cancel(box.left + 260, box.top + 175);
            XTestFakeMotionEvent(probe, -1, cancel.x, cancel.y, CurrentTime);
            XTestFakeButtonEvent(probe, 1, True, CurrentTime);
            XTestFakeButtonEvent(probe, 1, False, CurrentTime);
            XFlush(probe);
        },
        CUIMessageBox::kTitle);
    EXPECT_TRUE(drawn);
    EXPECT_EQ(box, CRect(260, 230, 640, 430));
    EXPECT_EQ(result, IDCANCEL);
}

TEST_F(ShellOnX11, TheWaitDialogTurnsOnTheRealTickUntilTheWorkerClosesIt) {
    ASSERT_TRUE(kw::test::WriteSpinnerGif(Manager::GetSkinFolder() / "loading.gif", 100, 8, 4));
    WaitDlg dialog;
    std::set<int> framesSeen;
    const int result =
        WhileModal([&] { return ShowWaitDialog(dialog, main.GetSafeHwnd()); },
                   [&](HWND hwnd) {
                       CRect r;
                       GetWindowRect(hwnd, r);
                       // Which frame's dot the screen shows, sampled for a while.
                       WaitFor([&] {
                           for (int k = 0; k < 8; ++k) {
                               const double a = 2 * M_PI * k / 8;
                               const int x = r.left + 1 + static_cast<int>(50 + 35 * std::cos(a));
                               const int y = r.top + 1 + static_cast<int>(50 + 35 * std::sin(a));
                               if (Near(ScreenPixel(probe, x, y), 0x10A8FD)) {
                                   framesSeen.insert(k);
                               }
                           }
                           return framesSeen.size() >= 4;
                       });
                       dialog.DoOK();
                   },
                   WaitDlg::kTitle);
    EXPECT_EQ(result, IDOK);
    EXPECT_GE(framesSeen.size(), 4u);
}

} // namespace
} // namespace kw
