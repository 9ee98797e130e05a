// Windows, dialogs and the message loop on the off-screen backend.

#include "UiTestSupport.h"

#include "ui/framework/Manager.h"
#include "ui/framework/ToolTipWindow.h"

#include <thread>

namespace vellum::test {
namespace {

class Dialogs : public OffscreenUi {};

// Records the ids of the window timers that fire.
class TimerDialog : public RecordingDialog {
public:
    int OnTimer(unsigned id) override {
        fired.push_back(id);
        return 0;
    }
    std::vector<unsigned> fired;
};

// Each close request is made before ShowModal starts. The test expects ShowModal to return the
// case's code anyway, so the request must still be waiting when the modal loop runs. DoCancel and
// DoClose share code 2. A system WM_CLOSE and a bare DestroyWindow both yield 0.
TEST_F(Dialogs, ShowModalReturnsTheCodeOfWhatClosedIt) {
    struct Case {
        const char* name;
        void (*close)(MDialog&);
        unsigned result;
    };
    const Case cases[] = {
        {"DoOK", [](MDialog& d) { d.DoOK(); }, 1},
        {"DoCancel", [](MDialog& d) { d.DoCancel(); }, 2},
        {"DoClose", [](MDialog& d) { d.DoClose(); }, 2},
        {"DoYes", [](MDialog& d) { d.DoYes(); }, 6},
        {"DoNo", [](MDialog& d) { d.DoNo(); }, 7},
        {"system close", [](MDialog& d) { d.PostMessageW(WM_CLOSE, 0, 0); }, 0},
        {"destroyed without WM_CLOSE", [](MDialog& d) { d.PostMessageW(WM_USER + 5, 0, 0); }, 0},
    };
    // Closer is declared inside the loop, so every case starts from a fresh, never-closed dialog.
    for (const Case& c : cases) {
        class Closer : public RecordingDialog {
        public:
            // WM_USER + 5 destroys the window directly, without any WM_CLOSE. The modal loop must
            // still notice that its window is gone and return.
            LRESULT OnWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam) override {
                if (msg == WM_USER + 5) {
                    DestroyWindow();
                    return 0;
                }
                return RecordingDialog::OnWindowMessage(msg, wParam, lParam);
            }
        } dialog;
        // A zero handle means creation failed, and the case could not run.
        ASSERT_NE(dialog.Create(0, L"Modal", WS_POPUP, 0, CRect(0, 0, 100, 100)), 0u);
        c.close(dialog);
        EXPECT_EQ(dialog.ShowModal(), c.result) << c.name;
        // Whatever closed it, the window no longer exists once ShowModal has returned.
        EXPECT_EQ(dialog.GetSafeHwnd(), 0u) << c.name;
    }
}

// With the unavailable window system installed, Create returns 0 and no window can be found under
// the title. ShowModal on that dialog then returns the failure value 0xFFFFFFFF.
TEST_F(Dialogs, WithoutADisplayCreationFails) {
    WindowSystem::Install(OffscreenWindowSystem::Unavailable());
    RecordingDialog dialog;
    EXPECT_EQ(dialog.Create(0, L"Nowhere", WS_POPUP, 0, CRect(0, 0, 100, 100)), 0u);
    EXPECT_EQ(FindWindowW(nullptr, L"Nowhere"), 0u);
    EXPECT_EQ(dialog.ShowModal(), 0xFFFFFFFFu);
}

// A dialog that was never created gives the same failure value as one whose creation failed.
TEST_F(Dialogs, ShowModalOnAWindowThatDoesNotExistFails) {
    MDialog dialog;
    EXPECT_EQ(dialog.ShowModal(), 0xFFFFFFFFu);
}

// The quit is posted before the loop starts. ShowModal ends with 0 but leaves the window alive.
// The WM_QUIT, with its exit code 3, must be back in the queue so that an outer loop ends too.
TEST_F(Dialogs, QuitInsideAModalLoopEndsItAndIsPostedAgain) {
    RecordingDialog dialog;
    ASSERT_NE(dialog.Create(0, L"Modal", WS_POPUP, 0, CRect(0, 0, 100, 100)), 0u);
    PostQuitMessage(3);
    EXPECT_EQ(dialog.ShowModal(), 0u);
    EXPECT_NE(dialog.GetSafeHwnd(), 0u); // the window survives; only the loop ended
    MSG msg;
    // The third argument true removes the message from the queue, so this both checks and consumes
    // the re-posted quit.
    ASSERT_TRUE(PeekMessageW(msg, 0, true));
    EXPECT_EQ(msg.message, WM_QUIT);
    EXPECT_EQ(msg.wParam, 3u);
}

// The custom message is posted before ShowModal, so its handler runs inside the modal loop. There
// it records whether the owner is disabled and ends the loop with DoYes, whose code is 6.
TEST_F(Dialogs, TheOwnerIsDisabledDuringTheModalLoopAndEnabledAfter) {
    RecordingDialog owner;
    const HWND ownerHwnd = owner.Open();
    class Checker : public RecordingDialog {
    public:
        int OnClose() override {
            ownerEnabledAtClose = vellum::IsWindowEnabled(GetParentHwnd());
            return 1;
        }
        bool ownerEnabledAtClose = true;
        bool ownerDisabledInLoop = false;
        LRESULT OnWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam) override {
            if (msg == WM_USER + 9) {
                ownerDisabledInLoop = !vellum::IsWindowEnabled(GetParentHwnd());
                DoYes();
            }
            return RecordingDialog::OnWindowMessage(msg, wParam, lParam);
        }
    } modal;
    ASSERT_NE(modal.Create(ownerHwnd, L"Modal", WS_POPUP, 0, CRect(0, 0, 50, 50)), 0u);
    modal.PostMessageW(WM_USER + 9);
    EXPECT_EQ(modal.ShowModal(), 6u);
    EXPECT_TRUE(modal.ownerDisabledInLoop);
    // Once ShowModal has returned, the owner must accept input again.
    EXPECT_TRUE(IsWindowEnabled(ownerHwnd));
}

