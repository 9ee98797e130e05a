// The close button, the tray icon and its menu: the stored exit_mode decides, a question left
// without an answer keeps the window, and without a tray host the window is minimised, never lost.

#include "app/shell/CloseBehaviour.h"
#include "app/shell/UserSetting.h"
#include "app/shell/tray/TrayIcon.h"
#include "base/TextConvert.h"
#include "tests/shell/ShellFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kw {
namespace {

using Log = std::vector<std::string>;

// Stands in for the tray: Show and Remove are logged, the menu is dropped, and `host` is what
// HostShows reports, so a case can take the tray host away.
struct FakeTray : TrayIcon {
    explicit FakeTray(Log& log) : log(log) {}
    void Show(std::vector<TrayPixmap>, const std::wstring&) override { log.push_back("show"); }
    void SetMenu(std::vector<TrayMenuEntry>) override {}
    void Remove() override { log.push_back("remove"); }
    bool HostShows() const override { return host; }

    Log& log;
    bool host = true;
};

// Records what is done to the window; the question stores `answer` (nothing when unset).
struct FakeWindow : CloseBehaviour::Window {
    explicit FakeWindow(Log& log) : log(log) {}
    // Reads the setting first, so the settings file exists even when no answer is written; an
    // unset `answer` leaves the stored value as it was, and `during` runs while the question is
    // still open, after any answer is stored.
    void AskCloseBehaviour() override {
        log.push_back("ask");
        ReadUserSetting(kExitModeSetting); // as the question does: the settings exist afterwards
        if (answer) {
            WriteUserSetting(kExitModeSetting, *answer);
        }
        if (during) {
            during();
        }
    }
    void HidePopups() override { log.push_back("popups"); }
    void Hide() override { log.push_back("hide"); }
    void Minimise() override { log.push_back("minimise"); }
    void BringForward() override { log.push_back("forward"); }
    void SetCloseHides(bool hides) override { log.push_back(hides ? "tip-hides" : "tip-ends"); }
    void EndLoop() override { log.push_back("end"); }

