// The custom-keys tab in the main window, on a real store in a temporary folder: the profile list
// keeps the shown, the current and the stored active profile equal through adds, refused renames and
// deletes; the key page stores what the picker and the key menu choose for the selected key, marks
// the key with its tip, refuses the Fn key, and shows each layer's keys apart.

#include "app/exchange/MemoryFileChooser.h"
#include "app/keys/page/CustomKeyDlg.h"
#include "app/keys/page/KeyPage.h"
#include "app/keys/page/ProfilePage.h"
#include "app/shell/Language.h"
#include "app/shell/window/KeyboardDlg.h"
#include "app/store/ConfigStore.h"
#include "tests/support/TestSupport.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/controls/DListBox.h"
#include "ui/controls/KeyFuncControl.h"
#include "ui/controls/KeyboardCtrl.h"
#include "ui/framework/ControlNotify.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <string>
#include <vector>

namespace kw {
namespace {

using namespace vellum;

struct RecordingHost : KeyPageHost {
    void PostKeyDownload() override { ++downloads; }
    void ApplyProfile() override { ++applies; }
    int downloads = 0;
    int applies = 0;
};

// Answers for the user: every message is recorded and confirmed (or cancelled), every menu is
// recorded and answered with `menuChoice` (0: closed without a choice).
struct ScriptedPrompts : PagePrompts {
    bool Message(const std::wstring& title, const std::wstring& text, bool withCancel) override {
        messages.push_back({title, text, withCancel});
        return confirm;
    }
    void Menu(const std::vector<PromptMenuEntry>& entries, std::function<void(int)> chosen) override {
        menus.push_back(entries);
        if (menuChoice != 0) {
            chosen(menuChoice);
        }
    }
    struct Shown {
        std::wstring title;
        std::wstring text;
        bool withCancel;
    };
    std::vector<Shown> messages;
    std::vector<std::vector<PromptMenuEntry>> menus;
    bool confirm = true;
    int menuChoice = 0;
};

constexpr int kKeyA = 4;
constexpr int kKeyB = 5;
constexpr int kKeyFn = 175;
constexpr int kVolumeUp = 234;
constexpr int kPictureLeft = 200;
constexpr int kPictureTop = 150;

class KeyPages : public vellum::test::OffscreenUi {
protected:
    void SetUp() override {
        OffscreenUi::SetUp();
        SetLanguageId(kLanguageEnglish);
        ASSERT_TRUE(store.OpenStore(dir.path(), L"KW-Test"));
        window.SetPage(PageSlot::Profiles, &profiles, mainwindow::kTabKeys);
        window.SetPage(PageSlot::Keys, &keys, mainwindow::kTabKeys);
        window.AddDevice(L"KW-Test", 201);
        ASSERT_TRUE(window.Open());
        window.ShowWindow(SW_SHOWNORMAL);
        // Three keys of a layout, as the catalog hands them over.
        keys.ClearKeys();
        keys.SetPicture({kPictureLeft, kPictureTop, 400, 100, L"keyboard/kw104.png"});
        keys.AddKey({L"A", L"A", kKeyA, {10, 10, 50, 50}, L""});
        keys.AddKey({L"B", L"B", kKeyB, {60, 10, 100, 50}, L""});
        keys.AddKey({L"Fn", L"Fn", kKeyFn, {110, 10, 150, 50}, L""});
        window.ShowConnection({ConnectionState::Connected, 0, 201});
        Settle();
    }
    void TearDown() override {
        window.DestroyWindow();
        OffscreenUi::TearDown();
        SetLanguageId(kLanguageEnglish);
    }

    DListBox& List() { return *profiles.List(); }
    std::vector<std::wstring> ListTexts() {
        std::vector<std::wstring> texts;
        for (int i = 0; i < List().GetItemCount(); ++i) {
            texts.push_back(List().GetItemText(i));
        }
        return texts;
    }
    std::wstring StoredName(int profile) {
        std::wstring name;
        store.GetProfileName(profile, name);
        return name;
    }
    // The profile the list selects, the profile page's and the key page's current one and the
    // stored active one must be the same.
    void ExpectOneCurrentProfile(int expected) {
        const int row = List().GetCurSel();
        ASSERT_GE(row, 0);
        EXPECT_EQ(List().GetItemData(row), expected);
        EXPECT_EQ(profiles.CurrentProfile(), expected);
        EXPECT_EQ(keys.CurrentProfile(), expected);
        EXPECT_EQ(store.GetActiveProfile(), expected);
    }
    void ClickRow(int row) {
        List().SetCurSel(row);
        window.OnMessage(ProfilePage::kList, kNotifyClick, static_cast<unsigned>(row), 0);
    }
    void Rename(int row, const std::wstring& text) {
        List().ModifyItemString(row, text.c_str());
        window.OnMessage(ProfilePage::kList, kNotifyEditEnded, 0, row);
    }