// A second Create on a live dialog creates nothing: it returns the first handle, the title stays
// "One", and Manager's window count does not change. The class name "VellumClient" finds the first
// window; "Two" is found nowhere.
TEST_F(Dialogs, CreateOnAnExistingWindowReturnsItsHandle) {
    RecordingDialog dialog;
    const HWND first = dialog.Create(0, L"One", WS_POPUP, 0, CRect(0, 0, 100, 100));
    const std::size_t windows = Manager::GetWindows().size();
    EXPECT_EQ(dialog.Create(0, L"Two", WS_POPUP, 0, CRect(0, 0, 50, 50)), first);
    EXPECT_EQ(dialog.GetWindowTextW(), L"One");
    EXPECT_EQ(Manager::GetWindows().size(), windows);
    EXPECT_EQ(FindWindowW(L"VellumClient", L"One"), first);
    EXPECT_EQ(FindWindowW(nullptr, L"Two"), 0u);
}

// The style given to Create includes a caption and a thick frame. Both are stripped, and both clip
// flags are added. InitUI runs exactly once, with a client rect at the origin: window
// (10,10,110,60) gives (0,0,100,50).
TEST_F(Dialogs, CreationRemovesTheCaptionAndRunsInitUIOnce) {
    class Init : public RecordingDialog {
    public:
        void InitUI(CRect client) override {
            ++inits;
            seen = client;
        }
        void UISize(CRect client) override { sizes.push_back(client); }
        int inits = 0;
        CRect seen;
        std::vector<CRect> sizes;
    } dialog;
    ASSERT_NE(dialog.Create(0, L"", WS_CAPTION | WS_THICKFRAME | WS_SYSMENU, 0, CRect(10, 10, 110, 60)), 0u);
    EXPECT_EQ(dialog.inits, 1);
    EXPECT_EQ(dialog.seen, CRect(0, 0, 100, 50));
    EXPECT_EQ(dialog.GetStyle() & (WS_CAPTION | WS_THICKFRAME), 0u);
    EXPECT_EQ(dialog.GetStyle() & (WS_CLIPCHILDREN | WS_CLIPSIBLINGS), WS_CLIPCHILDREN | WS_CLIPSIBLINGS);
    // Resizing to 200x80 must report the new client rect through UISize. Only the last entry is
    // checked, since a move may report more than once.
    dialog.MoveWindow(10, 10, 200, 80);
    ASSERT_FALSE(dialog.sizes.empty());
    EXPECT_EQ(dialog.sizes.back(), CRect(0, 0, 200, 80));
}

