// The wait dialog: it closes when its job finishes while it shows, and does not open at all when the job
// finished before it was shown; it sits centred over the main window, above the others, and its
// picture turns on the animation tick with the frame delays of "loading.gif".

#include "app/shell/WaitDlg.h"
#include "app/shell/WaitToken.h"
#include "tests/support/GifWriter.h"
#include "tests/support/TestSupport.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/controls/CGifPicture.h"
#include "ui/framework/Manager.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace kw {
namespace {

using namespace vellum;

TEST(WaitToken, RemembersACompletionThatComesBeforeTheDialogWaits) {
    WaitToken early;
    early.Complete();
    int closed = 0;
    EXPECT_FALSE(early.Attach([&] { ++closed; }));
    early.Complete();
    EXPECT_EQ(closed, 0);

    WaitToken late;
    EXPECT_TRUE(late.Attach([&] { ++closed; }));
    EXPECT_FALSE(late.IsDone());
    late.Complete();
    late.Complete();
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(late.IsDone());

    WaitToken gone;
    EXPECT_TRUE(gone.Attach([&] { ++closed; }));
    gone.Detach();
    gone.Complete();
    EXPECT_EQ(closed, 1);
}

// Closes a wait dialog that is still open after a while with IDCANCEL, so that a dialog nobody closes
// fails the test instead of hanging it.
class Watchdog {
public:
    explicit Watchdog(WaitDlg& dialog)
        : thread_([this, &dialog] {
              std::unique_lock guard(lock_);
              if (!wake_.wait_for(guard, std::chrono::seconds(5), [this] { return done_; })) {
                  if (const HWND hwnd = dialog.GetSafeHwnd()) {
                      PostMessageW(hwnd, WM_USER_CLOSE_WINDOW, IDCANCEL, 0);
                  }
              }
          }) {}
    ~Watchdog() {
        {
            std::lock_guard guard(lock_);
            done_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }

private:
    std::mutex lock_;
    std::condition_variable wake_;
    bool done_ = false;
    std::thread thread_;
};

class WaitDialog : public vellum::test::OffscreenUi {
protected:
    void SetUp() override {
        OffscreenUi::SetUp();
        Manager::SetProgramFolder(folder.path());
        std::filesystem::create_directories(Manager::GetSkinFolder());
        // Eight frames of 40 ms, a dot going round on a clear background.
        ASSERT_TRUE(test::WriteSpinnerGif(Manager::GetSkinFolder() / "loading.gif", 100, 8, 4));
        main.Open(200, 150, 800, 600);
    }
    void TearDown() override {
        OffscreenUi::TearDown();
        Manager::SetProgramFolder({});
    }

    // Shows the dialog as a page does while a worker runs the job: `whileShown` runs on the worker once
    // the dialog shows (its modal loop disables the main window), then the worker's DoOK follows.
    // Without a worker, the dialog is just shown. A dialog still open after a while is closed by the
    // watchdog with IDCANCEL.
    int ShowWithWorker(WaitDlg& dialog, std::function<void(HWND)> whileShown) {
        std::thread worker;
        if (whileShown) {
            worker = std::thread([&] {
                while (main.IsWindowEnabled()) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
                whileShown(dialog.GetSafeHwnd());
                dialog.DoOK();
            });
        }
        int result = 0;
        {
            Watchdog watchdog(dialog);
            result = ShowWaitDialog(dialog, main.GetSafeHwnd());
        }
        if (worker.joinable()) {
            worker.join();
        }
        return result;
    }