    KeyboardCtrl& View() { return *keys.Keyboard(); }
    int IndexOfKey(int code) {
        for (const KeyInfo& key : View().GetKeyItems()) {
            if (static_cast<int>(key.keyCode) == code) {
                return key.index;
            }
        }
        return -1;
    }
    KeyInfo Key(int code) { return View().GetKeyItems().at(static_cast<size_t>(IndexOfKey(code))); }
    // A click with the pointer on a key of the keyboard view: the picture lies where the layout
    // put it.
    void ClickKey(int code, int button = 1) {
        const CRect key = Key(code).rect;
        const CPoint p(kPictureLeft + key.left + 5, kPictureTop + key.top + 5);
        const HWND hwnd = window.GetSafeHwnd();
        Advance(1000);
        DeliverPointerMove(hwnd, p);
        DispatchPendingMessages();
        DeliverButton(hwnd, button, true, p);
        DeliverButton(hwnd, button, false, p);
        DispatchPendingMessages();
    }
    void RightClickKey(int code) { ClickKey(code, 3); }
    // A click on the picker's item of `value`, with the pointer.
    void PickValue(int value) {
        KeyFuncControl& picker = *keys.Picker();
        int index = -1;
        for (int i = 0; i < picker.GetItemCount(); ++i) {
            if (picker.GetItemValue(i) == value) {
                index = i;
                break;
            }
        }
        ASSERT_GE(index, 0);
        const CRect item = picker.GetItemRect(index);
        const CRect control = picker.GetRect();
        const CPoint p(control.left + item.left + 5, control.top + item.top + 5);
        const HWND hwnd = window.GetSafeHwnd();
        DeliverPointerMove(hwnd, p);
        DispatchPendingMessages();
        DeliverPointerMove(hwnd, CPoint(p.x + 1, p.y));
        DeliverButton(hwnd, 1, true, p);
        DeliverButton(hwnd, 1, false, p);
        DispatchPendingMessages();
    }
    std::vector<KeyFunction> Stored(int layer = 0) {
        std::vector<KeyFunction> records;
        store.ListKeyFunctions(keys.CurrentProfile(), layer, records);
        return records;
    }
    std::vector<std::wstring> MessageTexts() const {
        std::vector<std::wstring> texts;
        for (const auto& m : prompts.messages) {
            texts.push_back(m.text);
        }
        return texts;
    }

