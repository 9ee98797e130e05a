// The tray icon in an X system tray, on a private X server with a tray manager written for the test:
// it docks (also into a manager that starts later), clicks on it reach the program, and with the
// manager gone no host shows it. The fallback picks the X tray only while no notifier host shows
// the icon.

// gtest before any X header: Xlib defines None.
#include <gtest/gtest.h>

#include "app/shell/tray/FallbackTray.h"
#include "app/shell/tray/XEmbedTray.h"
#include "tests/shell/FakeTrayManager.h"
#include "tests/shell/PrivateBus.h"
#include "tests/support/TestSupport.h"
#include "tests/support/XvfbServer.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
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
using test::FakeTrayManager;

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

        // The icon draws its picture, scaled to the window the tray gave it.
        bool drawn = false;
        for (int i = 0; i < 100 && !drawn; ++i) {
            std::this_thread::sleep_for(20ms);
            if (XImage* image = XGetImage(probe, tray.IconWindow(), 0, 0, 24, 24, AllPlanes, ZPixmap)) {
                drawn = (XGetPixel(image, 12, 12) & 0xFFFFFF) == 0x2080FF &&
                        (XGetPixel(image, 1, 1) & 0xFFFFFF) == 0x2080FF;
                XDestroyImage(image);
            }
        }
        EXPECT_TRUE(drawn);
        Click(FakeTrayManager::kLeft + 12, FakeTrayManager::kTop + 12, 1);
        EXPECT_TRUE(listener.WaitFor([&] { return listener.activations == 1; }));
        const int x = FakeTrayManager::kLeft + 10;
        const int y = FakeTrayManager::kTop + 15;
        Click(x, y, 3);
        EXPECT_TRUE(listener.WaitFor([&] { return listener.menus.size() == 1; }));
        EXPECT_EQ(listener.menus[0], std::make_pair(x, y));
        Click(x, y, 2); // the middle button does nothing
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