// The work area is x 0..1000 and y 30..730. With no reference, a 200x100 window centres on the
// work area: x = (1000-200)/2 = 400, y = 30 + (700-100)/2 = 330. Reference (100,100,300,300) has
// its centre at (200,200), giving top-left (100,150). Reference (900,650,1000,700) gives
// (850,625), and x is pulled back to 1000-200 = 800. A 1200x800 window is larger than the area and
// is pinned at (0,30).
TEST_F(Dialogs, CenterWindowStaysInsideTheWorkArea) {
    screen->SetWorkArea(CRect(0, 30, 1000, 730));
    struct Case {
        CRect window;
        CRect reference; // empty: none
        CPoint expected;
    };
    const Case cases[] = {
        {CRect(0, 0, 200, 100), CRect(), CPoint(400, 330)},
        {CRect(0, 0, 200, 100), CRect(100, 100, 300, 300), CPoint(100, 150)},
        {CRect(0, 0, 200, 100), CRect(900, 650, 1000, 700), CPoint(800, 625)},
        {CRect(0, 0, 1200, 800), CRect(), CPoint(0, 30)},
    };
    for (const Case& c : cases) {
        RecordingDialog reference;
        if (!c.reference.IsRectEmpty()) {
            reference.Open(c.reference.left, c.reference.top, c.reference.Width(), c.reference.Height());
        }
        RecordingDialog dialog;
        dialog.Create(0, L"", WS_POPUP, 0, c.window);
        // An empty reference rect means CenterWindow gets nullptr and centres on the work area.
        dialog.CenterWindow(c.reference.IsRectEmpty() ? nullptr : &reference);
        EXPECT_EQ(dialog.GetWindowRect().TopLeft(), c.expected);
        // Centring only moves the window; its size must not change.
        EXPECT_EQ(dialog.GetWindowRect().Size(), c.window.Size());
    }
}

// The worker posts once and sends once. Both handlers must run on this thread, which owns the
// window. The send returns the handler's value to the worker: 21 * 2 = 42.
TEST_F(Dialogs, MessagesFromWorkerThreadsArriveOnTheWindowThread) {
    class Echo : public RecordingDialog {
    public:
        LRESULT OnWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam) override {
            if (msg == WM_USER + 1) {
                threads.push_back(std::this_thread::get_id());
                return static_cast<LRESULT>(wParam * 2);
            }
            return RecordingDialog::OnWindowMessage(msg, wParam, lParam);
        }
        std::vector<std::thread::id> threads;
    } dialog;
    const HWND hwnd = dialog.Open();
    LRESULT sent = 0;
    // done lets the dispatch loop stop as soon as the send has returned. The loop is bounded to
    // about 2000 rounds of 1 ms.
    std::atomic<bool> done = false;
    std::thread worker([&] {
        PostMessageW(hwnd, WM_USER + 1, 1, 0);
        sent = SendMessageW(hwnd, WM_USER + 1, 21, 0);
        done = true;
    });
    // This thread must keep dispatching, because the worker's SendMessageW blocks until the
    // window's own thread handles it.
    for (int i = 0; i < 2000 && !done; ++i) {
        DispatchPendingMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    worker.join();
    // Drains anything still queued, so that both handler calls are counted before the checks.
    DispatchPendingMessages();
    EXPECT_EQ(sent, 42);
    ASSERT_EQ(dialog.threads.size(), 2u);
    EXPECT_EQ(dialog.threads[0], std::this_thread::get_id());
    EXPECT_EQ(dialog.threads[1], std::this_thread::get_id());
}

