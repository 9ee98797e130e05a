// The settings page in the main window: the language reaches every page, the session box follows
// the autostart entry on the disk, and the buttons ask before they act.

#include "app/shell/settings/SettingsPage.h"
#include "app/keys/page/PagePrompts.h"
#include "app/shell/Language.h"
#include "app/shell/Paths.h"
#include "app/shell/UserSetting.h"
#include "app/shell/settings/UpdateButtons.h"
#include "app/shell/window/KeyboardDlg.h"
#include "tests/support/TestSupport.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/controls/CCheckButton.h"
#include "ui/controls/KeyboardCtrl.h"
#include "ui/controls/MComboBox.h"
#include "ui/controls/MText.h"
#include "ui/controls/UpgradeButton.h"
#include "ui/framework/ControlNotify.h"
#include "ui/framework/Manager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <sys/wait.h>
#include <thread>
#include <vector>

namespace kw {
namespace {

using namespace vellum;
using namespace mainwindow;

// Stands in for another page of the window and only counts how often ReloadTexts reaches it.
struct CountingPage : Page {
    void Build(MDialog&, MControl&) override {}
    long OnNotify(unsigned, unsigned, unsigned, long) override { return 1; }
    void ReloadTexts() override { ++reloads; }
    int reloads = 0;
};

// Window actions the tests never trigger, each left empty.
struct NoActions : MainWindowActions {
    void CloseRequested() override {}
    void DeviceChosen(int) override {}
    void OpenAddress(int) override {}
    void ConnectionPresented() override {}
};

// Answers every message box with `answer` and keeps what was asked.
struct AnsweringPrompts : PagePrompts {
    // Records the title, the text and whether a cancel button was offered before returning the
    // preset answer.
    bool Message(const std::wstring& title, const std::wstring& text, bool withCancel) override {
        asked.push_back({title, text, withCancel});
        return answer;
    }
    // Menus are ignored and their callback is never called.
    void Menu(const std::vector<PromptMenuEntry>&, std::function<void(int)>) override {}

    struct Asked {
        std::wstring title;
        std::wstring text;
        bool withCancel;
    };
    // Starts as true, so a prompt is accepted unless a test sets otherwise.
    bool answer = true;
    std::vector<Asked> asked;
};

// Drives a real KeyboardDlg offscreen. Its members are destroyed in reverse order of declaration,
// so `window`, which holds pointers to `page` and `keys`, goes before them.
class SettingsPageTest : public vellum::test::OffscreenUi {
protected:
    void SetUp() override {
        OffscreenUi::SetUp();
        // The device name sets the autostart entry's file name, Test Product.desktop, and its Name
        // line.
        Manager::SetDeviceName(L"Test Product");
        SetLanguageId(kLanguageEnglish);
        ASSERT_TRUE(ReadUserSettingText(L"LCID")); // the settings exist, as after a start
    }
    // The native window is destroyed before the UI support tears down. The device name and
    // language are reset because they are set through static calls and would otherwise carry over
    // to later tests.
    void TearDown() override {
        if (window) {
            window->DestroyWindow();
        }
        OffscreenUi::TearDown();
        Manager::SetDeviceName(Manager::kDefaultDeviceName);
        SetLanguageId(kLanguageEnglish);
    }

