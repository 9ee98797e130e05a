// The real program's close button on a private X server: the first close asks, ending ends the
// program with 0; with a tray host closing hides the window, the icon brings it back and the tray's
// exit ends the program; in an X system tray the program's own menu does; without a tray the
// window stays on the screen. An end request from another process ends the program.

// gtest before any X header: Xlib defines None.
#include <gtest/gtest.h>

#include "app/shell/ProductFiles.h"
#include "app/shell/tray/StatusNotifierTray.h"
#include "base/TextConvert.h"
#include "tests/shell/FakeTrayManager.h"
#include "tests/shell/PrivateBus.h"
#include "tests/support/TestSupport.h"
#include "tests/support/XvfbServer.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <array>
#include <chrono>
#include <optional>
#include <thread>

// Handed to posix_spawn so the program inherits the variables the fixture's ScopedEnv members set.
extern char** environ;

namespace kw {
namespace {

// The main window's size (KeyboardDlg::kWidth, kHeight).
constexpr int kWindowWidth = 1240;
// The main window is found by these sizes alone, both when waiting for it and when sending it
// messages.
constexpr int kWindowHeight = 820;

using namespace std::chrono_literals;
using test::ScopedEnv;

// Members are built in declaration order: the Xvfb server first, so `display` can point DISPLAY at
// it, then the temporary folder the XDG variables and the log use; the spawned program sees them
// all through `environ`. DBUS_SESSION_BUS_ADDRESS points at a path in that folder where the
// fixture starts nothing, so the program has no session bus unless a test sets another address.
class CloseOnX11 : public ::testing::Test {
protected:
    void SetUp() override {
        if (!xvfb.Running()) {
            GTEST_SKIP() << "Xvfb is not available";
        }
        std::filesystem::create_directories(dir / "run");
        // The run folder is limited to its owner, the mode the XDG base directory rules ask of
        // XDG_RUNTIME_DIR.
        std::filesystem::permissions(dir / "run", std::filesystem::perms::owner_all);
        // A connection of the test's own, used to look at the screen's windows and to fake pointer
        // input.
        probe = XOpenDisplay(xvfb.Display());
        ASSERT_NE(probe, nullptr);
    }
    void TearDown() override {
        // pid stays above 0 only while WaitForExit has not reaped the program, so one still
        // running at the end is killed and waited for.
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        if (probe) {
            XCloseDisplay(probe);
        }
    }

    void Start() {
        const std::string binary = KW_KEYWRIGHT_BINARY;
        const std::string log = (dir / "program.log").string();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The program's stdout goes to program.log, and the dup2 sends stderr to the same file,
        // which Log() reads for failure messages.
        posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        char* argv[] = {const_cast<char*>(binary.c_str()), const_cast<char*>("--simulate"), nullptr};
        ASSERT_EQ(posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv, environ), 0);
        posix_spawn_file_actions_destroy(&actions);
    }
    // The program's exit code, or -1 when it still runs after `wait`.
    int WaitForExit(std::chrono::milliseconds wait) {
        const auto until = std::chrono::steady_clock::now() + wait;
        while (std::chrono::steady_clock::now() < until) {
            int status = 0;
            // WNOHANG lets the loop poll every 20 ms; a program ended by a signal gives -2, so it
            // never passes for exit 0, and pid becomes -1 so TearDown leaves the reaped process
            // alone.
            if (waitpid(pid, &status, WNOHANG) == pid) {
                pid = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
            }
            std::this_thread::sleep_for(20ms);
        }
        return -1;
    }
    std::string Log() const { return test::ReadFile(dir / "program.log"); }

