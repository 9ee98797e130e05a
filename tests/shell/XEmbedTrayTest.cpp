// The tray icon in an X system tray, on a private X server with a tray manager written for the test:
// it docks (also into a manager that starts later), clicks on it reach the program, and with the
// manager gone no host shows it. The fallback picks the X tray only while no notifier host shows
// the icon.

#include "app/shell/tray/XEmbedTray.h"
#include "app/shell/tray/FallbackTray.h"
#include "tests/shell/PrivateBus.h"
#include "tests/support/TestSupport.h"
#include "tests/support/XvfbServer.h"

#include <gtest/gtest.h>
// After gtest: Xlib defines None.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace kw {
namespace {

using namespace std::chrono_literals;

struct Recorder : TrayListener {
    void OnTrayActivate() override {
        Record([this] { ++activations; });
    }
    void OnTrayMenu(int x, int y) override {
        Record([&] { menus.emplace_back(x, y); });
    }
    void OnTrayShown(bool shown) override {
        Record([&] { reports.push_back(shown); });
    }
    void Record(const std::function<void()>& change) {
        {
            std::lock_guard guard(lock);
            change();
        }
        changed.notify_all();
    }
    bool WaitFor(const std::function<bool()>& done) {
        std::unique_lock guard(lock);
        return changed.wait_for(guard, 5s, done);
    }
    bool WaitForLast(bool shown) {
        return WaitFor([&] { return !reports.empty() && reports.back() == shown; });
    }

    std::mutex lock;
    std::condition_variable changed;
    int activations = 0;
    std::vector<std::pair<int, int>> menus;
    std::vector<bool> reports;
};

// A system tray manager: owns the tray selection with a window at (100, 100) and takes docking
// icons in, as a panel would.
class FakeTrayManager {
public:
    // `handsBack`: the icons return to the root when the manager ends (else they end with it).
    explicit FakeTrayManager(const char* display, bool handsBack = true)
        : dpy_(XOpenDisplay(display)), handsBack_(handsBack) {
        if (!dpy_) {
            return;
        }
        const Window root = DefaultRootWindow(dpy_);
        tray_ = XInternAtom(dpy_, "_NET_SYSTEM_TRAY_S0", False);
        opcode_ = XInternAtom(dpy_, "_NET_SYSTEM_TRAY_OPCODE", False);
        window_ = XCreateSimpleWindow(dpy_, root, 100, 100, 24, 24, 0, 0, 0x808080);
        XMapWindow(dpy_, window_);
        XSetSelectionOwner(dpy_, tray_, window_, CurrentTime);
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = root;
        e.xclient.message_type = XInternAtom(dpy_, "MANAGER", False);
        e.xclient.format = 32;
        e.xclient.data.l[0] = CurrentTime;
        e.xclient.data.l[1] = static_cast<long>(tray_);
        e.xclient.data.l[2] = static_cast<long>(window_);
        XSendEvent(dpy_, root, False, StructureNotifyMask, &e);
        XFlush(dpy_);
    }
    ~FakeTrayManager() {
        if (dpy_) {
            XCloseDisplay(dpy_); // the save set hands docked icons back to the root
        }
    }

    // Waits for a dock request and takes the icon in; the icon's window, or 0.
    unsigned long TakeIconIn() {
        for (int i = 0; i < 250; ++i) {
            while (XPending(dpy_) > 0) {
                XEvent e;
                XNextEvent(dpy_, &e);
                if (e.type == ClientMessage && e.xclient.message_type == opcode_ &&
                    e.xclient.data.l[1] == 0) {
                    const auto icon = static_cast<Window>(e.xclient.data.l[2]);
                    if (handsBack_) {
                        XAddToSaveSet(dpy_, icon);
                    }
                    XReparentWindow(dpy_, icon, window_, 0, 0);
                    XResizeWindow(dpy_, icon, 24, 24);
                    XMapWindow(dpy_, icon);
                    XFlush(dpy_);
                    return icon;
                }
            }
            std::this_thread::sleep_for(20ms);
        }
        return 0;
    }
    bool Running() const { return dpy_ != nullptr; }

private:
    Display* dpy_ = nullptr;
    bool handsBack_;
    Window window_ = 0;
    Atom tray_ = 0, opcode_ = 0;
};

class XEmbed : public ::testing::Test {
protected:
    void SetUp() override {
        if (!xvfb.Running()) {
            GTEST_SKIP() << "Xvfb is not available";
        }
        probe = XOpenDisplay(xvfb.Display());
        ASSERT_NE(probe, nullptr);
    }
    void TearDown() override {
        if (probe) {
            XCloseDisplay(probe);
        }
    }
    void Click(int x, int y, unsigned button) {
        XTestFakeMotionEvent(probe, -1, x, y, CurrentTime);
        XTestFakeButtonEvent(probe, button, True, CurrentTime);
        XTestFakeButtonEvent(probe, button, False, CurrentTime);
        XFlush(probe);
    }
    static std::vector<TrayPixmap> Pictures() {
        return {TrayPixmap{16, 16, std::vector<uint32_t>(256, 0xFF2080FFu)}};
    }