    test::TempDir dir;
    test::ScopedEnv product{"KEYWRIGHT_PRODUCT_DIR", std::string(KW_SOURCE_DIR) + "/product"};
    ConfigStore store;
    MainWindowActions actions;
    RecordingHost host;
    ScriptedPrompts prompts;
    KeyboardDlg window{actions};
    KeyPage keys{store, host, prompts};
    MemoryFileChooser files;
    ProfilePage profiles{store, host, prompts, keys, files};
};

TEST_F(KeyPages, ANewStoreShowsThreeDefaultProfilesWithTheFirstCurrent) {
    EXPECT_EQ(ListTexts(), (std::vector<std::wstring>{L"Profile 1", L"Profile 2", L"Profile 3"}));
    ExpectOneCurrentProfile(static_cast<int>(List().GetItemData(0)));
    EXPECT_EQ(window.CurrentTab(), mainwindow::kTabKeys);
    EXPECT_GE(host.applies, 1);

    // Chinese shows the stored default names with its own word; the store keeps them.
    SetLanguageId(kLanguageChinese);
    window.ReloadTexts();
    const std::wstring word = LoadText(65);
    ASSERT_NE(word, L"Profile");
    EXPECT_EQ(ListTexts(), (std::vector<std::wstring>{word + L" 1", word + L" 2", word + L" 3"}));
    EXPECT_EQ(StoredName(static_cast<int>(List().GetItemData(0))), L"Profile 1");
    EXPECT_EQ(keys.Keyboard()->GetTitle(), LoadText(304));
}

TEST_F(KeyPages, SelectingAndAddingMakeTheProfileCurrentEverywhere) {
    const int second = static_cast<int>(List().GetItemData(1));
    const int applies = host.applies;
    ClickRow(1);
    ExpectOneCurrentProfile(second);
    EXPECT_EQ(host.applies, applies + 1);
    // The release after the press names the same profile: nothing more happens.
    ClickRow(1);
    EXPECT_EQ(host.applies, applies + 1);

    window.OnMessage(ProfilePage::kAddButton, kNotifyClick, 0, 0);
    ASSERT_EQ(List().GetItemCount(), 4);
    EXPECT_EQ(List().GetItemText(3), L"Profile 4");
    EXPECT_EQ(List().GetCurSel(), 3);
    ExpectOneCurrentProfile(static_cast<int>(List().GetItemData(3)));
    EXPECT_TRUE(prompts.messages.empty());
    EXPECT_EQ(host.downloads, 0);
}

TEST_F(KeyPages, RefusedNamesAreExplainedAndTheStoredNameComesBack) {
    const int profile = static_cast<int>(List().GetItemData(0));
    std::wstring forbidden = ProfileBook::ForbiddenWords().front();
    for (wchar_t& c : forbidden) {
        c = static_cast<wchar_t>(std::towupper(c));
    }
    struct Case {
        std::wstring name;
        int text; // the message, 0 for none
        std::wstring shown;
    };
    const Case cases[] = {
        {L"", 330, L"Profile 1"},
        {L"my " + forbidden + L" keys", 330, L"Profile 1"},
        {L"Profile 2", 382, L"Profile 1"},
        {std::wstring(33, L'x'), 383, L"Profile 1"},
        {L"游戏 Gaming", 0, L"游戏 Gaming"},
        {L"Office", 0, L"Office"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ToUtf8(c.name));
        prompts.messages.clear();
        Rename(0, c.name);
        if (c.text != 0) {
            ASSERT_EQ(prompts.messages.size(), 1u);
            EXPECT_EQ(prompts.messages[0].title, LoadText(33));
            EXPECT_EQ(prompts.messages[0].text, LoadText(c.text));
        } else {
            EXPECT_TRUE(prompts.messages.empty());
        }
        EXPECT_EQ(List().GetItemText(0), c.shown);
        EXPECT_EQ(StoredName(profile), c.shown);
    }
    EXPECT_FALSE(LoadText(382).empty());
    EXPECT_FALSE(LoadText(383).empty());
}

TEST_F(KeyPages, DeletingTheActiveProfileKeepsListCurrentAndStoreTogether) {
    const int second = static_cast<int>(List().GetItemData(1));
    const int third = static_cast<int>(List().GetItemData(2));
    // The profile that follows has a key of its own, which must show after the delete.
    store.SetKeyFunction({0, third, 0, kKeyB, 0, L"", 1, 1, 0, 0, LoadText(202)});
    ClickRow(1);

    // Cancelled: nothing goes.
    prompts.confirm = false;
    window.OnMessage(ProfilePage::kDeleteButton, kNotifyClick, 0, 0);
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_TRUE(prompts.messages[0].withCancel);
    EXPECT_EQ(prompts.messages[0].text, LoadText(290));
    EXPECT_EQ(List().GetItemCount(), 3);
    EXPECT_EQ(host.downloads, 0);

    prompts.confirm = true;
    window.OnMessage(ProfilePage::kDeleteButton, kNotifyClick, 0, 0);
    EXPECT_EQ(List().GetItemCount(), 2);
    EXPECT_EQ(List().FindItemData(second), -1);
    EXPECT_EQ(StoredName(second), L"");
    ExpectOneCurrentProfile(third);
    EXPECT_EQ(Key(kKeyB).check, 1);
    EXPECT_EQ(host.downloads, 1);

    // The last of the list: the one before it follows.
    window.OnMessage(ProfilePage::kDeleteButton, kNotifyClick, 0, 0);
    ASSERT_EQ(List().GetItemCount(), 1);
    ExpectOneCurrentProfile(static_cast<int>(List().GetItemData(0)));
    EXPECT_EQ(Key(kKeyB).check, 0);
    EXPECT_EQ(host.downloads, 2);

    // The only profile stays, without a question.
    prompts.messages.clear();
    window.OnMessage(ProfilePage::kDeleteButton, kNotifyClick, 0, 0);
    EXPECT_EQ(List().GetItemCount(), 1);
    EXPECT_TRUE(prompts.messages.empty());
    EXPECT_EQ(host.downloads, 2);
}

TEST_F(KeyPages, TheTwoHundredthProfileIsTheLast) {
    while (List().GetItemCount() < ProfileBook::kMaxProfiles) {
        const int before = List().GetItemCount();
        window.OnMessage(ProfilePage::kAddButton, kNotifyClick, 0, 0);
        ASSERT_EQ(List().GetItemCount(), before + 1);
    }
    EXPECT_TRUE(prompts.messages.empty());
    window.OnMessage(ProfilePage::kAddButton, kNotifyClick, 0, 0);
    EXPECT_EQ(List().GetItemCount(), ProfileBook::kMaxProfiles);
    EXPECT_EQ(MessageTexts(), std::vector<std::wstring>{LoadText(295)});
    std::vector<ProfileRecord> stored;
    EXPECT_EQ(store.ListProfiles(stored), ProfileBook::kMaxProfiles);
}

// Export writes the selected profile to the chosen file and import reads it back as a new, current
// profile named after the file; a cancelled choice does nothing and a refused file changes nothing.
TEST_F(KeyPages, ImportAndExportGoThroughTheChosenFile) {
    ClickKey(kKeyA);
    PickValue(kVolumeUp);
    const std::vector<KeyFunction> exported = Stored();
    ASSERT_EQ(exported.size(), 1u);
    const std::filesystem::path file = dir / "游戏.xml";

    files.Answer(FileChoice{FileChoice::Status::Cancelled, {}});
    window.OnMessage(ProfilePage::kExportButton, kNotifyClick, 0, 0);
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_TRUE(prompts.messages.empty());

    files.Answer(file);
    window.OnMessage(ProfilePage::kExportButton, kNotifyClick, 0, 0);
    ASSERT_TRUE(std::filesystem::exists(file));
    ASSERT_EQ(files.questions.size(), 2u);
    EXPECT_TRUE(files.questions[1].save);
    EXPECT_EQ(files.questions[1].suggested, L"Profile 1.xml");
    EXPECT_EQ(files.questions[1].filterName, LoadText(155));
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].text.rfind(LoadText(162), 0), 0u);

