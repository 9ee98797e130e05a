// The pages of the real program on a private X server, driven with the pointer like a user would,
// checked where their work ends: the virtual device's reports and the keyboard's (simulated) reports
// that --trace prints.
//
// Keys: the user clicks key A on the drawn keyboard, picks "volume up" in the function picker, sees
// the key's tip; a press of A typed on the simulated keyboard then reaches the virtual device as the
// consumer usage of volume up.
// Lighting: the user picks modes and a colour and paints three keys in the per-key mode; the
// keyboard receives each.

#include "app/keys/page/PageLayout.h"
#include "tests/support/TestSupport.h"
#include "tests/support/XvfbServer.h"
#include "ui/controls/KeyFuncControl.h"

#include <gtest/gtest.h>
// After gtest: Xlib's macros (None, Bool) would clash with its names.
#include "tests/support/X11Probe.h"

#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <array>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace kw {
namespace {

using test::Click;
using test::MovePointer;
using test::ScopedEnv;
using test::Viewable;
using test::WindowsNamed;

constexpr int kKeyA = 4;
constexpr int kVolumeUp = 234;

bool Until(const std::function<bool()>& done, int seconds = 30) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

struct LayoutKey {
    int index = -1;     // key_index: its place in the keyboard's tables
    vellum::CRect rect; // on the keyboard picture
};

// The key with `code` in `layout`, a file of product/layouts.
LayoutKey FindLayoutKey(const std::string& layout, int code) {
    const std::string text = test::ReadFile(std::string(KW_SOURCE_DIR) + "/product/layouts/" + layout);
    const std::regex key(
        R"re(<key code="(?:0x)?([0-9A-Fa-f]+)"[^>]*key_index="(\d+)"[^>]*rect="(\d+)#(\d+)#(\d+)#(\d+)")re");
    for (std::sregex_iterator it(text.begin(), text.end(), key), end; it != end; ++it) {
        if (std::stoi((*it)[1].str(), nullptr, 16) == code) {
            const int left = std::stoi((*it)[3].str()), top = std::stoi((*it)[4].str());
            return {std::stoi((*it)[2].str()), vellum::CRect(left, top, left + std::stoi((*it)[5].str()),
                                                             top + std::stoi((*it)[6].str()))};
        }
    }
    return {};
}

// The rectangle of the picker's item of `value`, relative to the picker.
vellum::CRect PickerItemRect(int value) {
    vellum::KeyFuncControl picker(nullptr, 69, keypage::kPickerRect);
    picker.InitItemInfo();
    for (int i = 0; i < picker.GetItemCount(); ++i) {
        if (picker.GetItemValue(i) == value) {
            return picker.GetItemRect(i);
        }
    }
    return {};
}

// The output reports sent to the keyboard in `trace` (the program's --trace lines) from byte `from`
// on: their bytes as hex text, "00 88 00 03 …".
std::vector<std::string> KeyboardReports(const std::string& trace, size_t from = 0) {
    std::vector<std::string> reports;
    const std::regex line(R"re(trace: > output \S+ ([0-9a-f ]+))re");
    const std::string tail = trace.substr(std::min(from, trace.size()));
    for (std::sregex_iterator it(tail.begin(), tail.end(), line), end; it != end; ++it) {
        reports.push_back((*it)[1].str());
    }
    return reports;
}

bool HasReport(const std::vector<std::string>& reports, const std::string& prefix) {
    for (const std::string& report : reports) {
        if (report.rfind(prefix, 0) == 0) {
            return true;
        }
    }
    return false;
}

// The per-key colour block of the last complete download in `reports` (parts "00 8b len offset(2)
// data"), four bytes a key index; empty when there is none.
std::vector<int> LastKeyColourBlock(const std::vector<std::string>& reports) {
    std::vector<int> block;
    bool started = false;
    for (const std::string& report : reports) {
        std::istringstream bytes(report);
        std::vector<int> values;
        std::string hex;
        while (bytes >> hex) {
            values.push_back(std::stoi(hex, nullptr, 16));
        }
        if (values.size() < 5 || values[1] != 0x8B) {
            continue;
        }
        const size_t length = static_cast<size_t>(values[2]);
        const size_t offset = static_cast<size_t>(values[3] | values[4] << 8);
        if (offset == 0) {
            block.clear();
            started = true;
        }
        if (!started || values.size() < 5 + length) {
            continue;
        }
        if (block.size() < offset + length) {
            block.resize(offset + length);
        }
        std::copy(values.begin() + 5, values.begin() + 5 + static_cast<long>(length),
                  block.begin() + static_cast<long>(offset));
    }
    return block;
}

class PagesEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        if (!xvfb.Running()) {
            GTEST_SKIP() << "Xvfb is not available";
        }
        std::filesystem::create_directories(dir / "run");
        std::filesystem::permissions(dir / "run", std::filesystem::perms::owner_all);
        ASSERT_EQ(mkfifo((dir / "keys").c_str(), 0600), 0);
    }

