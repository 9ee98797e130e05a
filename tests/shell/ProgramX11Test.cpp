// The real program on a private X server: it shows its window, follows the simulated keyboard's
// connection, writes the window to a PNG file when asked and ends with the right exit code.

#include "tests/support/TestSupport.h"
#include "tests/support/XvfbServer.h"

#include <cairo.h>
#include <gtest/gtest.h>
// After gtest: Xlib's macros (None, Bool) would clash with its names.
#include "tests/support/X11Probe.h"
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <array>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace kw {
namespace {

// The main window's size (KeyboardDlg::kWidth, kHeight).
constexpr int kWindowWidth = 1240;
constexpr int kWindowHeight = 820;

using test::ScopedEnv;
using test::Viewable;
using test::WindowTitle;

class Program : public ::testing::Test {
protected:
    void SetUp() override {
        if (!xvfb.Running()) {
            GTEST_SKIP() << "Xvfb is not available";
        }
        std::filesystem::create_directories(dir / "run");
        std::filesystem::permissions(dir / "run", std::filesystem::perms::owner_all);
    }

    // Runs the program with `arguments`; its exit code (-1 when it did not exit), output in `output`.
    int Run(const std::string& arguments, std::string& output) {
        const std::string command =
            "timeout 60 " + std::string(KW_KEYWRIGHT_BINARY) + " " + arguments + " 2>&1";
        return test::RunCommand(command, output);
    }

    // Starts the program in the background; its process id.
    pid_t Start(const std::string& arguments) {
        const std::string command = std::string(KW_KEYWRIGHT_BINARY) + " " + arguments + " >/dev/null 2>&1";
        const pid_t pid = fork();
        if (pid == 0) {
            execl("/bin/sh", "sh", "-c", ("exec " + command).c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        return pid;
    }

    // The exit code of a program started with Start, waiting up to `seconds`; -1 when it did not
    // end in time (it is then killed).
    static int Wait(pid_t pid, int seconds) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        int status = 0;
        while (waitpid(pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                kill(pid, SIGKILL);
                waitpid(pid, &status, 0);
                return -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    static bool Until(const std::function<bool()>& done, int seconds = 30) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }

    // A window message as another program on the display sends it.
    static void SendMessage(Display* display, Window window, long msg, long wParam, long lParam) {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = window;
        e.xclient.message_type = XInternAtom(display, "_VELLUM_MESSAGE", False);
        e.xclient.format = 32;
        e.xclient.data.l[0] = msg;
        e.xclient.data.l[1] = wParam;
        e.xclient.data.l[2] = lParam;
        XSendEvent(display, window, False, NoEventMask, &e);
        XFlush(display);
    }

    // The picture the program wrote; null when there is none.
    cairo_surface_t* Load(const std::filesystem::path& file) {
        cairo_surface_t* surface = cairo_image_surface_create_from_png(file.c_str());
        if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
            cairo_surface_destroy(surface);
            return nullptr;
        }
        return surface;
    }

    // Pixels in `rect` that differ from the navigation strip's flat colour: a tab's glyph and label.
    static int Marks(cairo_surface_t* surface, int left, int top, int right, int bottom) {
        const auto* data = cairo_image_surface_get_data(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        const auto strip =
            reinterpret_cast<const std::uint32_t*>(data + (top + 2) * stride)[left + 2] & 0xFFFFFF;
        int marks = 0;
        for (int y = top; y < bottom; ++y) {
            for (int x = left; x < right; ++x) {
                if ((reinterpret_cast<const std::uint32_t*>(data + y * stride)[x] & 0xFFFFFF) != strip) {
                    ++marks;
                }
            }
        }
        return marks;
    }

    test::XvfbServer xvfb{"1280x1024x24"}; // room for the whole main window
    test::TempDir dir;
    ScopedEnv display{"DISPLAY", xvfb.Display() ? std::optional<std::string>(xvfb.Display()) : std::nullopt};
    ScopedEnv product{"KEYWRIGHT_PRODUCT_DIR", std::string(KW_SOURCE_DIR) + "/product"};
    ScopedEnv data{"XDG_DATA_HOME", (dir / "data").string()};
    ScopedEnv config{"XDG_CONFIG_HOME", (dir / "config").string()};
    ScopedEnv runtime{"XDG_RUNTIME_DIR", (dir / "run").string()};
    ScopedEnv lang{"LANG", std::string("en_US.UTF-8")};
    // What the sanitizers are told about the libraries below us; findings of our own still fail.
    ScopedEnv lsan{"LSAN_OPTIONS", "suppressions=" KW_TEST_DATA_DIR "/lsan.supp"};
    ScopedEnv tsan{"TSAN_OPTIONS", "halt_on_error=1 suppressions=" KW_TEST_DATA_DIR "/tsan.supp"};
};

TEST_F(Program, TheSimulatedKeyboardOffersEveryTabAndNoKeyboardOnlyHome) {
    struct Case {
        const char* arguments;
        bool keyboard;
    };
    // The tab items are 80 pixels high from y = 80 in the strip left of x = 96.
    for (const Case c : {Case{"--simulate --tab lighting", true}, Case{"--no-host-route", false}}) {
        SCOPED_TRACE(c.arguments);
        const auto shot = dir / "window.png";
        std::filesystem::remove(shot);
        std::string output;
        ASSERT_EQ(Run(std::string(c.arguments) + " --screenshot " + shot.string(), output), 0) << output;
        cairo_surface_t* picture = Load(shot);
        ASSERT_NE(picture, nullptr) << output;
        EXPECT_EQ(cairo_image_surface_get_width(picture), kWindowWidth);
        EXPECT_EQ(cairo_image_surface_get_height(picture), kWindowHeight);
        EXPECT_GT(Marks(picture, 8, 80, 88, 160), 50) << "the home tab";
        for (int tab = 1; tab < 5; ++tab) {
            const int top = 80 + tab * 81;
            const int marks = Marks(picture, 8, top, 88, top + 80);
            EXPECT_EQ(marks > 50, c.keyboard) << "tab " << tab << ": " << marks;
        }
        cairo_surface_destroy(picture);
    }
}

TEST_F(Program, BadOptionsExitWithTwoAndSayWhy) {
    struct Case {
        const char* arguments;
        const char* message;
    };
    const Case cases[] = {
        {"--simulate=KW-60", "no model 'KW-60' with mode 0 in config.xml"},
        {"--simulate=201:7", "connection mode must be 0"},
        {"--tab nowhere", "unknown tab 'nowhere'"},
        {"--screenshot", "--screenshot needs a value"},
        {"--bogus", "unknown option '--bogus'"},
    };
    for (const Case& c : cases) {
        std::string output;
        EXPECT_EQ(Run(c.arguments, output), 2) << c.arguments;
        EXPECT_NE(output.find(c.message), std::string::npos) << output;
    }
}

// One copy per user: a second start brings the first window forward, also when it was hidden or
// minimised (a window manager unmaps a minimised window), and exits with 0; an end request with
// another code is ignored; --quit ends the running copy, which exits with 0.
TEST_F(Program, SecondStartBringsTheWindowForwardAndQuitEndsTheFirst) {
    Display* probe = XOpenDisplay(xvfb.Display());
    ASSERT_NE(probe, nullptr);
    const pid_t first = Start("--simulate --no-host-route");
    Window window = 0;
    ASSERT_TRUE(Until([&] { return (window = test::MarkedWindow(probe)) != 0 && Viewable(probe, window); }))
        << "the first window did not show";

    std::string output;
    EXPECT_EQ(Run("--quit", output), 0) << output;
    EXPECT_EQ(Wait(first, 30), 0);

    const pid_t again = Start("--simulate --no-host-route");
    ASSERT_TRUE(Until([&] { return (window = test::MarkedWindow(probe)) != 0 && Viewable(probe, window); }));
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        XUnmapWindow(probe, window);
        XFlush(probe);
        ASSERT_TRUE(Until([&] { return !Viewable(probe, window); }));
        output.clear();
        EXPECT_EQ(Run("", output), 0) << output;
        EXPECT_NE(output.find("already running; its window was brought forward"), std::string::npos)
            << output;
        EXPECT_TRUE(Until([&] { return Viewable(probe, window); })) << "the window stayed hidden";
    }

    // Only the agreed code ends the program; messages the window did not ask for are dropped.
    SendMessage(probe, window, 0x69B, 0, 611);
    SendMessage(probe, window, 0x0010, 0, 0); // a close
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(waitpid(again, nullptr, WNOHANG), 0) << "the program ended on a message it must ignore";

    output.clear();
    EXPECT_EQ(Run("--quit", output), 0) << output;
    EXPECT_EQ(Wait(again, 30), 0);
    output.clear();
    EXPECT_EQ(Run("--quit", output), 1) << "nothing runs any more";
    EXPECT_NE(output.find("not running"), std::string::npos) << output;
    XCloseDisplay(probe);
}

// The connected model becomes current, family A as well as family B: its name is in the window's
// title, and its layout's tabs are offered.
TEST_F(Program, TheConnectedModelBecomesCurrent) {
    struct Case {
        const char* model;
        const char* name;
    };
    Display* probe = XOpenDisplay(xvfb.Display());
    ASSERT_NE(probe, nullptr);
    for (const Case c : {Case{"101", "KW-87 RGB"}, Case{"201", "KW-104 Tri-Mode"}}) {
        SCOPED_TRACE(c.model);
        const pid_t program = Start(std::string("--no-host-route --simulate=") + c.model);
        Window window = 0;
        EXPECT_TRUE(Until([&] {
            window = test::MarkedWindow(probe);
            return window && WindowTitle(probe, window).find(c.name) != std::string::npos;
        })) << (window ? WindowTitle(probe, window) : std::string("no window"));
        std::string output;
        EXPECT_EQ(Run("--quit", output), 0) << output;
        EXPECT_EQ(Wait(program, 30), 0);

        const auto shot = dir / "model.png";
        std::filesystem::remove(shot);
        output.clear();
        ASSERT_EQ(Run(std::string("--no-host-route --simulate=") + c.model + " --screenshot " + shot.string(),
                      output),
                  0)
            << output;
        cairo_surface_t* picture = Load(shot);
        ASSERT_NE(picture, nullptr) << output;
        for (int tab = 1; tab < 5; ++tab) {
            const int top = 80 + tab * 81;
            EXPECT_GT(Marks(picture, 8, top, 88, top + 80), 50) << "tab " << tab;
        }
        cairo_surface_destroy(picture);
    }
    XCloseDisplay(probe);
}

} // namespace
} // namespace kw

namespace kw {
namespace {

// What the screen shows in `rect` of `window` (window coordinates), as one string of pixels.
std::string Pixels(Display* display, Window window, int x, int y, int width, int height) {
    int rootX = 0, rootY = 0;
    Window child = 0;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), x, y, &rootX, &rootY, &child);
    XImage* image =
        XGetImage(display, DefaultRootWindow(display), rootX, rootY, width, height, AllPlanes, ZPixmap);
    std::string pixels;
    if (image) {
        for (int row = 0; row < height; ++row) {
            for (int column = 0; column < width; ++column) {
                const unsigned long pixel = XGetPixel(image, column, row);
                pixels.append(reinterpret_cast<const char*>(&pixel), 3);
            }
        }
        XDestroyImage(image);
    }
    return pixels;
}

// Clicking each tab of the strip shows its page: the page title changes with every tab and home has
// none.
TEST_F(Program, ClickingEachTabShowsItsPageTitle) {
    Display* probe = XOpenDisplay(xvfb.Display());
    ASSERT_NE(probe, nullptr);
    const pid_t program = Start("--simulate --no-host-route");
    Window window = 0;
    ASSERT_TRUE(Until([&] { return (window = test::MarkedWindow(probe)) != 0 && Viewable(probe, window); }));
    // The page title band right of the strip, under the caption.
    auto title = [&] { return Pixels(probe, window, 110, 70, 400, 44); };
    // Connected: the keys page shows its title first.
    const std::string flat(400 * 44 * 3, '\0');
    std::string keys;
    ASSERT_TRUE(Until([&] {
        keys = title();
        return std::set<char>(keys.begin(), keys.end()).size() > 2;
    })) << "no page title after connecting";

    std::vector<std::string> seen{keys};
    // Macros, lighting, settings, then keys again and home.
    for (const int tab : {2, 3, 4, 1, 0}) {
        SCOPED_TRACE(tab);
        const std::string before = title();
        test::Click(probe, window, 48, 64 + 16 + tab * 81 + 40);
        std::string after;
        const bool changed = Until(
            [&] {
                after = title();
                return after != before;
            },
            10);
        if (tab == 1) {
            EXPECT_TRUE(changed);
            EXPECT_EQ(after, keys) << "the keys page's title again";
            continue;
        }
        ASSERT_TRUE(changed) << "the title stayed";
        if (tab == 0) {
            // Home has no title: the band is one colour.
            std::set<std::string> colours;
            for (size_t i = 0; i + 3 <= after.size(); i += 3) {
                colours.insert(after.substr(i, 3));
            }
            EXPECT_EQ(colours.size(), 1u);
        } else {
            for (const std::string& other : seen) {
                EXPECT_NE(after, other) << "two pages share a title";
            }
            seen.push_back(after);
        }
    }
    SendMessage(probe, window, 0x69B, 0, 610);
    EXPECT_EQ(Wait(program, 30), 0);
    XCloseDisplay(probe);
}

// The window as the screen shows it, written to `file` (PNG).
bool SaveWindow(Display* display, Window window, const std::filesystem::path& file) {
    const std::string pixels = Pixels(display, window, 0, 0, kWindowWidth, kWindowHeight);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWindowWidth, kWindowHeight);
    auto* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int row = 0; row < kWindowHeight; ++row) {
        for (int column = 0; column < kWindowWidth; ++column) {
            const size_t at = (static_cast<size_t>(row) * kWindowWidth + column) * 3;
            std::uint32_t pixel = 0;
            if (at + 3 <= pixels.size()) {
                std::memcpy(&pixel, pixels.data() + at, 3);
            }
            reinterpret_cast<std::uint32_t*>(data + row * stride)[column] = pixel;
        }
    }
    cairo_surface_mark_dirty(surface);
    const bool written = cairo_surface_write_to_png(surface, file.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return written;
}

// Choosing Chinese in the settings page's language list with the pointer: every page's texts are
// drawn again in Chinese, the tab strip's labels and each page's title and own labels alike. Only
// places that hold nothing but texts are compared (the keyboard's lights may move). With
// KW_TEST_SCREENSHOTS naming a folder, the settings page is written there before and after.
TEST_F(Program, ChoosingChineseOnTheSettingsPageRedrawsEveryPagesTexts) {
    Display* probe = XOpenDisplay(xvfb.Display());
    ASSERT_NE(probe, nullptr);
    const pid_t program = Start("--simulate --no-host-route");
    Window window = 0;
    ASSERT_TRUE(Until([&] { return (window = test::MarkedWindow(probe)) != 0 && Viewable(probe, window); }));
    auto title = [&] { return Pixels(probe, window, 110, 70, 400, 44); };
    ASSERT_TRUE(Until([&] {
        const std::string band = title();
        return std::set<char>(band.begin(), band.end()).size() > 2;
    })) << "no page title after connecting";

    struct Region {
        const char* name;
        int tab;
        int x, y, width, height;
    };
    const Region regions[] = {
        {"tab strip labels", 1, 0, 120, 96, 360},    {"keys: title", 1, 110, 70, 400, 44},
        {"keys: layer tabs", 1, 313, 495, 300, 35},  {"macros: title", 2, 110, 70, 400, 44},
        {"macros: settings", 2, 810, 150, 350, 430}, {"lighting: title", 3, 110, 70, 400, 44},
        {"lighting: modes", 3, 121, 496, 175, 220},  {"lighting: labels", 3, 313, 495, 900, 40},
        {"settings: title", 4, 110, 70, 400, 44},    {"settings: choices", 4, 119, 494, 1042, 200},
    };
    const char* keep = std::getenv("KW_TEST_SCREENSHOTS");
    // Every region of every tab once its drawing has settled (two looks in a row agree).
    auto look = [&](const char* shot) {
        std::vector<std::string> seen;
        for (int tab = 1; tab <= 4; ++tab) {
            const std::string before = title();
            test::Click(probe, window, 48, 64 + 16 + tab * 81 + 40);
            test::MovePointer(probe, window, 1200, 800); // no hover, no tip
            Until([&] { return title() != before; }, 5);
            for (const Region& region : regions) {
                if (region.tab != tab) {
                    continue;
                }
                std::string pixels;
                const bool settled = Until(
                    [&] {
                        const std::string first =
                            Pixels(probe, window, region.x, region.y, region.width, region.height);
                        std::this_thread::sleep_for(std::chrono::milliseconds(150));
                        pixels = Pixels(probe, window, region.x, region.y, region.width, region.height);
                        return first == pixels;
                    },
                    15);
                EXPECT_TRUE(settled) << region.name << " keeps changing";
                seen.push_back(pixels);
            }
            if (tab == 4 && keep) {
                EXPECT_TRUE(SaveWindow(probe, window, std::filesystem::path(keep) / shot));
            }
        }
        return seen;
    };
    const std::vector<std::string> english = look("settings-english.png");
    ASSERT_EQ(english.size(), std::size(regions));

    // The settings page is shown: open the language list and pick its first item, Chinese.
    constexpr int kListX = 298, kListBottom = 580;
    const std::string before = title();
    test::Click(probe, window, kListX, kListBottom - 19);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    test::Click(probe, window, kListX, kListBottom + 6 + 15);
    ASSERT_TRUE(Until([&] { return title() != before; }, 10)) << "the settings page's title stayed English";

    const std::vector<std::string> chinese = look("settings-chinese.png");
    ASSERT_EQ(chinese.size(), std::size(regions));
    for (size_t i = 0; i < std::size(regions); ++i) {
        EXPECT_NE(chinese[i], english[i]) << regions[i].name << " was not drawn again in Chinese";
    }
    // The choice is the user's setting from now on.
    std::string settings;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir / "config")) {
        if (entry.path().filename() == "settings.ini") {
            settings = test::ReadFile(entry.path());
        }
    }
    EXPECT_NE(settings.find("LCID=2052"), std::string::npos) << settings;

    SendMessage(probe, window, 0x69B, 0, 610);
    EXPECT_EQ(Wait(program, 30), 0);
    XCloseDisplay(probe);
}