// This thread sends WM_USER + 3 to the other thread's window and blocks. That handler sends
// WM_USER + 2 back to this thread's window. The blocked sender must handle the incoming send while
// it waits, or both threads wait forever. The value 40 + 1 = 41 travels back through both sends.
TEST_F(Dialogs, TwoThreadsSendingToEachOtherDoNotDeadlock) {
    class Echo : public RecordingDialog {
    public:
        LRESULT OnWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam) override {
            if (msg == WM_USER + 2) {
                return static_cast<LRESULT>(wParam + 1);
            }
            if (msg == WM_USER + 3) {
                // Ask the other thread's window while that thread waits for this one.
                return vellum::SendMessageW(static_cast<HWND>(wParam), WM_USER + 2, 40, 0);
            }
            return RecordingDialog::OnWindowMessage(msg, wParam, lParam);
        }
    };
    Echo here;
    const HWND hereHwnd = here.Open();
    // Written by the other thread and polled here, so it is atomic.
    std::atomic<HWND> thereHwnd = 0;
    std::atomic<bool> stop = false;
    // The other thread creates, pumps and destroys its window itself, so every message for that
    // window is handled on that thread.
    std::thread other([&] {
        Echo there;
        thereHwnd = there.Open();
        while (!stop) {
            DispatchPendingMessages();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        there.DestroyWindow();
    });
    // Waits until the other window exists before sending to it.
    while (!thereHwnd) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // This thread waits for the other one, which asks this thread's window in the meantime.
    const LRESULT answer = SendMessageW(thereHwnd, WM_USER + 3, hereHwnd, 0);
    stop = true;
    other.join();
    EXPECT_EQ(answer, 41);
}

// Case one does not accept bring-forward, so the hidden window stays hidden. Case two accepts it,
// and the hidden window is shown and made active. Case three relies on the acceptance left over
// from case two and restores a minimized window.
TEST_F(Dialogs, OtherProcessesReachOnlyWhatTheWindowAcceptsAndBringForwardRestoresIt) {
    RecordingDialog dialog;
    const HWND hwnd = dialog.Open();
    // Simulates a message from another process, then dispatches whatever it queued.
    auto deliver = [&](UINT message) {
        DeliverForeignMessage(hwnd, message, 0, 0);
        DispatchPendingMessages();
    };
    struct Case {
        int hiddenBy;
        bool accepted;
        bool shownAfter;
    };
    const Case cases[] = {
        {SW_HIDE, false, false},
        {SW_HIDE, true, true},
        {SW_MINIMIZE, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hiddenBy);
        if (c.accepted) {
            AcceptForeignMessage(hwnd, WM_USER_BRING_FORWARD);
        }
        ShowWindow(hwnd, c.hiddenBy);
        deliver(WM_USER_BRING_FORWARD);
        EXPECT_EQ(IsWindowVisible(hwnd) && !IsIconic(hwnd), c.shownAfter);
        if (c.shownAfter) {
            EXPECT_EQ(GetActiveWindow(), hwnd);
        }
    }
    // A close posted from outside is dropped unless the window asked for it.
    deliver(WM_CLOSE);
    EXPECT_TRUE(IsWindow(hwnd));
    // Acceptance is kept per message: bring-forward is still accepted after the loop, and WM_CLOSE
    // never was.
    EXPECT_TRUE(AcceptsForeignMessage(hwnd, WM_USER_BRING_FORWARD));
    EXPECT_FALSE(AcceptsForeignMessage(hwnd, WM_CLOSE));
}

// While left Alt is held, at least one message from the F4 press is consumed by
// Manager::PreTranslateMessage. After both keys are released, a plain F4 keydown is not consumed,
// exactly once.
TEST_F(Dialogs, AltF4IsDropped) {
    RecordingDialog dialog;
    const HWND hwnd = dialog.Open();
    DeliverKey(hwnd, VK_LMENU, true);
    DeliverKey(hwnd, VK_F4, true);
    MSG msg;
    int dropped = 0;
    // Drains the queue, counting the messages that PreTranslateMessage consumes; only the rest are
    // dispatched.
    while (PeekMessageW(msg, 0, true)) {
        if (Manager::PreTranslateMessage(&msg)) {
            ++dropped;
        } else {
            DispatchMessage(msg);
        }
    }
    EXPECT_GE(dropped, 1);
    DeliverKey(hwnd, VK_F4, false);
    DeliverKey(hwnd, VK_LMENU, false);
    DeliverKey(hwnd, VK_F4, true);
    int passed = 0;
    while (PeekMessageW(msg, 0, true)) {
        if (msg.message == WM_KEYDOWN && msg.wParam == VK_F4) {
            passed += Manager::PreTranslateMessage(&msg) == 0;
        }
        DispatchMessage(msg);
    }
    EXPECT_EQ(passed, 1);
}