    test::TempDir folder;
    vellum::test::RecordingDialog main;
};

TEST_F(WaitDialog, AJobDoneBeforeTheDialogIsShownKeepsItFromOpening) {
    WaitDlg dialog;
    dialog.DoOK(); // the worker ran the job before the page got to show the dialog
    EXPECT_EQ(ShowWithWorker(dialog, nullptr), IDOK);
    EXPECT_EQ(dialog.GetSafeHwnd(), 0u);
    EXPECT_TRUE(main.IsWindowEnabled());
}

TEST_F(WaitDialog, AJobDoneWhileTheDialogShowsClosesIt) {
    WaitDlg dialog;
    CRect shownAt;
    DWORD exStyle = 0;
    bool shown = false;
    EXPECT_EQ(ShowWithWorker(dialog,
                             [&](HWND hwnd) {
                                 GetWindowRect(hwnd, shownAt);
                                 exStyle = GetWindowExStyle(hwnd);
                                 shown = IsWindowVisible(hwnd);
                             }),
              IDOK);
    EXPECT_EQ(dialog.GetSafeHwnd(), 0u);
    // Shown centred over the main window and above the other windows.
    EXPECT_TRUE(shown);
    EXPECT_EQ(shownAt, CRect(549, 399, 651, 501));
    EXPECT_TRUE(exStyle & WS_EX_TOPMOST);
    EXPECT_TRUE(main.IsWindowEnabled());
}

TEST_F(WaitDialog, ThePictureTurnsOnTheAnimationTickWithTheFrameDelays) {
    WaitDlg dialog;
    const HWND hwnd = dialog.Create(main.GetSafeHwnd(), WaitDlg::kTitle, WS_POPUP, WS_EX_TOOLWINDOW,
                                    CRect(0, 0, WaitDlg::kSide, WaitDlg::kSide));
    ASSERT_NE(hwnd, 0u);
    dialog.ShowWindow(SW_SHOW);
    CGifPicture* animation = dialog.GetAnimation();
    ASSERT_NE(animation, nullptr);
    EXPECT_EQ(animation->GetControlID(), WaitDlg::kAnimationId);
    EXPECT_EQ(animation->GetFrameCount(), 8);
    // The dot of frame 0 stands right of the centre, that of frame 1 below right (the control starts
    // at (1, 1)).
    const CPoint dot0(1 + 85, 1 + 50);
    const CPoint dot1(1 + 75, 1 + 75);
    Settle();
    EXPECT_EQ(screen->Pixel(hwnd, dot0.x, dot0.y), 0xFF10A8FDu);
    EXPECT_NE(screen->Pixel(hwnd, dot1.x, dot1.y), 0xFF10A8FDu);

    PaintManager& paint = dialog.GetPaintManager();
    const int frameBefore = animation->GetFrame();
    clock->Advance(39 - kFrameIntervalMs - 1); // Settle moved the clock on too
    paint.OnAnimationTick();
    EXPECT_EQ(animation->GetFrame(), frameBefore);
    clock->Advance(1);
    paint.OnAnimationTick();
    EXPECT_EQ(animation->GetFrame(), 1);
    Settle();
    EXPECT_EQ(screen->Pixel(hwnd, dot1.x, dot1.y), 0xFF10A8FDu);
    EXPECT_NE(screen->Pixel(hwnd, dot0.x, dot0.y), 0xFF10A8FDu);

    // Ticks every 10 ms: one frame per 40 ms, wrapping after the eighth.
    std::vector<int> frames;
    for (int tick = 0; tick < 32; ++tick) {
        clock->Advance(10);
        paint.OnAnimationTick();
        frames.push_back(animation->GetFrame());
    }
    const std::vector<int> expected = {1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5,
                                       5, 5, 6, 6, 6, 6, 7, 7, 7, 7, 0, 0, 0, 0, 1, 1};
    EXPECT_EQ(frames, expected);
}

TEST_F(WaitDialog, WithoutItsPictureTheDialogStillOpensAndCloses) {
    std::filesystem::remove(Manager::GetSkinFolder() / "loading.gif");
    WaitDlg dialog;
    EXPECT_EQ(ShowWithWorker(dialog, [](HWND) {}), IDOK);
}

} // namespace
} // namespace kw
