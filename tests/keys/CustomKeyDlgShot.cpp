// The custom key dialog drawn on a real X server with the product's skin, alone and over the keys
// tab of the main window: the windows show, and with KW_CUSTOMKEY_SHOT=<folder> they are written
// there as PNG in English and Chinese for a look.

#include "app/exchange/MemoryFileChooser.h"
#include "app/keys/page/CustomKeyDlg.h"
#include "app/keys/page/KeyPage.h"
#include "app/keys/page/PagePrompts.h"
#include "app/keys/page/ProfilePage.h"
#include "app/shell/Language.h"
#include "app/shell/window/KeyboardDlg.h"
#include "app/store/ConfigStore.h"
#include "tests/support/TestSupport.h"
#include "tests/ui/X11TestSupport.h"
#include "ui/framework/ScreenCapture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace kw {
namespace {

// Every message is answered as accepted and every menu request is dropped, so no prompt opens a
// window of its own while the dialog is being drawn.
struct SilentPrompts : PagePrompts {
    bool Message(const std::wstring&, const std::wstring&, bool) override { return true; }
    void Menu(const std::vector<PromptMenuEntry>&, std::function<void(int)>) override {}
};

// Each test runs against the real X server the base fixture provides through `server`, and DISPLAY
// is pointed at it for the length of the test.
class CustomKeyDialogOnX : public vellum::test::RealXServer {};

TEST_F(CustomKeyDialogOnX, DrawsInBothLanguages) {
    // The product folder in the source tree supplies the skin the dialog is drawn with.
    test::ScopedEnv product{"KEYWRIGHT_PRODUCT_DIR", std::string(KW_SOURCE_DIR) + "/product"};
    test::TempDir dir;
    ConfigStore store;
    ASSERT_TRUE(store.OpenStore(dir.path(), L"KW-Test"));
    ProfileRecord record;
    record.name = L"P";
    // The dialog is given the id of this new profile, so it has a real profile to store into.
    const int profile = store.AddProfile(record);
    MemoryFileChooser files;
    SilentPrompts prompts;
    // Without the variable, no PNG is written and the test only checks that each window shows.
    const char* folder = std::getenv("KW_CUSTOMKEY_SHOT");
    // The picture is read back from the test's own server.
    test::ScopedEnv display{"DISPLAY", server->Display()};
    // The language is process-wide state, so it is set back to English after the loops for the
    // tests that follow.
    for (const int language : {kLanguageEnglish, kLanguageChinese}) {
        SetLanguageId(language);
        // Categories 2, 7 and 8 cover three layouts: an edit with the modifier boxes, the list of
        // presets, and a read-only edit with a browse button.
        for (const int category : {2, 7, 8}) {
            CustomKeyDlg dialog(store, files, prompts, 4, profile, category);
            ASSERT_TRUE(dialog.Open(0));
            dialog.ShowWindow(vellum::SW_SHOWNORMAL);
            // The predicate never holds, so the pump runs the full 400 ms and gives the server
            // time to map and paint the window before it is checked.
            vellum::test::PumpUntil([] { return false; }, std::chrono::milliseconds(400));
            EXPECT_TRUE(dialog.IsWindowVisible());
            if (folder != nullptr) {
                const std::string path = std::string(folder) + "/customkey-" + std::to_string(language) +
                                         "-" + std::to_string(category) + ".png";
                // The picture is read back from the screen area under the window rectangle, which
                // is why DISPLAY must name the test's own server.
                EXPECT_TRUE(vellum::SaveScreenRect(dialog.GetWindowRect(), path));
            }
            // The window is destroyed on each pass, so every category and language opens a new
            // dialog.
            dialog.DestroyWindow();
        }
    }
    SetLanguageId(kLanguageEnglish);
}

// Key downloads and profile changes are ignored, so the pages can be built without a device.
struct NoHost : KeyPageHost {
    void PostKeyDownload() override {}
    void ApplyProfile() override {}
};

TEST_F(CustomKeyDialogOnX, DrawsOverTheKeysTab) {
    test::ScopedEnv product{"KEYWRIGHT_PRODUCT_DIR", std::string(KW_SOURCE_DIR) + "/product"};
    test::TempDir dir;
    ConfigStore store;
    ASSERT_TRUE(store.OpenStore(dir.path(), L"KW-Test"));
    MemoryFileChooser files;
    SilentPrompts prompts;
    NoHost host;
    const char* folder = std::getenv("KW_CUSTOMKEY_SHOT");
    test::ScopedEnv display{"DISPLAY", server->Display()};
    for (const int language : {kLanguageEnglish, kLanguageChinese}) {
        SetLanguageId(language);
        // The pages and the window are built inside the loop, so their texts are loaded in the
        // language just chosen.
        MainWindowActions actions;
        KeyPage keys{store, host, prompts};
        ProfilePage profiles{store, host, prompts, keys, files};
        KeyboardDlg window{actions};
        window.SetPage(PageSlot::Profiles, &profiles, mainwindow::kTabKeys);
        window.SetPage(PageSlot::Keys, &keys, mainwindow::kTabKeys);
        // The 201 given here matches the type in the connection state shown below.
        window.AddDevice(L"KW-Test", 201);
        ASSERT_TRUE(window.Open());
        window.ShowWindow(vellum::SW_SHOWNORMAL);
        // Two keys on a picture give the keys tab something to draw under the dialog.
        keys.ClearKeys();
        keys.SetPicture({200, 150, 400, 100, L"keyboard/kw104.png"});
        keys.AddKey({L"A", L"A", 4, {10, 10, 50, 50}, L""});
        keys.AddKey({L"B", L"B", 5, {60, 10, 100, 50}, L""});
        window.ShowConnection({ConnectionState::Connected, 0, 201});
        window.SelectTab(mainwindow::kTabKeys);
        vellum::test::PumpUntil([] { return false; }, std::chrono::milliseconds(300));
        // Category 7 opens the preset list, against the profile the profile page currently holds.
        CustomKeyDlg dialog(store, files, prompts, 4, profiles.CurrentProfile(), 7);
        // The main window's handle is passed as the parent, so the dialog opens over the tab
        // rather than on its own.
        ASSERT_TRUE(dialog.Open(window.GetSafeHwnd()));
        dialog.ShowWindow(vellum::SW_SHOWNORMAL);
        vellum::test::PumpUntil([] { return false; }, std::chrono::milliseconds(400));
        EXPECT_TRUE(dialog.IsWindowVisible());
        EXPECT_TRUE(window.IsWindowVisible());
        if (folder != nullptr) {
            const std::string path =
                std::string(folder) + "/customkey-over-keys-" + std::to_string(language) + ".png";
            // The rectangle saved is the main window's, so the picture shows the dialog over the
            // keys tab.
            EXPECT_TRUE(vellum::SaveScreenRect(window.GetWindowRect(), path));
        }
        // The dialog goes before its parent window.
        dialog.DestroyWindow();
        window.DestroyWindow();
    }
    SetLanguageId(kLanguageEnglish);
}

} // namespace
} // namespace kw