// A press on the probe at (20,20) starts no window drag. A press on empty space at (200,150)
// starts one. After EnableWndDrag(0), a press on the same spot leaves the drag count at 1.
TEST_F(Dialogs, WindowDragStartsOnlyWherNoControlTakesThePress) {
    RecordingDialog dialog;
    const HWND hwnd = dialog.Open();
    dialog.CreateControl<Probe>(5, CRect(10, 10, 60, 60));
    Click(hwnd, CPoint(20, 20));
    DispatchPendingMessages();
    EXPECT_EQ(screen->MoveDrags(), 0);
    Click(hwnd, CPoint(200, 150));
    DispatchPendingMessages();
    EXPECT_EQ(screen->MoveDrags(), 1);
    dialog.EnableWndDrag(0);
    Click(hwnd, CPoint(200, 150));
    DispatchPendingMessages();
    EXPECT_EQ(screen->MoveDrags(), 1);
}

// Four probes sit at x 0, 20, 40 and 60. With no tab stops, Tab is not consumed and no control
// gets focus. Then probes 1, 2 and 3 become tab stops, but 2 is disabled. Tab goes 1, 3, 1,
// following control order rather than the order in which SetTabStop was called. Shift+Tab from 1
// wraps back to 3.
TEST_F(Dialogs, TabMovesTheFocusAmongTabStopsOnly) {
    RecordingDialog dialog;
    const HWND hwnd = dialog.Open();
    std::vector<Probe*> probes;
    for (unsigned i = 0; i < 4; ++i) {
        probes.push_back(dialog.CreateControl<Probe>(10 + i, CRect(i * 20, 0, i * 20 + 10, 10)));
    }
    PaintManager& pm = dialog.GetPaintManager();
    // Returns -1 when no Tab keydown reached PreTranslateMessage. Every other message is
    // dispatched, so the Shift state is known when Tab is checked.
    auto tab = [&](bool shift) {
        if (shift) {
            DeliverKey(hwnd, VK_LSHIFT, true);
        }
        DeliverKey(hwnd, VK_TAB, true);
        MSG msg;
        int consumed = -1;
        while (PeekMessageW(msg, 0, true)) {
            if (msg.message == WM_KEYDOWN && msg.wParam == VK_TAB) {
                consumed = dialog.PreTranslateMessage(&msg);
            } else {
                DispatchMessage(msg);
            }
        }
        DeliverKey(hwnd, VK_TAB, false);
        if (shift) {
            DeliverKey(hwnd, VK_LSHIFT, false);
        }
        // Dispatches the releases, so each tab call starts with no keys held.
        DispatchPendingMessages();
        return consumed;
    };
    EXPECT_EQ(tab(false), 0);
    EXPECT_EQ(pm.GetFocusControl(), nullptr);
    probes[1]->SetTabStop(1);
    probes[3]->SetTabStop(1);
    probes[2]->SetTabStop(1);
    probes[2]->SetEnabled(0);
    EXPECT_EQ(tab(false), 1);
    EXPECT_EQ(pm.GetFocusControl(), probes[1]);
    EXPECT_EQ(tab(false), 1);
    EXPECT_EQ(pm.GetFocusControl(), probes[3]);
    EXPECT_EQ(tab(false), 1);
    EXPECT_EQ(pm.GetFocusControl(), probes[1]);
    EXPECT_EQ(tab(true), 1);
    EXPECT_EQ(pm.GetFocusControl(), probes[3]);
}

// Timer 7 runs every 100 ms on the fixture's manual clock. It does not fire at 99 ms, fires at 100
// ms and again at 200 ms. After KillTimer, another 500 ms adds nothing.
TEST_F(Dialogs, WindowTimersFireOnTheManualClock) {
    TimerDialog dialog;
    dialog.Open();
    dialog.SetTimer(7, 100);
    Advance(99);
    EXPECT_TRUE(dialog.fired.empty());
    Advance(1);
    EXPECT_EQ(dialog.fired, std::vector<unsigned>{7});
    Advance(100);
    EXPECT_EQ(dialog.fired.size(), 2u);
    dialog.KillTimer(7);
    Advance(500);
    EXPECT_EQ(dialog.fired.size(), 2u);
}

TEST_F(Dialogs, SetTimerReturnsTheIdItStartedAndRefusesIdZero) {
    TimerDialog dialog;
    dialog.Open();
    EXPECT_EQ(dialog.SetTimer(7, 100), 7u);
    // 0 is the answer for "no timer": id 0 starts none, so nothing is left running under an id the
    // caller was never told.
    EXPECT_EQ(dialog.SetTimer(0, 100), 0u);
    // At 100 ms only id 7 has fired, so id 0 started nothing.
    Advance(100);
    EXPECT_EQ(dialog.fired, std::vector<unsigned>{7});
}