    // The window with the settings page and one other page; the session entry starts `program`.
    void Open(SettingsPage::Actions extra = {}) {
        // reloadTexts is set after the move, so any reloadTexts the caller passed is replaced. The
        // lambda reads `window` only when it is called, which is after the window below exists.
        SettingsPage::Actions actions = std::move(extra);
        actions.reloadTexts = [this] { window->ReloadTexts(); };
        // The program path contains a space, which the entry's Exec line has to quote.
        page = std::make_unique<SettingsPage>(
            ProgramSettings(StartWithLogon(AutostartFile(), program, Manager::GetDeviceName())), prompts,
            std::move(actions));
        window = std::make_unique<KeyboardDlg>(actions_);
        window->SetPage(PageSlot::Keys, &keys, kTabKeys);
        window->SetPage(PageSlot::Settings, page.get(), kTabSettings);
        // ASSERT inside a void helper returns only from Open. A caller goes on, and the fatal
        // failure is still recorded.
        ASSERT_TRUE(window->Open());
        window->ShowWindow(SW_SHOWNORMAL);
        Settle();
    }
    // A click on one of the page's controls as the window routes it.
    void Click(unsigned id) {
        // Sends the same click notification the window would forward from the control with this
        // id.
        window->OnMessage(id, kNotifyClick, 0, 0);
        Settle();
    }
    // If no item carries `id`, the selection stays as it was and the click is still sent.
    void ChooseLanguage(int id) {
        MComboBox* list = page->LanguageList();
        for (int i = 0; i < list->GetCount(); ++i) {
            if (list->GetItemData(i) == id) {
                list->SetCurSel(i);
            }
        }
        Click(SettingsPage::kLanguageList);
    }
    void ClickBox(bool check) {
        // The check is set before the notification, as a user's click would have flipped the box
        // already.
        page->StartBox()->SetCheck(check ? 1 : 0);
        Click(SettingsPage::kStartWithSession);
    }
    std::wstring Title(unsigned id) const {
        // Only valid for controls that are MControlFont.
        return dynamic_cast<MControlFont*>(page->Control(id))->GetTitle();
    }