    window.OnMessage(ProfilePage::kImportButton, kNotifyClick, 0, 0);
    EXPECT_FALSE(files.questions.back().save);
    EXPECT_EQ(files.questions.back().filterName, LoadText(173));
    EXPECT_EQ(ListTexts(), (std::vector<std::wstring>{L"Profile 1", L"Profile 2", L"Profile 3", L"游戏"}));
    const int imported = static_cast<int>(List().GetItemData(3));
    ExpectOneCurrentProfile(imported);
    ASSERT_EQ(Stored().size(), 1u);
    EXPECT_EQ(Stored()[0].key_code, exported[0].key_code);
    EXPECT_EQ(Stored()[0].macro_value, exported[0].macro_value);
    EXPECT_EQ(MessageTexts().back(), LoadText(164));

    // A file out of range: a message, the list and the store as they were.
    std::ofstream(dir / "bad.xml") << "<profile><keyitems><item key_code=\"999\"/></keyitems></profile>";
    files.Answer(dir / "bad.xml");
    window.OnMessage(ProfilePage::kImportButton, kNotifyClick, 0, 0);
    EXPECT_EQ(MessageTexts().back().rfind(LoadText(169), 0), 0u);
    EXPECT_EQ(List().GetItemCount(), 4);
    ExpectOneCurrentProfile(imported);

    // A folder that cannot be written: a message, no file.
    files.Answer(dir / "missing" / "out.xml");
    window.OnMessage(ProfilePage::kExportButton, kNotifyClick, 0, 0);
    EXPECT_EQ(MessageTexts().back().rfind(LoadText(163), 0), 0u);
    EXPECT_FALSE(std::filesystem::exists(dir / "missing"));

    files.Answer(FileChoice{FileChoice::Status::Unavailable, {}});
    window.OnMessage(ProfilePage::kImportButton, kNotifyClick, 0, 0);
    EXPECT_EQ(MessageTexts().back(), LoadText(158));
}