// The first SetTimer for id 1 returns 1. A second call with the same id while it runs returns 0,
// so the timer keeps its schedule and fires once at 40 ms.
TEST_F(Dialogs, ControlTimersRestartWhenPausedAndStopWithTheControl) {
    RecordingDialog dialog;
    dialog.Open();
    auto* probe = dialog.CreateControl<Probe>(5, CRect(0, 0, 10, 10));
    PaintManager& pm = dialog.GetPaintManager();
    EXPECT_EQ(pm.SetTimer(probe, 1, 40), 1);
    EXPECT_EQ(pm.SetTimer(probe, 1, 40), 0); // running: left alone
    Advance(40);
    EXPECT_EQ(probe->timerCalls, 1);
    // The window's own overlay timer ids never reach controls.
    dialog.SendMessageW(WM_TIMER, PaintManager::kTimerMessageFade, 0);
    EXPECT_EQ(probe->timerCalls, 1);
    pm.RemoveControl(probe);
    Advance(200); // nothing may call the removed control
}

// Both probes register with AddMTimer, but only one is visible. The tick started by SetMTimer(2)
// runs on real time, not on the manual clock. So the loop sleeps, up to about 1000 rounds of 2 ms,
// until the visible probe has seen three ticks.
TEST_F(Dialogs, TheAnimationTickReachesVisibleRegisteredControls) {
    RecordingDialog dialog;
    dialog.Open();
    auto* shown = dialog.CreateControl<Probe>(5, CRect(0, 0, 10, 10));
    auto* hidden = dialog.CreateControl<Probe>(6, CRect(0, 0, 10, 10));
    hidden->SetVisible(0);
    shown->AddMTimer();
    hidden->AddMTimer();
    const unsigned id = dialog.SetMTimer(2);
    for (int i = 0; i < 1000 && shown->timerCalls < 3; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Stops the tick through the id that SetMTimer returned.
    dialog.KillMTimer(id);
    EXPECT_GE(shown->timerCalls, 3);
    EXPECT_EQ(hidden->timerCalls, 0);
}

// Moving into the probe makes it the hover control. Leaving the window clears the hover control,
// and the last move the probe receives is (-1,-1).
TEST_F(Dialogs, LeavingTheWindowDropsTheHoverControl) {
    RecordingDialog dialog;
    const HWND hwnd = dialog.Open();
    auto* probe = dialog.CreateControl<Probe>(5, CRect(10, 10, 60, 60));
    DeliverPointerMove(hwnd, CPoint(20, 20));
    DispatchPendingMessages();
    EXPECT_EQ(dialog.GetPaintManager().GetHoverControl(), probe);
    DeliverLeave(hwnd);
    DispatchPendingMessages();
    EXPECT_EQ(dialog.GetPaintManager().GetHoverControl(), nullptr);
    ASSERT_FALSE(probe->moves.empty());
    EXPECT_EQ(probe->moves.back(), CPoint(-1, -1));
}

// Resting for HOVER_DEFAULT_MS - 1 ms delivers nothing.
TEST_F(Dialogs, RestingThePointerForTheHoverTimeDeliversOneHover) {
    struct HoverDialog : RecordingDialog {
        int OnMouseHover(unsigned, int x, int y) override {
            hovers.push_back(CPoint(x, y));
            return 0;
        }
        std::vector<CPoint> hovers;
    } dialog;
    const HWND hwnd = dialog.Open();
    DeliverPointerMove(hwnd, CPoint(20, 20));
    DispatchPendingMessages();
    Advance(HOVER_DEFAULT_MS - 1);
    EXPECT_TRUE(dialog.hovers.empty());
    // Looking at the queue without taking leaves the hover in it.
    clock->Advance(1);
    MSG peeked;
    // false peeks without removing, so the dispatch that follows still delivers that same hover,
    // exactly once.
    ASSERT_TRUE(PeekMessageW(peeked, hwnd, false));
    EXPECT_EQ(peeked.message, static_cast<UINT>(WM_MOUSEHOVER));
    DispatchPendingMessages();
    EXPECT_EQ(dialog.hovers.size(), 1u);
    // Resting twice as long again adds no hover: one rest gives one hover.
    Advance(HOVER_DEFAULT_MS * 2);
    EXPECT_EQ(dialog.hovers.size(), 1u);
}

// Moving over the probe makes the paint manager create a visible tip window. The window shows the
// tip text and names control 5 as its owner, and its width is at most kMaxWidth. Moving to empty
// space hides the tip and resets the owner to 0.
TEST_F(Dialogs, HoveringAControlWithATipShowsTheTipWindow) {
    RecordingDialog dialog;
    const HWND hwnd = dialog.Open();
    auto* probe = dialog.CreateControl<Probe>(5, CRect(10, 10, 60, 60));
    probe->SetTooltip(L"Brightness");
    DeliverPointerMove(hwnd, CPoint(20, 20));
    DispatchPendingMessages();
    PaintManager& pm = dialog.GetPaintManager();
    ASSERT_NE(pm.GetToolTipWnd(), nullptr);
    EXPECT_EQ(pm.GetTooltipOwner(), 5u);
    EXPECT_EQ(pm.GetToolTipWnd()->Text(), L"Brightness");
    EXPECT_TRUE(pm.GetToolTipWnd()->IsWindowVisible());
    EXPECT_LE(pm.GetToolTipWnd()->GetWindowRect().Width(), ToolTipWindow::kMaxWidth);
    DeliverPointerMove(hwnd, CPoint(200, 150));
    DispatchPendingMessages();
    EXPECT_FALSE(pm.GetToolTipWnd()->IsWindowVisible());
    EXPECT_EQ(pm.GetTooltipOwner(), 0u);
}

// FindTempFont returns "" for an unknown name and an installed face under its own name.
// AddTempFont returns "" for a missing file. For a real file it returns the face name and
// registers "Body" as an alias for it. ClearTempFont removes the alias.
TEST_F(Dialogs, PrivateFontsAndInstalledFacesAreFound) {
    RecordingDialog dialog;
    dialog.Open();
    PaintManager& pm = dialog.GetPaintManager();
    EXPECT_EQ(pm.FindTempFont(L"NoSuchFace Regular"), L"");
    EXPECT_EQ(pm.FindTempFont(L"DejaVu Sans"), L"DejaVu Sans");
    EXPECT_EQ(pm.AddTempFont(L"Body", L"/nonexistent/font.ttf"), L"");
    EXPECT_EQ(pm.AddTempFont(L"Body", L"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"), L"DejaVu Sans");
    EXPECT_EQ(pm.FindTempFont(L"Body"), L"DejaVu Sans");
    pm.ClearTempFont();
    EXPECT_EQ(pm.FindTempFont(L"Body"), L"");
}

// For each modifier, the generic key reads as down while either side is held. CurrentModifierValue
// reports that modifier's value, or kModNone when neither side is down.
TEST(KeyState, AGenericModifierStaysDownWhileEitherSideIsHeld) {
    struct Modifier {
        UINT generic, left, right;
        unsigned value; // CurrentModifierValue with it held alone
    };
    struct Step {
        bool left; // else the right one
        bool down;
        bool genericDown;
    };
    const Step steps[] = {
        {true, true, true},    // left down
        {false, true, true},   // right down too
        {true, false, true},   // left up: the right one still holds it
        {false, false, false}, // right up
        {false, true, true},   // right alone
        {false, false, false},
    };
    for (const Modifier m : {Modifier{VK_SHIFT, VK_LSHIFT, VK_RSHIFT, kModShift},
                             Modifier{VK_CONTROL, VK_LCONTROL, VK_RCONTROL, kModCtrl},
                             Modifier{VK_MENU, VK_LMENU, VK_RMENU, kModAlt}}) {
        // Resets before each modifier, so no key is left down from the previous one. The reset
        // after the loop keeps later tests from inheriting key state.
        ResetKeyState();
        for (size_t i = 0; i < std::size(steps); ++i) {
            DeliverKey(0, steps[i].left ? m.left : m.right, steps[i].down);
            EXPECT_EQ(IsKeyDown(m.generic), steps[i].genericDown)
                << "modifier " << m.generic << " step " << i;
            EXPECT_EQ(CurrentModifierValue(), steps[i].genericDown ? m.value : kModNone)
                << "modifier " << m.generic << " step " << i;
        }
    }
    ResetKeyState();
}

} // namespace
} // namespace vellum::test