    // Members are initialised in declaration order, so `dir` exists before the environment values
    // and `program` that are built from it.
    test::TempDir dir;
    test::ScopedEnv product{"KEYWRIGHT_PRODUCT_DIR", test::ProductSourceDir().string()};
    test::ScopedEnv config{"XDG_CONFIG_HOME", (dir / "config").string()};
    test::ScopedEnv data{"XDG_DATA_HOME", (dir / "data").string()};
    std::filesystem::path program = dir / "opt" / "key wright" / "keywright";
    NoActions actions_;
    AnsweringPrompts prompts;
    CountingPage keys;
    std::unique_ptr<SettingsPage> page;
    std::unique_ptr<KeyboardDlg> window;
};

TEST_F(SettingsPageTest, ChoosingALanguageStoresItAndReloadsEveryPage) {
    Open();
    EXPECT_EQ(Title(SettingsPage::kLanguageLabel), L"Language");
    EXPECT_EQ(page->LanguageList()->GetCurData(), kLanguageEnglish);

    struct Case {
        int language;
        std::wstring label;
        std::wstring restore;
    };
    const Case cases[] = {
        {kLanguageChinese, L"语言", L"恢复出厂设置"},
        {kLanguageEnglish, L"Language", L"Restore factory settings"},
    };
    // Each reload is measured against this baseline, which already includes any reloads made while
    // opening.
    int reloads = keys.reloads;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        ChooseLanguage(c.language);
        EXPECT_EQ(LanguageId(), c.language);
        EXPECT_EQ(ReadUserSetting(L"LCID"), c.language);
        // Strictly greater means choosing a different language must have pushed ReloadTexts to the
        // other page through the reloadTexts action.
        EXPECT_GT(keys.reloads, reloads) << "the other pages keep the old language";
        reloads = keys.reloads;
        EXPECT_EQ(Title(SettingsPage::kLanguageLabel), c.label);
        EXPECT_EQ(Title(SettingsPage::kRestore), c.restore);
        EXPECT_EQ(page->LanguageList()->GetCurData(), c.language);
    }
    // Choosing the language in effect again reloads nothing.
    ChooseLanguage(kLanguageEnglish);
    EXPECT_EQ(keys.reloads, reloads);
}

TEST_F(SettingsPageTest, TheSessionBoxWritesAndRemovesTheEntryAndFollowsTheFile) {
    // The path is XDG_CONFIG_HOME, then autostart, then the device name set in SetUp with .desktop
    // added.
    const std::filesystem::path entry = dir / "config" / "autostart" / "Test Product.desktop";
    Open();
    EXPECT_EQ(page->StartBox()->GetCheck(), 0);
    // Twice on and off: nothing is left behind.
    for (bool on : {true, false, true, false}) {
        SCOPED_TRACE(on);
        ClickBox(on);
        EXPECT_EQ(std::filesystem::exists(entry), on);
        EXPECT_EQ(page->StartBox()->GetCheck(), on ? 1 : 0);
        if (on) {
            const std::string text = test::ReadFile(entry);
            // The Exec line quotes the program path, which contains a space.
            EXPECT_NE(text.find("Exec=\"" + program.string() + "\"\n"), std::string::npos) << text;
            EXPECT_NE(text.find("Name=Test Product\n"), std::string::npos) << text;
        }
    }
    EXPECT_FALSE(std::filesystem::exists(entry));
}

TEST_F(SettingsPageTest, TheSessionBoxShowsWhatIsReallyThere) {
    const std::filesystem::path autostart = dir / "config" / "autostart";
    // An entry made before the start is shown checked.
    test::WriteFile(autostart / "Test Product.desktop", "[Desktop Entry]\nType=Application\nExec=x\n");
    Open();
    EXPECT_EQ(page->StartBox()->GetCheck(), 1);
    // Removed behind the program's back: the box follows when the page is shown again.
    std::filesystem::remove(autostart / "Test Product.desktop");
    // OnShown reads the file again, so the box follows changes made outside the program.
    page->OnShown(true);
    EXPECT_EQ(page->StartBox()->GetCheck(), 0);
    test::WriteFile(autostart / "Test Product.desktop", "[Desktop Entry]\nType=Application\nExec=x\n");
    page->OnShown(true);
    EXPECT_EQ(page->StartBox()->GetCheck(), 1);
    ClickBox(false);
    EXPECT_EQ(page->StartBox()->GetCheck(), 0);

    // The entry cannot be written (the autostart folder is a file): the box stays unchecked.
    std::filesystem::remove_all(autostart);
    // With a file in place of the folder, writing the entry fails and the page puts the box back
    // to unchecked.
    test::WriteFile(autostart, "not a folder");
    ClickBox(true);
    EXPECT_EQ(page->StartBox()->GetCheck(), 0);
}

TEST_F(SettingsPageTest, ButtonsAskFirstAndActOnlyWhenConfirmed) {
    int resets = 0, restores = 0, firmware = 0;
    SettingsPage::Actions actions;
    // The comma operator counts first and then returns true, which reports success to the page.
    actions.resetProfileKeys = [&] { return ++resets, true; };
    actions.restoreStore = [&] { return ++restores, true; };
    actions.updateFirmware = [&] { ++firmware; };
    Open(std::move(actions));

    struct Case {
        unsigned button;
        bool answer;
        int title;
        int text;
        int* count;
        int expected;
    };
    // Each button is declined once and then accepted, so its counter rises only on the second row.
    // The numbers are text ids passed to LoadText.
    const Case cases[] = {
        {SettingsPage::kResetKeys, false, 166, 165, &resets, 0},
        {SettingsPage::kResetKeys, true, 166, 165, &resets, 1},
        {SettingsPage::kRestore, false, 168, 167, &restores, 0},
        {SettingsPage::kRestore, true, 168, 167, &restores, 1},
        // No newer firmware known: the tool is still offered, with its own question.
        {SettingsPage::kUpdateFirmware, false, 157, 177, &firmware, 0},
        {SettingsPage::kUpdateFirmware, true, 157, 177, &firmware, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        prompts.asked.clear();
        prompts.answer = c.answer;
        Click(c.button);
        ASSERT_EQ(prompts.asked.size(), 1u);
        EXPECT_EQ(prompts.asked[0].title, LoadText(c.title));
        EXPECT_EQ(prompts.asked[0].text, LoadText(c.text));
        EXPECT_TRUE(prompts.asked[0].withCancel);
        EXPECT_EQ(*c.count, c.expected);
    }
    // A newer firmware known: the other question.
    page->SetUpdateStatus(false, 1);
    prompts.asked.clear();
    Click(SettingsPage::kUpdateFirmware);
    ASSERT_EQ(prompts.asked.size(), 1u);
    EXPECT_EQ(prompts.asked[0].text, LoadText(176));
    EXPECT_EQ(firmware, 2);
    // Without update jobs the software button is disabled.
    EXPECT_FALSE(page->Control(SettingsPage::kUpdateSoftware)->IsEnabled());
    EXPECT_TRUE(page->Control(SettingsPage::kUpdateFirmware)->IsEnabled());
}

TEST_F(SettingsPageTest, UpdateJobsMarkTheButtonsAndStartOnlyWhatTheUserAskedFor) {
    Open();
    UpdateHooks hooks;
    UpdateButtons buttons;
    std::vector<std::function<void()>> onWindow;
    int ends = 0;
    // Tasks meant for the window's thread are stored in `onWindow` instead of run, so the test
    // decides when that thread runs them. `ends` counts requests to end the program.
    buttons.Connect(
        hooks, *page, [&](std::function<void()> task) { onWindow.push_back(std::move(task)); },
        [&] { ++ends; });
    auto status = [this](unsigned id) {
        return dynamic_cast<UpgradeButton*>(page->Control(id))->GetUpgradeStatus();
    };

    // A check's finding reaches the button on the window's thread only.
    hooks.markNewer(UpdateKind::Firmware);
    EXPECT_EQ(status(SettingsPage::kUpdateFirmware), 0);
    ASSERT_EQ(onWindow.size(), 1u);
    onWindow[0]();
    // Only the firmware button is marked; the software button stays at 0.
    EXPECT_EQ(status(SettingsPage::kUpdateFirmware), 1);
    EXPECT_EQ(status(SettingsPage::kUpdateSoftware), 0);

    // A check's own download is neither started nor asked about.
    const std::filesystem::path installer = dir / "temp" / "Keyboard-Software-2.0.0";
    const std::filesystem::path marker = dir / "started.txt";
    // The installer is a shell script that writes the marker, which proves it really ran. The
    // owner_exec bit makes it executable.
    test::WriteFile(installer, "#!/bin/sh\necho started > '" + marker.string() + "'\n");
    std::filesystem::permissions(installer, std::filesystem::perms::owner_exec,
                                 std::filesystem::perm_options::add);
    onWindow.clear();
    // Without Requested, confirm declines at once and posts nothing to the window.
    EXPECT_FALSE(hooks.confirm(installer));
    EXPECT_TRUE(onWindow.empty());

    // One the user asked for: the window's thread asks whether the program may end for it. Declined,
    // nothing starts and the program goes on; agreed, the installer starts and the program ends.
    for (const bool agree : {false, true}) {
        SCOPED_TRACE(agree);
        // Each round makes a new request, because a request is used up once confirm has acted on
        // it.
        buttons.Requested();
        prompts.asked.clear();
        prompts.answer = agree;
        EXPECT_FALSE(hooks.confirm(installer)) << "started on the job's thread";
        EXPECT_TRUE(prompts.asked.empty()) << "asked on the job's thread";
        ASSERT_EQ(onWindow.size(), 1u);
        onWindow[0]();
        onWindow.clear();
        ASSERT_EQ(prompts.asked.size(), 1u);
        EXPECT_EQ(prompts.asked[0].title, LoadText(156));
        EXPECT_EQ(prompts.asked[0].text, LoadText(197));
        EXPECT_TRUE(prompts.asked[0].withCancel);
        // Only the agreeing round ends the program, so `ends` is 0 after the first round and 1
        // after the second.
        EXPECT_EQ(ends, agree ? 1 : 0);
    }
    // The installer runs as a separate process, so the marker is polled for up to 100 times 20 ms,
    // about two seconds.
    for (int i = 0; i < 100 && !std::filesystem::exists(marker); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(test::ReadFile(marker), "started\n");
    // Reaps every finished child without blocking, including the installer, so none is left as a
    // zombie.
    while (::waitpid(-1, nullptr, WNOHANG) > 0) {
    }
    // The request was used up: a later download is not offered.
    EXPECT_FALSE(hooks.confirm(installer));
    EXPECT_TRUE(onWindow.empty());
}

TEST_F(SettingsPageTest, ADownloadShowsItsProgressOnItsButton) {
    Open();
    UpdateHooks hooks;
    UpdateButtons buttons;
    std::vector<std::function<void()>> onWindow;
    buttons.Connect(
        hooks, *page, [&](std::function<void()> task) { onWindow.push_back(std::move(task)); }, [] {});
    // Runs and then drops every posted task, standing in for the window's thread.
    auto run = [&] {
        for (auto& task : onWindow) {
            task();
        }
        onWindow.clear();
    };
    struct Case {
        UpdateKind kind;
        int percent; // -1: the download failed
        std::wstring software;
        std::wstring firmware;
    };
    // The rows run in order. A percentage stays on its button until that kind reaches 100 or
    // fails, which brings back the plain title. The other kind's button keeps its own state, for
    // example firmware at 10% while software finishes.
    const Case cases[] = {
        {UpdateKind::Software, 0, L"Update software 0%", L"Update firmware"},
        {UpdateKind::Software, 42, L"Update software 42%", L"Update firmware"},
        {UpdateKind::Firmware, 10, L"Update software 42%", L"Update firmware 10%"},
        {UpdateKind::Software, 100, L"Update software", L"Update firmware 10%"},
        {UpdateKind::Firmware, -1, L"Update software", L"Update firmware"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.percent);
        if (c.percent < 0) {
            // The message text is arbitrary; only the failure itself matters for the button.
            hooks.failed(c.kind, "the archive's signature does not verify");
        } else {
            hooks.progress(c.kind, c.percent);
        }
        EXPECT_FALSE(onWindow.empty()) << "shown from the worker's thread";
        run();
        EXPECT_EQ(Title(SettingsPage::kUpdateSoftware), c.software);
        EXPECT_EQ(Title(SettingsPage::kUpdateFirmware), c.firmware);
    }
    // A language change keeps a running download's progress.
    hooks.progress(UpdateKind::Software, 7);
    run();
    ChooseLanguage(kLanguageChinese);
    EXPECT_EQ(Title(SettingsPage::kUpdateSoftware), L"更新软件 7%");
    // English is chosen again so the stored LCID is English once more.
    ChooseLanguage(kLanguageEnglish);
}

TEST_F(SettingsPageTest, RestoringPutsTheUserSettingsBack) {
    SettingsPage::Actions actions;
    bool restored = false;
    // The assignment yields true, which reports a successful restore.
    actions.restoreStore = [&] { return restored = true; };
    Open(std::move(actions));
    // Language, autostart and exit mode are all moved away from their defaults first, so the
    // restore has something to put back.
    ChooseLanguage(kLanguageChinese);
    ClickBox(true);
    ASSERT_TRUE(WriteUserSetting(kExitModeSetting, L"2"));

    // Cancelled: nothing changes.
    prompts.answer = false;
    Click(SettingsPage::kRestore);
    EXPECT_FALSE(restored);
    EXPECT_EQ(page->StartBox()->GetCheck(), 1);
    EXPECT_EQ(ReadUserSetting(kExitModeSetting), 2);

    prompts.answer = true;
    Click(SettingsPage::kRestore);
    EXPECT_TRUE(restored);
    // The restore puts back the exit mode and removes the autostart entry. Chinese stays, because
    // restoring keeps any language other than English as Chinese.
    EXPECT_EQ(ReadUserSetting(kExitModeSetting), kExitModeAsk);
    EXPECT_EQ(page->StartBox()->GetCheck(), 0);
    EXPECT_FALSE(std::filesystem::exists(AutostartFile()));
    EXPECT_EQ(ReadUserSetting(L"LCID"), kLanguageChinese);
    EXPECT_EQ(page->LanguageList()->GetCurData(), kLanguageChinese);
}

// The firmware button and the keyboard's version show only for a connected keyboard of the second
// family whose layout names a firmware; the version is the one read for the keyboard connected now.
TEST_F(SettingsPageTest, TheFirmwareAreaFollowsTheConnectedModel) {
    Open();
    // Checks that the version label is visible exactly when the firmware button is, and returns
    // the button's visibility.
    auto shown = [this] {
        const bool button = page->Control(SettingsPage::kUpdateFirmware)->IsVisible() != 0;
        EXPECT_EQ(page->Control(SettingsPage::kFirmwareVersion)->IsVisible() != 0, button);
        return button;
    };
    EXPECT_FALSE(shown()) << "nothing is connected yet";

    struct Case {
        bool named;
        bool connected;
        int deviceType;
        bool shown;
    };
    // Device types 201 and 299 show the area and 101 and 300 do not. The area also needs a layout
    // that names firmware and a connected keyboard.
    const Case cases[] = {
        {true, true, 201, true},  {true, true, 299, true},   {true, true, 101, false},
        {true, true, 300, false}, {false, true, 201, false}, {true, false, 201, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.named << " " << c.connected << " " << c.deviceType);
        page->LayoutNamesFirmware(c.named);
        page->ConnectedModel(c.connected, c.deviceType);
        EXPECT_EQ(shown(), c.shown);
    }

    page->LayoutNamesFirmware(true);
    page->ConnectedModel(true, 201);
    EXPECT_EQ(Title(SettingsPage::kFirmwareVersion), L"Keyboard firmware: not read");
    // 0x105 is shown as 1.05: the high byte 0x01 gives "1" and the low byte 0x05 gives "05".
    page->FirmwareVersionRead(0x105);
    EXPECT_EQ(Title(SettingsPage::kFirmwareVersion), L"Keyboard firmware: 1.05");
    ChooseLanguage(kLanguageChinese);
    EXPECT_EQ(Title(SettingsPage::kFirmwareVersion), L"键盘固件版本: 1.05");
    ChooseLanguage(kLanguageEnglish);
    // The same keyboard connected again keeps its version; another model's must be read anew.
    page->ConnectedModel(true, 201);
    EXPECT_EQ(Title(SettingsPage::kFirmwareVersion), L"Keyboard firmware: 1.05");
    page->ConnectedModel(true, 202);
    EXPECT_EQ(Title(SettingsPage::kFirmwareVersion), L"Keyboard firmware: not read");
    // The 0x200 read for model 202 is dropped by the disconnect that follows, so reconnecting the
    // same model shows "not read" again. A version is kept only while the model stays connected.
    page->FirmwareVersionRead(0x200);
    page->ConnectedModel(false, 202);
    page->ConnectedModel(true, 202);
    EXPECT_EQ(Title(SettingsPage::kFirmwareVersion), L"Keyboard firmware: not read");
}

TEST(SettingsPageVersionTest, TheKeyboardsVersionIsShownAsMajorAndMinorByte) {
    // The high byte is printed in hex without padding and the low byte as two lowercase hex
    // digits. For example, 0x10A gives "1" and "0a". A negative value, meaning nothing was read,
    // gives an empty string.
    const std::pair<int, std::wstring> cases[] = {
        {0x105, L"1.05"}, {0x10A, L"1.0a"}, {0, L"0.00"}, {0x1234, L"12.34"}, {0xFFFF, L"ff.ff"}, {-1, L""},
    };
    for (const auto& [version, text] : cases) {
        EXPECT_EQ(SettingsPage::FirmwareVersionText(version), text) << version;
    }
}

// Without a keyboard picture the choices stand in one column; the layout's picture puts the keyboard
// on top and every choice below it, inside the card, none over another.
TEST_F(SettingsPageTest, TheLayoutsKeyboardPutsTheChoicesBelowIt) {
    Open();
    auto* keyboard = dynamic_cast<KeyboardCtrl*>(page->Control(SettingsPage::kKeyboard));
    ASSERT_NE(keyboard, nullptr);
    EXPECT_FALSE(keyboard->IsVisible());
    const unsigned choices[] = {SettingsPage::kLanguageLabel,    SettingsPage::kLanguageList,
                                SettingsPage::kStartWithSession, SettingsPage::kResetKeys,
                                SettingsPage::kRestore,          SettingsPage::kUpdateSoftware,
                                SettingsPage::kUpdateFirmware,   SettingsPage::kFirmwareVersion};
    // The inequalities are strict, so rectangles that only share an edge do not count as
    // overlapping.
    auto overlaps = [](const CRect& a, const CRect& b) {
        return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
    };
    auto checkInsideCard = [&] {
        const CRect card = page->Control(SettingsPage::kBackground)->GetRect();
        for (size_t i = 0; i < std::size(choices); ++i) {
            const CRect rect = page->Control(choices[i])->GetRect();
            SCOPED_TRACE(choices[i]);
            EXPECT_GT(rect.Width(), 0);
            EXPECT_TRUE(rect.left >= card.left && rect.right <= card.right && rect.top >= card.top &&
                        rect.bottom <= card.bottom);
            for (size_t j = i + 1; j < std::size(choices); ++j) {
                EXPECT_FALSE(overlaps(rect, page->Control(choices[j])->GetRect())) << choices[j];
            }
        }
    };
    checkInsideCard();

    page->ClearKeys();
    // The view's top is the picture's 150. Its bottom is that plus the 326 height plus 6 more.
    page->SetPicture(KeyboardPicture{218, 150, 843, 326, L"keyboard/kw104.png"});
    page->AddKey(KeyItem{L"Esc", L"", 0x29, KeyRect{10, 10, 50, 50}, L""});
    Settle();
    EXPECT_TRUE(keyboard->IsVisible());
    EXPECT_EQ(keyboard->GetKeyCount(), 1);
    const CRect view = keyboard->GetRect();
    EXPECT_EQ(view.top, 150);
    EXPECT_EQ(view.bottom, 150 + 326 + 6);
    checkInsideCard();
    for (unsigned id : choices) {
        // Every choice, and the card itself, starts below the keyboard's bottom edge.
        EXPECT_GT(page->Control(id)->GetRect().top, view.bottom) << id;
    }
    EXPECT_GT(page->Control(SettingsPage::kBackground)->GetRect().top, view.bottom);
}

TEST(ProgramSettingsTest, RestoreWritesAnyLanguageButEnglishAsChinese) {
    test::TempDir dir;
    test::ScopedEnv config{"XDG_CONFIG_HOME", (dir / "config").string()};
    Manager::SetDeviceName(L"Test Product");
    ProgramSettings settings(StartWithLogon(dir / "entry.desktop", dir / "keywright", L"Test Product"));
    // Each row gives the language set before the restore and the language stored after it: 1033
    // and 2052 stay as they are, while 1031 and 0 both become 2052.
    const std::pair<int, int> cases[] = {{1033, 1033}, {2052, 2052}, {1031, 2052}, {0, 2052}};
    for (const auto& [language, stored] : cases) {
        SCOPED_TRACE(language);
        SetLanguageId(language);
        settings.RestoreDefaults();
        EXPECT_EQ(ReadUserSetting(L"LCID"), stored);
        EXPECT_EQ(LanguageId(), stored);
    }
    // SelectLanguage refuses 1031. The language stays Chinese, as the last row left it.
    EXPECT_FALSE(ProgramSettings::SelectLanguage(1031));
    EXPECT_EQ(LanguageId(), kLanguageChinese);
    // The device name and language are reset by hand, since this test has no fixture teardown.
    Manager::SetDeviceName(Manager::kDefaultDeviceName);
    SetLanguageId(kLanguageEnglish);
}

TEST(StartWithLogonTest, TheProgramPathIsQuotedForTheSession) {
    struct Case {
        std::string path;
        std::string exec;
    };
    // A plain path is only put in quotes. A space stays inside the quotes. '"', '$' and '`' gain a
    // backslash that is then written twice, a backslash becomes four, and '%' becomes '%%'.
    const Case cases[] = {
        {"/usr/bin/keywright", R"(Exec="/usr/bin/keywright")"},
        {"/opt/key wright/keywright", R"(Exec="/opt/key wright/keywright")"},
        // '"', '$' and '`' get a backslash, which the string value writes twice; '%' is doubled.
        {"/opt/a\"b$c`d/keywright", R"(Exec="/opt/a\\"b\\$c\\`d/keywright")"},
        {"/opt/back\\slash/100%/keywright", R"(Exec="/opt/back\\\\slash/100%%/keywright")"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // The newline in the product name becomes a space in the Name line.
        const std::string text = StartWithLogon::EntryText(c.path, L"产品\nX");
        EXPECT_NE(text.find(c.exec + "\n"), std::string::npos) << text;
        EXPECT_NE(text.find("Name=产品 X\n"), std::string::npos) << text;
    }
}

TEST(StartWithLogonTest, AnEntryTheUserTurnedOffCountsAsOff) {
    test::TempDir dir;
    const std::filesystem::path entry = dir / "autostart" / "p.desktop";
    StartWithLogon logon(entry, "/usr/bin/keywright", L"p");
    // An existing entry with Hidden=true is read as off even though the file is there.
    test::WriteFile(entry, "[Desktop Entry]\nType=Application\nHidden=true\n");
    EXPECT_FALSE(logon.Enabled());
    EXPECT_TRUE(logon.Set(true));
    EXPECT_TRUE(logon.Enabled());
    // Set(true) reported true and Set(false) reports false; the file is deleted, not written back
    // with Hidden.
    EXPECT_FALSE(logon.Set(false));
    EXPECT_FALSE(std::filesystem::exists(entry));
    // Nothing but the entry was ever left in the folder.
    EXPECT_TRUE(std::filesystem::is_empty(entry.parent_path()));
}

} // namespace
} // namespace kw