// A connection of the same model (its layout loaded again) keeps the list and puts the marks back;
// another model brings its own store and its own profiles.
TEST_F(KeyPages, ConnectionsReloadWhatTheyChanged) {
    ClickRow(1);
    const int second = profiles.CurrentProfile();
    ClickKey(kKeyA);
    PickValue(kVolumeUp);
    ASSERT_EQ(Key(kKeyA).check, 1);

    keys.ClearKeys();
    keys.SetPicture({kPictureLeft, kPictureTop, 400, 100, L"keyboard/kw104.png"});
    keys.AddKey({L"A", L"A", kKeyA, {10, 10, 50, 50}, L""});
    keys.AddKey({L"B", L"B", kKeyB, {60, 10, 100, 50}, L""});
    window.ShowConnection({ConnectionState::Connected, 0, 201});
    Settle();
    EXPECT_EQ(List().GetCurSel(), 1);
    ExpectOneCurrentProfile(second);
    EXPECT_EQ(Key(kKeyA).check, 1);
    EXPECT_EQ(Key(kKeyA).tipText, LoadText(234));

    ASSERT_TRUE(store.OpenStore(dir.path(), L"KW-Other"));
    window.ShowConnection({ConnectionState::Connected, 0, 101});
    Settle();
    EXPECT_EQ(ListTexts(), (std::vector<std::wstring>{L"Profile 1", L"Profile 2", L"Profile 3"}));
    ExpectOneCurrentProfile(static_cast<int>(List().GetItemData(0)));
    EXPECT_EQ(Key(kKeyA).check, 0);
}

TEST_F(KeyPages, PickingAFunctionStoresMarksAndChecksIt) {
    const int applies = host.applies;
    ClickKey(kKeyA);
    PickValue(kVolumeUp);

    const std::vector<KeyFunction> stored = Stored();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].key_code, kKeyA);
    EXPECT_EQ(stored[0].macro_type, 2);
    EXPECT_EQ(stored[0].macro_value, kVolumeUp);
    EXPECT_EQ(stored[0].macro_desc, LoadText(234));
    EXPECT_EQ(stored[0].fn_layer, 0);
    EXPECT_EQ(host.applies, applies + 1);

    const KeyInfo a = Key(kKeyA);
    EXPECT_EQ(a.check, 1);
    EXPECT_EQ(a.tipTitle, LoadText(205));
    EXPECT_EQ(a.tipText, LoadText(234));
    KeyFuncControl& picker = *keys.Picker();
    ASSERT_GE(picker.GetCheckedItem(), 0);
    EXPECT_EQ(picker.GetItemValue(picker.GetCheckedItem()), kVolumeUp);

    // Another key without a function checks nothing; key A checks its function again.
    ClickKey(kKeyB);
    EXPECT_EQ(picker.GetCheckedItem(), -1);
    ClickKey(kKeyA);
    ASSERT_GE(picker.GetCheckedItem(), 0);
    EXPECT_EQ(picker.GetItemValue(picker.GetCheckedItem()), kVolumeUp);
    EXPECT_TRUE(prompts.messages.empty());
}

TEST_F(KeyPages, RefusedPicksStoreNothing) {
    const std::wstring selectKey = LoadText(365);
    // No key selected yet.
    PickValue(kVolumeUp);
    // The Fn key: refused when clicked, and the pick after it finds no key.
    ClickKey(kKeyFn);
    EXPECT_EQ(View().GetSelectItem(), -1);
    PickValue(kVolumeUp);
    EXPECT_EQ(MessageTexts(), (std::vector<std::wstring>{selectKey, selectKey, selectKey}));
    EXPECT_TRUE(Stored().empty());
    EXPECT_EQ(Key(kKeyFn).check, 0);

    // A full layer: 64 counted assignments of other keys.
    for (int code = 100; code < 100 + KeyAssignments::kMaxAssignments; ++code) {
        ASSERT_GT(store.SetKeyFunction({0, keys.CurrentProfile(), 0, code, 0, L"", 2, 30, 0, 0, L"1"}), 0);
    }
    prompts.messages.clear();
    ClickKey(kKeyA);
    PickValue(kVolumeUp);
    prompts.menuChoice = KeyPage::kMenuDisable;
    RightClickKey(kKeyA);
    EXPECT_EQ(MessageTexts(), (std::vector<std::wstring>{LoadText(371), LoadText(371)}));
    EXPECT_EQ(Stored().size(), static_cast<size_t>(KeyAssignments::kMaxAssignments));
    EXPECT_EQ(Key(kKeyA).check, 0);
}