    Log& log;
    std::optional<std::wstring> answer;
    std::function<void()> during;
};

// `log` is declared before `tray`, `window` and `behaviour` because they keep references to it and
// are built in declaration order.
class CloseBehaviours : public test::ShellFixture {
protected:
    Log log;
    FakeTray tray{log};
    FakeWindow window{log};
    CloseBehaviour behaviour{window, tray, [this] { log.push_back("stop"); }};
};

// The log of an end: the stop callback first, then the tray icon removed, then the loop ended.
const Log kEnds{"stop", "remove", "end"};

TEST_F(CloseBehaviours, TheCloseButtonFollowsTheStoredChoice) {
    struct Case {
        const char* name;
        std::optional<std::wstring> stored; // nullopt: no settings yet
        std::optional<std::wstring> answer;
        bool host;
        Log expected;
        std::wstring storedAfter;
    };
    // Traced: stored "0" and "x1" both read as 0, so the question comes up again; " 2" reads as 2
    // and ends even without a tray host; "7" ends as well. An unanswered question sets the tooltip
    // but neither hides nor ends, so the window stays.
    const Case cases[] = {
        {"fresh user hides", std::nullopt, L"1", true, {"ask", "tip-hides", "hide"}, L"1"},
        {"fresh user ends", std::nullopt, L"2", true, {"ask", "tip-ends", "stop", "remove", "end"}, L"2"},
        {"question closed unanswered", std::nullopt, std::nullopt, true, {"ask", "tip-hides"}, L""},
        {"stored 0 asks", L"0", std::nullopt, true, {"ask", "tip-hides"}, L"0"},
        {"not a number asks", L"x1", std::nullopt, true, {"ask", "tip-hides"}, L"x1"},
        {"hide", L"1", std::nullopt, true, {"hide"}, L"1"},
        {"hide without a tray host", L"1", std::nullopt, false, {"minimise"}, L"1"},
        {"answer hide without a tray host", L"", L"1", false, {"ask", "tip-hides", "minimise"}, L"1"},
        {"end", L"2", std::nullopt, true, kEnds, L"2"},
        {"end with blanks", L" 2", std::nullopt, false, kEnds, L"2"},
        {"unknown value ends", L"7", std::nullopt, true, kEnds, L"7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts without settings, so nothing stored by an earlier case leaks in.
        std::filesystem::remove_all(dir / "config");
        if (c.stored) {
            test::WriteFile(Settings(), "[settings]\nexit_mode=" + ToUtf8(*c.stored) + "\n");
        }
        log.clear();
        tray.host = c.host;
        window.answer = c.answer;
        // A new CloseBehaviour per case, because one that has ended ignores every later call and
        // would swallow the cases after an ending one.
        CloseBehaviour fresh{window, tray, [this] { log.push_back("stop"); }};
        fresh.CloseClicked();
        EXPECT_EQ(log, c.expected);
        // After an unanswered question the settings exist, created by the read in
        // AskCloseBehaviour, and the value reads as empty text.
        EXPECT_EQ(ReadUserSettingText(kExitModeSetting), c.storedAfter);
    }
}

TEST_F(CloseBehaviours, OnceAnsweredTheQuestionIsNotAskedAgain) {
    // The first close asks and stores 1; the second finds 1 stored and hides without asking,
    // though no answer is prepared.
    window.answer = L"1";
    behaviour.CloseClicked();
    window.answer.reset();
    behaviour.CloseClicked();
    EXPECT_EQ(log, (Log{"ask", "tip-hides", "hide", "hide"}));
}

TEST_F(CloseBehaviours, TheTrayIconAndItsMenu) {
    // Activating the icon only brings the window forward; it neither asks nor changes the tooltip.
    behaviour.TrayActivated();
    EXPECT_EQ(log, Log{"forward"});

    // The close-behaviour entry: popups closed, the question, the tooltip after the answer.
    log.clear();
    window.answer = L"2";
    behaviour.TrayCommand(CloseBehaviour::kMenuCloseBehaviour);
    EXPECT_EQ(log, (Log{"popups", "ask", "tip-ends"}));
    log.clear();
    // With no answer nothing new is stored, so the "2" stored just before still sets the ending
    // tooltip; the menu entry never hides or ends by itself.
    window.answer.reset();
    behaviour.TrayCommand(CloseBehaviour::kMenuCloseBehaviour);
    EXPECT_EQ(log, (Log{"popups", "ask", "tip-ends"}));

    log.clear();
    behaviour.TrayCommand(4711);
    EXPECT_TRUE(log.empty());

    behaviour.TrayCommand(CloseBehaviour::kMenuExit);
    EXPECT_EQ(log, kEnds);
    EXPECT_TRUE(behaviour.Ended());
}

TEST_F(CloseBehaviours, TheProgramEndsOnceAndThenIgnoresEverything) {
    // Only the first EndProgram runs the end sequence; every call after it leaves the log
    // unchanged.
    behaviour.EndProgram();
    behaviour.EndProgram();
    behaviour.CloseClicked();
    behaviour.TrayActivated();
    behaviour.TrayCommand(CloseBehaviour::kMenuExit);
    behaviour.TrayCommand(CloseBehaviour::kMenuCloseBehaviour);
    EXPECT_EQ(log, kEnds);
}

TEST_F(CloseBehaviours, TheTraysExitWhileTheQuestionIsOpenEndsWithoutHiding) {
    // The question's own loop carries out the tray's exit; the close that opened it then stops.
    window.during = [this] { behaviour.TrayCommand(CloseBehaviour::kMenuExit); };
    behaviour.CloseClicked();
    EXPECT_EQ(log, (Log{"ask", "stop", "remove", "end"}));
}

TEST_F(CloseBehaviours, UserSettingsReadAsDecimalText) {
    // Missing settings are created and read as 0; writing needs them to exist.
    EXPECT_FALSE(WriteUserSetting(kExitModeSetting, L"1"));
    EXPECT_FALSE(std::filesystem::exists(Settings()));
    EXPECT_EQ(ReadUserSetting(kExitModeSetting), 0);
    EXPECT_TRUE(std::filesystem::exists(Settings()));

    const struct {
        const wchar_t* text;
        int value;
    } cases[] = {{L"1", 1}, {L"2", 2},   {L"  12abc", 12},    {L"-3", -3}, {L"+4", 4},
                 {L"", 0},  {L"abc", 0}, {L"99999999999", 0}, {L"中文", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(ToUtf8(c.text));
        ASSERT_TRUE(WriteUserSetting(L"exit_mode", c.text));
        EXPECT_EQ(ReadUserSetting(L"exit_mode"), c.value);
    }
    // The other values stay as they were.
    ASSERT_TRUE(WriteUserSetting(L"LCID", L"2052"));
    ASSERT_TRUE(WriteUserSetting(kExitModeSetting, L"1"));
    EXPECT_EQ(ReadLanguageId(), 2052);
    EXPECT_EQ(ReadUserSetting(kExitModeSetting), 1);
}

TEST_F(CloseBehaviours, UnreadableSettingsReadAsZero) {
    // With a folder in the file's place, the text is nullopt, the number falls back to 0 and
    // writing fails.
    std::filesystem::create_directories(Settings()); // a folder where the file should be
    EXPECT_EQ(ReadUserSettingText(kExitModeSetting), std::nullopt);
    EXPECT_EQ(ReadUserSetting(kExitModeSetting), 0);
    EXPECT_FALSE(WriteUserSetting(kExitModeSetting, L"1"));
}

} // namespace
} // namespace kw
