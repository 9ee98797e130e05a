// The whole way of a re-assigned key, through the real program on a private X server: the user
// clicks key A on the drawn keyboard, picks "volume up" in the function picker, sees the key's tip;
// a press of A typed on the simulated keyboard then reaches the virtual device as the consumer
// usage of volume up.

#include "app/keys/page/PageLayout.h"
#include "tests/support/TestSupport.h"
#include "tests/support/XvfbServer.h"
#include "ui/controls/KeyFuncControl.h"

#include <gtest/gtest.h>
// After gtest: Xlib's macros (None, Bool) would clash with its names.
#include "tests/support/X11Probe.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <regex>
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

// The rectangle of the key with `code` on the layout's keyboard picture.
vellum::CRect LayoutKeyRect(const std::string& layout, int code) {
    std::ifstream in(layout);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::regex key(R"re(<key code="0x([0-9A-Fa-f]+)"[^>]*rect="(\d+)#(\d+)#(\d+)#(\d+)")re");
    for (std::sregex_iterator it(text.begin(), text.end(), key), end; it != end; ++it) {
        if (std::stoi((*it)[1].str(), nullptr, 16) == code) {
            const int left = std::stoi((*it)[2].str()), top = std::stoi((*it)[3].str());
            return vellum::CRect(left, top, left + std::stoi((*it)[4].str()),
                                 top + std::stoi((*it)[5].str()));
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

class KeysEndToEnd : public ::testing::Test {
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

TEST_F(KeysEndToEnd, PickingVolumeUpForKeyAMakesAPressOfAVolumeUp) {
    const vellum::CRect keyA =
        LayoutKeyRect(std::string(KW_SOURCE_DIR) + "/product/layouts/kw104.xml", kKeyA);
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

} // namespace
} // namespace kw