TEST_F(KeyPages, EachLayerShowsOnlyItsOwnKeys) {
    ClickKey(kKeyA);
    PickValue(kVolumeUp);
    window.OnMessage(KeyPage::kFnLayerButton, kNotifyClick, 0, 0);
    EXPECT_EQ(keys.CurrentLayer(), 1);
    EXPECT_EQ(Key(kKeyA).check, 0);
    EXPECT_EQ(Key(kKeyA).tipTitle, L"");

    // The Fn layer's own function for key B.
    ClickKey(kKeyB);
    PickValue(kVolumeUp);
    ASSERT_EQ(Stored(1).size(), 1u);
    EXPECT_EQ(Stored(1)[0].key_code, kKeyB);
    EXPECT_EQ(Key(kKeyB).check, 1);

    window.OnMessage(KeyPage::kStandardLayerButton, kNotifyClick, 0, 0);
    EXPECT_EQ(keys.CurrentLayer(), 0);
    EXPECT_EQ(Key(kKeyA).check, 1);
    EXPECT_EQ(Key(kKeyB).check, 0);
    ASSERT_EQ(Stored(0).size(), 1u);
    EXPECT_EQ(Stored(0)[0].key_code, kKeyA);

    // Another profile starts on the standard layer.
    window.OnMessage(KeyPage::kFnLayerButton, kNotifyClick, 0, 0);
    ClickRow(1);
    EXPECT_EQ(keys.CurrentLayer(), 0);
    EXPECT_EQ(Key(kKeyA).check, 0);
    EXPECT_EQ(Key(kKeyB).check, 0);
}

TEST_F(KeyPages, ResettingTheProfileClearsEveryLayerAndShowsIt) {
    ClickKey(kKeyA);
    PickValue(kVolumeUp);
    window.OnMessage(KeyPage::kFnLayerButton, kNotifyClick, 0, 0);
    ClickKey(kKeyB);
    PickValue(kVolumeUp);
    window.OnMessage(KeyPage::kStandardLayerButton, kNotifyClick, 0, 0);
    ASSERT_EQ(Key(kKeyA).check, 1);
    // Another profile's keys stay.
    const int other = keys.CurrentProfile() + 1;
    ASSERT_GT(store.SetKeyFunction({0, other, 0, kKeyA, 0, L"", 2, 30, 0, 0, L"1"}), 0);
    const int applies = host.applies;

    EXPECT_EQ(keys.ResetProfileKeys(), KeyResult::Restored);
    EXPECT_TRUE(Stored(0).empty());
    EXPECT_TRUE(Stored(1).empty());
    EXPECT_EQ(Key(kKeyA).check, 0);
    EXPECT_EQ(Key(kKeyA).tipTitle, L"");
    EXPECT_EQ(host.applies, applies + 1);
    std::vector<KeyFunction> kept;
    EXPECT_EQ(store.ListKeyFunctions(other, 0, kept), 1);
}

TEST_F(KeyPages, TheKeyMenuRestoresAndDisables) {
    ClickKey(kKeyA);
    PickValue(kVolumeUp);

    prompts.menuChoice = KeyPage::kMenuDefault;
    RightClickKey(kKeyA);
    ASSERT_EQ(prompts.menus.size(), 1u);
    const std::vector<PromptMenuEntry>& entries = prompts.menus[0];
    ASSERT_EQ(entries.size(), 4u);
    const int ids[] = {201, 206, 209, 202};
    const bool enabled[] = {true, false, false, true};
    for (size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].id, ids[i]);
        EXPECT_EQ(entries[i].label, LoadText(ids[i]));
        EXPECT_EQ(entries[i].enabled, enabled[i]);
    }
    EXPECT_TRUE(Stored().empty());
    EXPECT_EQ(Key(kKeyA).check, 0);
    EXPECT_EQ(Key(kKeyA).tipTitle, L"");
    EXPECT_EQ(View().GetSelectItem(), -1);
    EXPECT_EQ(keys.Picker()->GetCheckedItem(), -1);

    // Restoring a key that has its own function changes nothing.
    RightClickKey(kKeyB);
    EXPECT_TRUE(Stored().empty());
    EXPECT_EQ(Key(kKeyB).check, 0);

    prompts.menuChoice = KeyPage::kMenuDisable;
    RightClickKey(kKeyB);
    const std::vector<KeyFunction> stored = Stored();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].macro_type, 1);
    EXPECT_EQ(stored[0].macro_value, 1);
    EXPECT_EQ(stored[0].macro_desc, LoadText(202));
    EXPECT_EQ(Key(kKeyB).check, 1);
    EXPECT_EQ(Key(kKeyB).tipTitle, LoadText(202));
    EXPECT_EQ(Key(kKeyB).tipText, L"");

    // No menu over the Fn key.
    RightClickKey(kKeyFn);
    EXPECT_EQ(prompts.menus.size(), 3u);
    EXPECT_TRUE(prompts.messages.size() == 1 && prompts.messages[0].text == LoadText(365));
}

