// The close question off-screen: its texts per language, the stored choice checked, OK storing the
// checked option, and any other way out storing nothing.

#include "app/shell/CloseWindowTipDlg.h"
#include "app/shell/Language.h"
#include "app/shell/UserSetting.h"
#include "tests/support/TestSupport.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/controls/CRadioButton.h"
#include "ui/controls/MButton.h"
#include "ui/controls/MText.h"
#include "ui/framework/Manager.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <thread>

namespace kw {
namespace {

using namespace vellum;

// Each test opens `main` as the owner at a fixed place in English; TearDown sets English back so a
// case that switched language does not carry it into the next test.
class CloseQuestion : public vellum::test::OffscreenUi {
protected:
    void SetUp() override {
        OffscreenUi::SetUp();
        SetLanguageId(kLanguageEnglish);
        main.Open(200, 150, 800, 600);
    }
    void TearDown() override {
        SetLanguageId(kLanguageEnglish);
        OffscreenUi::TearDown();
    }

    // Shows the question; `user` acts on it from another thread once it shows. A question still open
    // after a while is closed with 99, so one that ignores the user fails instead of hanging.
    int Ask(std::function<void(HWND, CloseWindowTipDlg&)> user) {
        // The question is modal and disables its owner while it shows, so the thread waits for
        // that before looking for the dialog by window class and title.
        std::thread thread([&] {
            while (main.IsWindowEnabled()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            const HWND hwnd = FindWindowW(L"VellumClient", CloseWindowTipDlg::kTitle);
            if (auto* dialog = dynamic_cast<CloseWindowTipDlg*>(Manager::FindWnd(hwnd))) {
                user(hwnd, *dialog);
            }
            // Up to 500 waits of 10 ms, about five seconds, for the question to close on its own.
            for (int i = 0; i < 500 && IsWindow(hwnd); ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            if (IsWindow(hwnd)) {
                PostMessageW(hwnd, WM_CLOSE, 99, 0);
            }
        });
        // Runs on the test thread, which carries the question's message loop; the messages posted
        // from the other thread are handled there in order.
        const int result = AskCloseBehaviour(main.GetSafeHwnd());
        thread.join();
        return result;
    }

    static void PostClick(HWND hwnd, CPoint p) {
        const LPARAM at = MAKELPARAM(p.x, p.y);
        // The move comes first so the control under the point is hovered before the press and
        // release; posting keeps all three in one queue, in order.
        PostMessageW(hwnd, WM_MOUSEMOVE, 0, at);
        PostMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, at);
        PostMessageW(hwnd, WM_LBUTTONUP, 0, at);
    }
    static int Checked(CloseWindowTipDlg& dialog, unsigned id) {
        auto* option = dynamic_cast<CRadioButton*>(dialog.GetControl(id));
        // Gives -1 when the control is missing or not a radio button, so a missing option fails
        // the comparison instead of crashing.
        return option ? option->GetCheck() : -1;
    }
    void Store(const std::optional<std::wstring>& value) {
        std::filesystem::remove_all(dir.path() / "config");
        if (value) {
            // The read creates the settings, which writing needs; with nullopt the config folder
            // is only removed and no settings exist.
            ASSERT_EQ(ReadUserSetting(kExitModeSetting), 0); // creates the settings
            ASSERT_TRUE(WriteUserSetting(kExitModeSetting, *value));
        }
    }

    // Points inside the question, relative to its window; the same offsets are clicked on the real
    // window in CloseX11Test.
    static constexpr CPoint kHideOption{40, 75};
    static constexpr CPoint kEndOption{40, 110};
    static constexpr CPoint kOk{290, 165};

    kw::test::TempDir dir;
    kw::test::ScopedEnv product{"KEYWRIGHT_PRODUCT_DIR", std::string(KW_SOURCE_DIR) + "/product"};
    kw::test::ScopedEnv config{"XDG_CONFIG_HOME", (dir.path() / "config").string()};
    vellum::test::RecordingDialog main;
};

TEST_F(CloseQuestion, TextsPlaceAndTheStoredChoice) {
    const struct {
        std::optional<std::wstring> stored;
        int language;
        int hideChecked;
    } cases[] = {{std::nullopt, kLanguageEnglish, 1},
                 {L"1", kLanguageChinese, 1},
                 {L"2", kLanguageEnglish, 0},
                 {L"0", kLanguageChinese, 1}};
    // Only a stored 2 leaves the end option checked; no settings, 0 and 1 all check the hide
    // option.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        Store(c.stored);
        SetLanguageId(c.language);
        std::wstring question, hide, end, ok;
        int hideChecked = -1, endChecked = -1;
        CRect at;
        const int result = Ask([&](HWND hwnd, CloseWindowTipDlg& dialog) {
            if (auto* text = dynamic_cast<MText*>(dialog.GetControl(CloseWindowTipDlg::kQuestionId))) {
                question = text->GetTitle();
            }
            if (auto* option =
                    dynamic_cast<CRadioButton*>(dialog.GetControl(CloseWindowTipDlg::kHideOptionId))) {
                hide = option->GetTitle();
            }
            if (auto* option =
                    dynamic_cast<CRadioButton*>(dialog.GetControl(CloseWindowTipDlg::kEndOptionId))) {
                end = option->GetTitle();
            }
            if (auto* button = dynamic_cast<MButton*>(dialog.GetControl(CloseWindowTipDlg::kOkId))) {
                ok = button->GetTitle();
            }
            hideChecked = Checked(dialog, CloseWindowTipDlg::kHideOptionId);
            endChecked = Checked(dialog, CloseWindowTipDlg::kEndOptionId);
            GetWindowRect(hwnd, at);
            // Leaving through WM_CLOSE is not OK, so the result is not IDOK and nothing is stored.
            PostMessageW(hwnd, WM_CLOSE, 0, 0);
        });
        EXPECT_NE(result, IDOK);
        EXPECT_EQ(question, LoadText(170));
        EXPECT_EQ(hide, LoadText(171));
        EXPECT_EQ(end, LoadText(172));
        EXPECT_EQ(ok, LoadText(22));
        EXPECT_FALSE(hide.empty());
        EXPECT_EQ(hideChecked, c.hideChecked);
        // Exactly one of the two options is checked.
        EXPECT_EQ(endChecked, 1 - c.hideChecked);
        // In the screen's middle, not the owner's.
        EXPECT_EQ(at, CRect(780, 420, 1140, 620));
    }
}

TEST_F(CloseQuestion, OkStoresTheCheckedOption) {
    const struct {
        std::optional<std::wstring> stored;
        std::vector<CPoint> clicks;
        const wchar_t* after;
    } cases[] = {
        {std::nullopt, {kOk}, L"1"},      {std::nullopt, {kEndOption, kOk}, L"2"},      {L"2", {kOk}, L"2"},
        {L"2", {kHideOption, kOk}, L"1"}, {L"1", {kEndOption, kHideOption, kOk}, L"1"},
    };
    // Traced: with nothing stored, OK alone stores 1 because the hide option starts checked; with
    // 1 stored, clicking end and then hide stores 1, so only the last click counts.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.after);
        Store(c.stored);
        const int result = Ask([&](HWND hwnd, CloseWindowTipDlg&) {
            for (CPoint p : c.clicks) {
                PostClick(hwnd, p);
            }
        });
        EXPECT_EQ(result, IDOK);
        EXPECT_EQ(ReadUserSettingText(kExitModeSetting), c.after);
        // After OK the owner is enabled again.
        EXPECT_TRUE(main.IsWindowEnabled());
    }
}

TEST_F(CloseQuestion, AnyOtherWayOutStoresNothing) {
    // The window's own close, and the cancel that closing the popups sends.
    for (const UINT message : {UINT(WM_CLOSE), UINT(WM_USER_CLOSE_WINDOW)}) {
        SCOPED_TRACE(message);
        Store(std::nullopt);
        // The end option is clicked first, so a choice is made and then left without OK.
        const int result = Ask([&](HWND hwnd, CloseWindowTipDlg&) {
            PostClick(hwnd, kEndOption);
            PostMessageW(hwnd, message, IDCANCEL, 0);
        });
        EXPECT_NE(result, IDOK);
        // Store removed the settings and leaving stores no choice, so the value reads as empty
        // text.
        EXPECT_EQ(ReadUserSettingText(kExitModeSetting), L"");
    }
}

TEST_F(CloseQuestion, WithoutAWindowNothingIsAsked) {
    // With no window system there is nothing to show the question on, and it returns -1 at once.
    WindowSystem::Install(OffscreenWindowSystem::Unavailable());
    EXPECT_EQ(AskCloseBehaviour(0), -1);
}

} // namespace
} // namespace kw