    test::XvfbServer xvfb;
    Display* probe = nullptr;
};

TEST_F(XEmbed, DocksIntoTheTrayAndClicksReachTheProgram) {
    Recorder listener;
    XEmbedTray tray(listener, xvfb.Display());
    tray.Show(Pictures(), L"Keywright 测试");
    // No tray manager yet.
    ASSERT_TRUE(listener.WaitForLast(false));
    EXPECT_FALSE(tray.HostShows());
    {
        FakeTrayManager manager(xvfb.Display());
        ASSERT_TRUE(manager.Running());
        EXPECT_EQ(manager.TakeIconIn(), tray.IconWindow());
        ASSERT_TRUE(listener.WaitForLast(true));
        EXPECT_TRUE(tray.HostShows());

        std::this_thread::sleep_for(100ms);
        Click(112, 112, 1);
        EXPECT_TRUE(listener.WaitFor([&] { return listener.activations == 1; }));
        Click(110, 115, 3);
        EXPECT_TRUE(listener.WaitFor([&] { return listener.menus.size() == 1; }));
        EXPECT_EQ(listener.menus[0], std::make_pair(110, 115));
        Click(110, 115, 2); // the middle button does nothing
    }
    // The manager went away.
    ASSERT_TRUE(listener.WaitForLast(false));
    EXPECT_FALSE(tray.HostShows());
    EXPECT_EQ(listener.activations, 1);

    // Another one comes; the icon docks again. Removing it takes the window away.
    FakeTrayManager again(xvfb.Display());
    EXPECT_EQ(again.TakeIconIn(), tray.IconWindow());
    ASSERT_TRUE(listener.WaitForLast(true));
    tray.Remove();
    EXPECT_FALSE(tray.HostShows());
    EXPECT_EQ(tray.IconWindow(), 0u);
}

TEST_F(XEmbed, AnIconLostWithItsTrayIsMadeAgainForTheNext) {
    Recorder listener;
    XEmbedTray tray(listener, xvfb.Display());
    tray.Show(Pictures(), L"Keywright");
    unsigned long first = 0;
    {
        FakeTrayManager careless(xvfb.Display(), false);
        first = careless.TakeIconIn();
        ASSERT_NE(first, 0u);
        ASSERT_TRUE(listener.WaitForLast(true));
    }
    ASSERT_TRUE(listener.WaitFor([&] { return !listener.reports.back() && tray.IconWindow() == 0; }));
    FakeTrayManager next(xvfb.Display());
    const unsigned long second = next.TakeIconIn();
    EXPECT_NE(second, 0u);
    EXPECT_NE(second, first);
    ASSERT_TRUE(listener.WaitForLast(true));
    // The program's own connection still works: the lost window caused no fatal error.
    XSync(probe, False);
}

TEST_F(XEmbed, WithoutAnXServerNoHostShowsIt) {
    Recorder listener;
    XEmbedTray tray(listener, ":987");
    tray.Show(Pictures(), L"x");
    ASSERT_TRUE(listener.WaitForLast(false));
    EXPECT_FALSE(tray.HostShows());
}

TEST_F(XEmbed, TheFallbackDocksOnlyWhileNoNotifierHostShowsTheIcon) {
    test::TempDir dir;
    test::PrivateBus bus(dir.path());
    if (bus.Address().empty()) {
        GTEST_SKIP() << "dbus-daemon is not available";
    }
    FakeTrayManager manager(xvfb.Display());
    Recorder listener;
    FallbackTray tray(listener, "keywright-test", bus.Address(), xvfb.Display());
    tray.Show(Pictures(), L"Keywright");
    // No watcher on the bus: the X tray.
    EXPECT_NE(manager.TakeIconIn(), 0u);
    ASSERT_TRUE(listener.WaitFor([&] { return tray.XEmbed().HostShows(); }));
    EXPECT_TRUE(tray.HostShows());
    EXPECT_FALSE(tray.Notifier().HostShows());
    {
        // A watcher comes: the notifier's item only.
        test::FakeWatcher watcher(bus.Address(), true);
        ASSERT_TRUE(
            listener.WaitFor([&] { return tray.Notifier().HostShows() && tray.XEmbed().IconWindow() == 0; }));
        EXPECT_TRUE(tray.HostShows());
    }
    // It goes: back to the X tray.
    EXPECT_NE(manager.TakeIconIn(), 0u);
    ASSERT_TRUE(listener.WaitFor([&] { return tray.XEmbed().HostShows(); }));
    tray.Remove();
    EXPECT_FALSE(tray.HostShows());
}

} // namespace
} // namespace kw