    // Sends a window message from outside the program, as another process does.
    void SendForeignMessage(unsigned long message, long wParam, long lParam) {
        // Looks at the root's direct children, which are the program's own top-level windows while
        // no window manager runs.
        Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(probe, DefaultRootWindow(probe), &root, &parent, &children, &count)) {
            return;
        }
        for (unsigned i = 0; i < count; ++i) {
            XWindowAttributes a{};
            if (XGetWindowAttributes(probe, children[i], &a) && a.map_state == IsViewable &&
                a.width == kWindowWidth && a.height == kWindowHeight) {
                XEvent e{};
                e.xclient.type = ClientMessage;
                e.xclient.window = children[i];
                e.xclient.message_type = XInternAtom(probe, "_VELLUM_MESSAGE", False);
                e.xclient.format = 32;
                e.xclient.data.l[0] = static_cast<long>(message);
                e.xclient.data.l[1] = wParam;
                e.xclient.data.l[2] = lParam;
                // With an empty event mask X delivers the event to the client that created the
                // window, that is the program.
                XSendEvent(probe, children[i], False, NoEventMask, &e);
            }
        }
        XFree(children);
        // Flushed so the message leaves at once rather than with the next request.
        XFlush(probe);
    }

    // The top-left corner of a shown top-level window of this size.
    std::optional<std::pair<int, int>> Shown(int width, int height) {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        std::optional<std::pair<int, int>> found;
        if (XQueryTree(probe, DefaultRootWindow(probe), &root, &parent, &children, &count)) {
            // Stops at the first viewable window of that size and returns its position on the
            // root.
            for (unsigned i = 0; i < count && !found; ++i) {
                XWindowAttributes a{};
                if (XGetWindowAttributes(probe, children[i], &a) && a.map_state == IsViewable &&
                    a.width == width && a.height == height) {
                    found = std::make_pair(a.x, a.y);
                }
            }
            XFree(children);
        }
        return found;
    }
    std::optional<std::pair<int, int>> WaitShown(int width, int height, bool shown = true) {
        // Polls up to 1000 times every 20 ms, about 20 seconds. With `shown` false it waits for
        // the window to go and returns nullopt once gone; if it is still there it returns its
        // position, so EXPECT_FALSE on the result fails.
        for (int i = 0; i < 1000; ++i) {
            const auto at = Shown(width, height);
            if (at.has_value() == shown) {
                return at;
            }
            std::this_thread::sleep_for(20ms);
        }
        return shown ? std::nullopt : Shown(width, height);
    }
    // The rectangle (x, y, width, height) of a shown top-level window of this name.
    std::optional<std::array<int, 4>> ShownNamed(const char* name) {
        // Up to 250 rounds of 20 ms, about five seconds; windows are matched on the name
        // XFetchName reads, and each name is freed.
        for (int i = 0; i < 250; ++i) {
            Window root = 0, parent = 0, *children = nullptr;
            unsigned count = 0;
            std::optional<std::array<int, 4>> found;
            if (XQueryTree(probe, DefaultRootWindow(probe), &root, &parent, &children, &count)) {
                for (unsigned c = 0; c < count && !found; ++c) {
                    XWindowAttributes a{};
                    char* title = nullptr;
                    if (XGetWindowAttributes(probe, children[c], &a) && a.map_state == IsViewable &&
                        XFetchName(probe, children[c], &title) && title) {
                        if (std::string(title) == name) {
                            found = std::array<int, 4>{a.x, a.y, a.width, a.height};
                        }
                        XFree(title);
                    }
                }
                XFree(children);
            }
            if (found) {
                return found;
            }
            std::this_thread::sleep_for(20ms);
        }
        return std::nullopt;
    }
    void Click(std::pair<int, int> origin, int x, int y, unsigned button = 1) {
        // The pointer moves first and settles for 100 ms, so the program sees it over the spot
        // before the press and release; the 200 ms after lets it handle the click.
        XTestFakeMotionEvent(probe, -1, origin.first + x, origin.second + y, CurrentTime);
        XFlush(probe);
        std::this_thread::sleep_for(100ms);
        XTestFakeButtonEvent(probe, button, True, CurrentTime);
        XTestFakeButtonEvent(probe, button, False, CurrentTime);
        XFlush(probe);
        std::this_thread::sleep_for(200ms);
    }
    // With the 1240 pixel wide window this clicks at x 1204, y 32 from its corner.
    void ClickClose(std::pair<int, int> window) { Click(window, kWindowWidth - 16 - 20, 32); }
    // The product's settings file.
    std::filesystem::path Settings() const {
        std::string problem;
        // The product's name gives the settings folder under XDG_CONFIG_HOME; `problem` is not
        // looked at.
        const std::wstring name = ReadProductName(std::filesystem::path(KW_SOURCE_DIR) / "product", problem);
        return dir / "config" / ToUtf8(name) / "settings.ini";
    }
    void Store(const char* exitMode) {
        test::WriteFile(Settings(), std::string("[settings]\nexit_mode=") + exitMode + "\n");
    }
    std::string Stored() const {
        const std::string text = test::ReadFile(Settings());
        const size_t at = text.find("exit_mode=");
        // Ten is the length of "exit_mode=", so the value runs from there to the line's end;
        // without an entry the result is "".
        return at == std::string::npos ? "" : text.substr(at + 10, text.find('\n', at) - at - 10);
    }