// How many colours `pixels` (as Pixels gives them) hold.
size_t Colours(const std::string& pixels) {
    std::set<std::string> colours;
    for (size_t i = 0; i + 3 <= pixels.size(); i += 3) {
        colours.insert(pixels.substr(i, 3));
    }
    return colours.size();
}

// Restoring all settings from the settings page while the program runs on the simulated keyboard,
// its worker and pages busy: the confirmation is clicked, the macro made before is gone from the
// macro page and from the store, the keys and lighting pages still show their lists, and the
// program ends normally afterwards (a sanitizer's finding would end it otherwise).
TEST_F(Program, RestoringAllSettingsWhileRunningLeavesTheDefaultsShown) {
    std::string output;
    ASSERT_EQ(test::RunCommand(std::string(KW_CLI_BINARY) + " macros add 2>&1", output), 0) << output;
    Display* probe = XOpenDisplay(xvfb.Display());
    ASSERT_NE(probe, nullptr);
    const pid_t program = Start("--simulate --no-host-route");
    Window window = 0;
    ASSERT_TRUE(Until([&] { return (window = test::MarkedWindow(probe)) != 0 && Viewable(probe, window); }));
    auto title = [&] { return Pixels(probe, window, 110, 70, 400, 44); };
    ASSERT_TRUE(Until([&] { return Colours(title()) > 2; })) << "no page title after connecting";
    // A click that comes while the window still ends the confirmation's modal state is not taken:
    // the tab is clicked again until its title shows.
    auto showTab = [&](int tab) {
        const std::string before = title();
        for (int attempt = 0; attempt < 3; ++attempt) {
            test::Click(probe, window, 48, 64 + 16 + tab * 81 + 40);
            test::MovePointer(probe, window, 1200, 800);
            if (Until([&] { return title() != before; }, 5)) {
                break;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    };
    // The macro list, the profile list and the lighting modes.
    auto macroList = [&] { return Pixels(probe, window, 122, 192, 206, 300); };
    auto profileList = [&] { return Pixels(probe, window, 122, 538, 172, 100); };
    auto modeList = [&] { return Pixels(probe, window, 122, 498, 172, 220); };
    showTab(2);
    ASSERT_TRUE(Until([&] { return Colours(macroList()) > 2; }, 10)) << "the macro is not listed";

    showTab(4);
    test::Click(probe, window, 640, 616); // restore factory settings
    Window box = 0;
    ASSERT_TRUE(Until([&] {
        const auto boxes = test::WindowsNamed(probe, "MessageBox");
        return !boxes.empty() && Viewable(probe, box = boxes.front());
    })) << "no confirmation was asked";
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    test::Click(probe, box, 120, 175); // OK
    ASSERT_TRUE(Until([&] { return test::WindowsNamed(probe, "MessageBox").empty(); }, 10));

    showTab(2);
    EXPECT_TRUE(Until([&] { return Colours(macroList()) == 1; }, 10)) << "the old macro is still shown";
    showTab(1);
    EXPECT_TRUE(Until([&] { return Colours(profileList()) > 2; }, 10)) << "no profiles are shown";
    showTab(3);
    EXPECT_TRUE(Until([&] { return Colours(modeList()) > 2; }, 10)) << "no lighting modes are shown";

    SendMessage(probe, window, 0x69B, 0, 610);
    EXPECT_EQ(Wait(program, 30), 0);
    XCloseDisplay(probe);
    ASSERT_EQ(test::RunCommand(std::string(KW_CLI_BINARY) + " macros list 2>&1", output), 0) << output;
    EXPECT_EQ(output.find("Macro 1"), std::string::npos) << output;
}

} // namespace
} // namespace kw