    void TearDown() override {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            int status = 0;
            for (int i = 0; i < 200 && waitpid(pid_, &status, WNOHANG) == 0; ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
            if (waitpid(pid_, &status, WNOHANG) == 0) {
                kill(pid_, SIGKILL);
                waitpid(pid_, &status, 0);
            }
        }
    }

    void Start(const std::string& arguments) {
        const std::string command = std::string("exec ") + KW_KEYWRIGHT_BINARY + " " + arguments + " 2>" +
                                    (dir / "stderr.txt").string() + " >/dev/null";
        pid_ = fork();
        if (pid_ == 0) {
            execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
    }

    std::string Output() const { return test::ReadFile(dir / "stderr.txt"); }

    // The key functions the program stored, as keywright-cli lists them.
    std::string StoredKeys() {
        std::string output;
        test::RunCommand(std::string(KW_CLI_BINARY) + " --simulate --json keys list --layer 0", output);
        return output;
    }

    void Type(const std::string& line) {
        std::ofstream pipe(dir / "keys");
        pipe << line << "\n";
    }

    test::XvfbServer xvfb{"1280x1024x24"};
    test::TempDir dir;
    ScopedEnv display{"DISPLAY", xvfb.Display() ? std::optional<std::string>(xvfb.Display()) : std::nullopt};
    ScopedEnv product{"KEYWRIGHT_PRODUCT_DIR", std::string(KW_SOURCE_DIR) + "/product"};
    ScopedEnv data{"XDG_DATA_HOME", (dir / "data").string()};
    ScopedEnv config{"XDG_CONFIG_HOME", (dir / "config").string()};
    ScopedEnv runtime{"XDG_RUNTIME_DIR", (dir / "run").string()};
    ScopedEnv lang{"LANG", std::string("en_US.UTF-8")};
    ScopedEnv lsan{"LSAN_OPTIONS", "suppressions=" KW_TEST_DATA_DIR "/lsan.supp"};
    ScopedEnv tsan{"TSAN_OPTIONS", "halt_on_error=1 suppressions=" KW_TEST_DATA_DIR "/tsan.supp"};
    pid_t pid_ = -1;
};

TEST_F(PagesEndToEnd, PickingVolumeUpForKeyAMakesAPressOfAVolumeUp) {
    const vellum::CRect keyA = FindLayoutKey("kw104.xml", kKeyA).rect;
    ASSERT_FALSE(keyA.IsRectEmpty());
    const vellum::CRect item = PickerItemRect(kVolumeUp);
    ASSERT_FALSE(item.IsRectEmpty());
    // The keyboard picture lies where the layout puts it, in window coordinates.
    const int keyX = 125 + (keyA.left + keyA.right) / 2;
    const int keyY = 150 + (keyA.top + keyA.bottom) / 2;
    const int itemX = keypage::kPickerRect.left + (item.left + item.right) / 2;
    const int itemY = keypage::kPickerRect.top + (item.top + item.bottom) / 2;

    Start("--simulate --trace --tab keys --sim-keys " + (dir / "keys").string());
    Display* probe = XOpenDisplay(xvfb.Display());
    ASSERT_NE(probe, nullptr);
    Window window = 0;
    ASSERT_TRUE(Until([&] { return (window = test::MarkedWindow(probe)) != 0 && Viewable(probe, window); }))
        << Output();

    // The tip shows on the second move inside a key, once the key page shows the layout's keys.
    auto tipShown = [&] {
        for (Window tip : WindowsNamed(probe, "KeyboardTip Window")) {
            if (Viewable(probe, tip)) {
                return true;
            }
        }
        return false;
    };
    ASSERT_TRUE(Until([&] {
        MovePointer(probe, window, keyX, keyY);
        MovePointer(probe, window, keyX + 1, keyY);
        return tipShown();
    })) << Output();

    Click(probe, window, keyX, keyY);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    Click(probe, window, itemX, itemY);
    ASSERT_TRUE(Until([&] {
        return StoredKeys().find(R"("key_code":4,"type":2,"value":234,)") != std::string::npos;
    })) << StoredKeys();

    // Back over the key: its tip is there again.
    MovePointer(probe, window, keyX, keyY - 100);
    ASSERT_TRUE(Until([&] { return !tipShown(); }, 10));
    ASSERT_TRUE(Until([&] {
        MovePointer(probe, window, keyX, keyY);
        MovePointer(probe, window, keyX + 1, keyY);
        return tipShown();
    }));

    // A press of A on the keyboard: the virtual device reports volume up, and nothing once released.
    Type("tap 4");
    ASSERT_TRUE(Until([&] { return Output().find("virtual device report 3: e9 00") != std::string::npos; }))
        << Output();
    const std::string output = Output();
    EXPECT_NE(output.find("virtual device report 3: 00 00", output.find("virtual device report 3: e9 00")),
              std::string::npos);
    // A key without a function is left to the system.
    Type("tap 5");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(Output().find("virtual device report 1:", output.size()), std::string::npos);
    XCloseDisplay(probe);

    // The program ends cleanly when asked: every thread it started for the keys stops.
    std::string quit;
    EXPECT_EQ(test::RunCommand(std::string("timeout 60 ") + KW_KEYWRIGHT_BINARY + " --quit 2>&1", quit), 0)
        << quit;
    int status = 0;
    ASSERT_TRUE(Until([&] { return waitpid(pid_, &status, WNOHANG) == pid_; }));
    pid_ = -1;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << Output();
}

// The lighting tab of the KW-87 (a keyboard that takes per-key colours): modes picked in the list
// and a colour picked from the presets reach the keyboard, and three keys painted in the per-key mode
// are downloaded with the paint colour while the others stay as they were.
TEST_F(PagesEndToEnd, ModesAColourAndPaintedKeysReachTheKeyboard) {
    // The mode list: rows of 32 pixels from y = 496, x 120 to 296; the KW-87's modes in its order.
    const auto row = [](int index) { return std::pair<int, int>(200, 496 + 16 + 32 * index); };
    constexpr int kStaticRow = 0, kWaveRow = 2, kCustomRow = 5;
    // The free colour's presets: 30-pixel swatches every 35 pixels from x = 894 at y = 686; green third.
    const std::pair<int, int> green(894 + 2 * 35 + 15, 686 + 15);
    // Keys of the KW-87, whose picture lies at (218, 150).
    const int painted[] = {0x29 /* Esc */, 0x3A /* F1 */, 0x3B /* F2 */};
    const LayoutKey untouched = FindLayoutKey("kw87.xml", 0x14 /* Q */);
    ASSERT_GE(untouched.index, 0);

    Start("--simulate=101 --trace --tab lighting");
    Display* probe = XOpenDisplay(xvfb.Display());
    ASSERT_NE(probe, nullptr);
    Window window = 0;
    ASSERT_TRUE(Until([&] { return (window = test::MarkedWindow(probe)) != 0 && Viewable(probe, window); }))
        << Output();
    // Clicks at `at` until `done` holds: while the worker sends a mode the window shows the wait
    // dialog and takes no input, so a click can be lost; a lost click changes nothing.
    const auto clickUntil = [&](std::pair<int, int> at, const std::function<bool()>& done) {
        for (int attempt = 0; attempt < 20; ++attempt) {
            Click(probe, window, at.first, at.second);
            if (Until(done, 5)) {
                return true;
            }
        }
        return false;
    };

    // Wave (mode 3): the mode report goes out once the tab shows its list.
    size_t mark = 0;
    ASSERT_TRUE(clickUntil(row(kWaveRow), [&] {
        return HasReport(KeyboardReports(Output()), "00 88 00 03");
    })) << Output();
    // Static (mode 1), then green from the presets: the parameters carry the colour.
    mark = Output().size();
    ASSERT_TRUE(clickUntil(row(kStaticRow), [&] {
        return HasReport(KeyboardReports(Output(), mark), "00 88 00 01");
    })) << Output();
    mark = Output().size();
    ASSERT_TRUE(clickUntil(green, [&] {
        for (const std::string& report : KeyboardReports(Output(), mark)) {
            if (report.rfind("00 89", 0) == 0 && report.find("00 ff 00", 6) != std::string::npos) {
                return true;
            }
        }
        return false;
    })) << Output().substr(mark);

    // The per-key mode; then three keys painted one by one: each click stores and downloads.
    mark = Output().size();
    ASSERT_TRUE(clickUntil(row(kCustomRow), [&] {
        return HasReport(KeyboardReports(Output(), mark), "00 88 00 06");
    })) << Output().substr(mark);
    for (int code : painted) {
        const LayoutKey key = FindLayoutKey("kw87.xml", code);
        ASSERT_GE(key.index, 0);
        mark = Output().size();
        ASSERT_TRUE(clickUntil(
            {218 + (key.rect.left + key.rect.right) / 2, 150 + (key.rect.top + key.rect.bottom) / 2},
            [&] { return LastKeyColourBlock(KeyboardReports(Output(), mark)).size() >= 440; }))
            << Output().substr(mark);
    }
    const std::vector<int> block = LastKeyColourBlock(KeyboardReports(Output(), mark));
    for (int code : painted) {
        const size_t at = static_cast<size_t>(FindLayoutKey("kw87.xml", code).index) * 4;
        SCOPED_TRACE(code);
        ASSERT_LT(at + 3, block.size());
        // The paint colour the page starts with is red.
        EXPECT_EQ((std::vector<int>(block.begin() + static_cast<long>(at),
                                    block.begin() + static_cast<long>(at) + 4)),
                  (std::vector<int>{0xFF, 0x00, 0x00, 0xFF}));
    }
    const size_t q = static_cast<size_t>(untouched.index) * 4;
    ASSERT_LT(q + 3, block.size());
    EXPECT_EQ(
        (std::vector<int>(block.begin() + static_cast<long>(q), block.begin() + static_cast<long>(q) + 3)),
        (std::vector<int>{0, 0, 0}));
    XCloseDisplay(probe);

    std::string quit;
    EXPECT_EQ(test::RunCommand(std::string("timeout 60 ") + KW_KEYWRIGHT_BINARY + " --quit 2>&1", quit), 0)
        << quit;
    int status = 0;
    ASSERT_TRUE(Until([&] { return waitpid(pid_, &status, WNOHANG) == pid_; }));
    pid_ = -1;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << Output();
}

// The macros tab records from the X server: "ab" typed through XTest while recording reaches the
// recorder (the keyboard is grabbed, so no other program gets it) and is stored as four events
// with the pauses between them.
TEST_F(PagesEndToEnd, TypingAbWhileRecordingStoresFourEventsWithTheirDelays) {
    std::string output;
    ASSERT_EQ(test::RunCommand(std::string(KW_CLI_BINARY) + " --simulate macros add 2>&1", output), 0)
        << output;
    // The start and stop buttons share their place in the settings column.
    const int recordX = 984, recordY = 564;

    Start("--simulate --trace --tab macros");
    Display* probe = XOpenDisplay(xvfb.Display());
    ASSERT_NE(probe, nullptr);
    Window window = 0;
    ASSERT_TRUE(Until([&] { return (window = test::MarkedWindow(probe)) != 0 && Viewable(probe, window); }))
        << Output();
    // Recording has begun once the keyboard cannot be grabbed by anyone else.
    const auto keyboardTaken = [&] {
        const int grab =
            XGrabKeyboard(probe, DefaultRootWindow(probe), False, GrabModeAsync, GrabModeAsync, CurrentTime);
        if (grab == GrabSuccess) {
            XUngrabKeyboard(probe, CurrentTime);
        }
        XSync(probe, False);
        return grab == AlreadyGrabbed;
    };
    ASSERT_TRUE(Until([&] {
        Click(probe, window, recordX, recordY);
        return Until(keyboardTaken, 2);
    })) << Output();

    const KeyCode a = XKeysymToKeycode(probe, XK_a);
    const KeyCode b = XKeysymToKeycode(probe, XK_b);
    const struct {
        KeyCode key;
        bool press;
        int pauseMs; // after the event
    } typed[] = {{a, true, 120}, {a, false, 180}, {b, true, 90}, {b, false, 0}};
    for (const auto& event : typed) {
        XTestFakeKeyEvent(probe, event.key, event.press ? True : False, CurrentTime);
        XFlush(probe);
        std::this_thread::sleep_for(std::chrono::milliseconds(event.pauseMs));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    Click(probe, window, recordX, recordY);
    ASSERT_TRUE(Until([&] { return !keyboardTaken(); })) << Output();

    std::string events;
    ASSERT_TRUE(Until([&] {
        events.clear();
        test::RunCommand(std::string(KW_CLI_BINARY) + " --simulate --json macros events 1", events);
        return events.find("\"vk\":66") != std::string::npos;
    })) << events
        << Output();
    const std::regex event(R"re(\{"type":(\d+),"vk":(\d+),"delay":(\d+),)re");
    std::vector<std::array<int, 3>> stored;
    for (std::sregex_iterator it(events.begin(), events.end(), event), end; it != end; ++it) {
        stored.push_back({std::stoi((*it)[1].str()), std::stoi((*it)[2].str()), std::stoi((*it)[3].str())});
    }
    ASSERT_EQ(stored.size(), 4u) << events << Output();
    const int kinds[][2] = {{2, 'A'}, {3, 'A'}, {2, 'B'}, {3, 'B'}};
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(stored[i][0], kinds[i][0]);
        EXPECT_EQ(stored[i][1], kinds[i][1]);
        // The pause slept between the two events; a busy machine may deliver one of them late, so
        // the bounds are wide (the benchmark measures the precision). Distinct pauses tell measured
        // delays from none or a fixed one.
        if (typed[i].pauseMs > 0) {
            EXPECT_GE(stored[i][2], typed[i].pauseMs / 2);
            EXPECT_LE(stored[i][2], typed[i].pauseMs + 150);
        }
    }
    EXPECT_EQ(stored[3][2], 0);
    XCloseDisplay(probe);
}

} // namespace
} // namespace kw