    // 1280 by 1024 leaves room for the 1240 by 820 window.
    test::XvfbServer xvfb{"1280x1024x24"};
    test::TempDir dir;
    ScopedEnv display{"DISPLAY", xvfb.Display() ? std::optional<std::string>(xvfb.Display()) : std::nullopt};
    ScopedEnv product{"KEYWRIGHT_PRODUCT_DIR", std::string(KW_SOURCE_DIR) + "/product"};
    ScopedEnv data{"XDG_DATA_HOME", (dir / "data").string()};
    ScopedEnv config{"XDG_CONFIG_HOME", (dir / "config").string()};
    ScopedEnv runtime{"XDG_RUNTIME_DIR", (dir / "run").string()};
    ScopedEnv lang{"LANG", std::string("en_US.UTF-8")};
    ScopedEnv noBus{"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (dir / "no-bus").string()};
    // What the sanitizers are told about the libraries below us; findings of our own still fail.
    ScopedEnv lsan{"LSAN_OPTIONS", "suppressions=" KW_TEST_DATA_DIR "/lsan.supp"};
    ScopedEnv tsan{"TSAN_OPTIONS", "halt_on_error=1 suppressions=" KW_TEST_DATA_DIR "/tsan.supp"};
    Display* probe = nullptr;
    pid_t pid = -1;
};

TEST_F(CloseOnX11, TheFirstCloseAsksAndEndingEndsTheProgram) {
    Start();
    const auto window = WaitShown(kWindowWidth, kWindowHeight);
    ASSERT_TRUE(window) << Log();
    ClickClose(*window);
    const auto question = WaitShown(360, 200);
    ASSERT_TRUE(question) << Log();
    // The same offsets as the end option and OK in the off-screen question test.
    Click(*question, 40, 110);  // end the program
    Click(*question, 290, 165); // OK
    EXPECT_EQ(WaitForExit(10s), 0) << Log();
    // The program ended with 0 and the end choice is stored.
    EXPECT_EQ(Stored(), "2");
}

TEST_F(CloseOnX11, WithoutATrayHostTheWindowIsNotHidden) {
    Store("1");
    Start();
    const auto window = WaitShown(kWindowWidth, kWindowHeight);
    ASSERT_TRUE(window) << Log();
    ClickClose(*window);
    // Minimised: with no window manager to iconify it, it stays as it was; above all not hidden.
    EXPECT_EQ(WaitForExit(1s), -1);
    EXPECT_TRUE(Shown(kWindowWidth, kWindowHeight));
    EXPECT_EQ(Stored(), "1");
}

TEST_F(CloseOnX11, WithATrayHostClosingHidesAndTheTrayBringsItBackOrEnds) {
    test::PrivateBus bus(dir.path() / "run");
    if (bus.Address().empty()) {
        GTEST_SKIP() << "dbus-daemon is not available";
    }
    // Set after `noBus`, so the program gets the private bus while this object lives.
    ScopedEnv session{"DBUS_SESSION_BUS_ADDRESS", bus.Address()};
    test::FakeWatcher watcher(bus.Address(), true);
    Store("1");
    Start();
    auto window = WaitShown(kWindowWidth, kWindowHeight);
    ASSERT_TRUE(window) << Log();
    // Waits up to about five seconds for the program's item to register with the watcher.
    for (int i = 0; i < 500 && watcher.Items().empty(); ++i) {
        std::this_thread::sleep_for(10ms);
    }
    ASSERT_EQ(watcher.Items().size(), 1u) << Log();
    const std::string item = watcher.Items()[0];
    std::this_thread::sleep_for(200ms); // the host property read back

    ClickClose(*window);
    EXPECT_FALSE(WaitShown(kWindowWidth, kWindowHeight, false)) << "hidden";

    sd_bus* client = test::Connect(bus.Address());
    ASSERT_NE(client, nullptr);
    // Activate on the item, as a tray host calls it on a click, brings the window back.
    ASSERT_GE(sd_bus_call_method(client, item.c_str(), StatusNotifierTray::kItemPath,
                                 "org.kde.StatusNotifierItem", "Activate", nullptr, nullptr, "ii", 0, 0),
              0);
    window = WaitShown(kWindowWidth, kWindowHeight);
    EXPECT_TRUE(window) << "shown again";

    // A "clicked" event on menu item 100 through the dbusmenu interface, after which the program
    // must end with 0.
    ASSERT_GE(sd_bus_call_method(client, item.c_str(), StatusNotifierTray::kMenuPath,
                                 "com.canonical.dbusmenu", "Event", nullptr, nullptr, "isvu", 100, "clicked",
                                 "i", 0, 0u),
              0);
    EXPECT_EQ(WaitForExit(10s), 0) << Log();
    sd_bus_flush_close_unref(client);
}

TEST_F(CloseOnX11, InTheXSystemTrayTheIconAndTheProgramsOwnMenu) {
    // The tray selection is taken before Start, so the program finds a manager when it starts.
    test::FakeTrayManager tray(xvfb.Display());
    ASSERT_TRUE(tray.Running());
    Store("1");
    Start();
    auto window = WaitShown(kWindowWidth, kWindowHeight);
    ASSERT_TRUE(window) << Log();
    ASSERT_NE(tray.TakeIconIn(), 0u) << Log();
    std::this_thread::sleep_for(300ms);

    ClickClose(*window);
    EXPECT_FALSE(WaitShown(kWindowWidth, kWindowHeight, false)) << "hidden";
    // The icon is docked at the tray window's corner, so 12,12 from there, 32,32 on the screen,
    // lands in it.
    Click({test::FakeTrayManager::kLeft, test::FakeTrayManager::kTop}, 12, 12); // the icon
    window = WaitShown(kWindowWidth, kWindowHeight);
    EXPECT_TRUE(window) << "shown again";

    // The right button: the program's menu at the pointer, its last entry ends the program.
    Click({test::FakeTrayManager::kLeft, test::FakeTrayManager::kTop}, 12, 12, 3);
    const auto menu = ShownNamed("Menu Window");
    ASSERT_TRUE(menu) << Log();
    // The menu opens near the pointer: its left edge within 40 pixels of x 32.
    EXPECT_NEAR((*menu)[0], test::FakeTrayManager::kLeft + 12, 40);
    // Clicks the menu's middle across and three quarters down.
    Click({(*menu)[0], (*menu)[1]}, (*menu)[2] / 2, (*menu)[3] * 3 / 4);
    EXPECT_EQ(WaitForExit(10s), 0) << Log();
}

TEST_F(CloseOnX11, AnEndRequestFromOutsideEndsTheProgram) {
    Start();
    ASSERT_TRUE(WaitShown(kWindowWidth, kWindowHeight)) << Log();
    // Only the end request's own code counts.
    SendForeignMessage(0x69B, 0, 611);
    SendForeignMessage(0x69A, 0, 610);
    EXPECT_EQ(WaitForExit(500ms), -1);
    SendForeignMessage(0x69B, 0, 610);
    EXPECT_EQ(WaitForExit(10s), 0) << Log();
    EXPECT_EQ(Stored(), ""); // nothing asked, nothing stored
}

} // namespace
} // namespace kw
