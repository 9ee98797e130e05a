// The custom key dialog drawn on a real X server with the product's skin: the window shows, and
// with KW_CUSTOMKEY_SHOT=<folder> it is written there as PNG in English and Chinese for a look.

#include "app/exchange/MemoryFileChooser.h"
#include "app/keys/page/CustomKeyDlg.h"
#include "app/keys/page/PagePrompts.h"
#include "app/shell/Language.h"
#include "app/store/ConfigStore.h"
#include "tests/support/TestSupport.h"
#include "tests/ui/X11TestSupport.h"
#include "ui/framework/ScreenCapture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace kw {
namespace {

struct SilentPrompts : PagePrompts {
    bool Message(const std::wstring&, const std::wstring&, bool) override { return true; }
    void Menu(const std::vector<PromptMenuEntry>&, std::function<void(int)>) override {}
};

class CustomKeyDialogOnX : public vellum::test::RealXServer {};

TEST_F(CustomKeyDialogOnX, DrawsInBothLanguages) {
    test::ScopedEnv product{"KEYWRIGHT_PRODUCT_DIR", std::string(KW_SOURCE_DIR) + "/product"};
    test::TempDir dir;
    ConfigStore store;
    ASSERT_TRUE(store.OpenStore(dir.path(), L"KW-Test"));
    ProfileRecord record;
    record.name = L"P";
    const int profile = store.AddProfile(record);
    MemoryFileChooser files;
    SilentPrompts prompts;
    const char* folder = std::getenv("KW_CUSTOMKEY_SHOT");
    // The picture is read back from the test's own server.
    test::ScopedEnv display{"DISPLAY", server->Display()};
    for (const int language : {kLanguageEnglish, kLanguageChinese}) {
        SetLanguageId(language);
        for (const int category : {2, 7, 8}) {
            CustomKeyDlg dialog(store, files, prompts, 4, profile, category);
            ASSERT_TRUE(dialog.Open(0));
            dialog.ShowWindow(vellum::SW_SHOWNORMAL);
            vellum::test::PumpUntil([] { return false; }, std::chrono::milliseconds(400));
            EXPECT_TRUE(dialog.IsWindowVisible());
            if (folder != nullptr) {
                const std::string path = std::string(folder) + "/customkey-" + std::to_string(language) +
                                         "-" + std::to_string(category) + ".png";
                EXPECT_TRUE(vellum::SaveScreenRect(dialog.GetWindowRect(), path));
            }
            dialog.DestroyWindow();
        }
    }
    SetLanguageId(kLanguageEnglish);
}

} // namespace
} // namespace kw