TEST_F(KeyPages, TheMacroAndShortcutEntriesOpenTheCustomKeyDialog) {
    MemoryFileChooser files;
    struct Opened {
        int key;
        int profile;
        int category;
    };
    std::vector<Opened> opened;
    bool confirm = true;
    // The dialog over the main window, its first value chosen and confirmed (or closed).
    keys.SetCustomKeyOpener([&](int key, int profile, int category) {
        opened.push_back({key, profile, category});
        CustomKeyDlg dialog(store, files, prompts, key, profile, category);
        EXPECT_TRUE(dialog.Open(window.GetSafeHwnd()));
        const bool stored = confirm && dialog.Apply() == CustomKeyResult::Stored;
        dialog.DestroyWindow();
        return stored;
    });
    const int applies = host.applies;

    prompts.menuChoice = KeyPage::kMenuShortcut;
    RightClickKey(kKeyA);
    ASSERT_EQ(prompts.menus.size(), 1u);
    EXPECT_TRUE(prompts.menus[0][1].enabled && prompts.menus[0][2].enabled);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].key, kKeyA);
    EXPECT_EQ(opened[0].profile, keys.CurrentProfile());
    EXPECT_EQ(opened[0].category, 7);
    std::vector<KeyFunction> stored = Stored();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].macro_type, 7);
    EXPECT_EQ(stored[0].macro_value, 1);
    // The page shows the new function and makes it effective.
    EXPECT_EQ(Key(kKeyA).check, 1);
    EXPECT_EQ(Key(kKeyA).tipTitle, LoadText(209));
    EXPECT_EQ(host.applies, applies + 1);

    // A macro without events: the dialog refuses, nothing changes, nothing is applied.
    ASSERT_GT(store.AddMacro(L"M"), 0);
    prompts.menuChoice = KeyPage::kMenuMacro;
    RightClickKey(kKeyB);
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[1].category, 3);
    EXPECT_EQ(Stored().size(), 1u);
    EXPECT_EQ(host.applies, applies + 1);
    // Closed without OK: the same.
    confirm = false;
    prompts.menuChoice = KeyPage::kMenuShortcut;
    RightClickKey(kKeyB);
    EXPECT_EQ(opened.size(), 3u);
    EXPECT_EQ(Stored().size(), 1u);
    EXPECT_EQ(Key(kKeyB).check, 0);

    // The Fn layer shown: the dialog still writes layer 0.
    confirm = true;
    window.OnMessage(KeyPage::kFnLayerButton, kNotifyClick, 0, 0);
    RightClickKey(kKeyB);
    EXPECT_EQ(Stored(0).size(), 2u);
    EXPECT_TRUE(Stored(1).empty());

    // A full layer refuses both entries with the limit message before any dialog opens.
    for (int code = 100; code < 100 + KeyAssignments::kMaxAssignments; ++code) {
        ASSERT_GT(store.SetKeyFunction({0, keys.CurrentProfile(), 1, code, 0, L"", 2, 30, 0, 0, L"1"}), 0);
    }
    prompts.messages.clear();
    for (const int entry : {KeyPage::kMenuMacro, KeyPage::kMenuShortcut}) {
        prompts.menuChoice = entry;
        RightClickKey(kKeyA);
    }
    EXPECT_EQ(opened.size(), 4u);
    EXPECT_EQ(MessageTexts(), (std::vector<std::wstring>{LoadText(371), LoadText(371)}));
}

} // namespace
} // namespace kw
