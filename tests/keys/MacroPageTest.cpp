// The macros tab in the main window, on a real store in a temporary folder: the list shows only
// what was stored, store failures are told to the user, recording from injected keys fills the
// event list and a stop stores it, and the event list's editing is stored.

#include "app/keys/macropage/MacroPage.h"
#include "app/exchange/MemoryFileChooser.h"
#include "app/keys/MemoryKeyCapture.h"
#include "app/shell/Language.h"
#include "app/shell/window/KeyboardDlg.h"
#include "app/store/ConfigStore.h"
#include "tests/support/TestSupport.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/controls/CRecordList.h"
#include "ui/controls/DListBox.h"
#include "ui/framework/ControlNotify.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kw {
namespace {

using namespace vellum;
using std::chrono::microseconds;

struct CountingHost : KeyPageHost {
    void PostKeyDownload() override {}
    void ApplyProfile() override { ++applies; }
    int applies = 0;
};

struct RecordedPrompts : PagePrompts {
    bool Message(const std::wstring&, const std::wstring& text, bool) override {
        messages.push_back(text);
        return true;
    }
    void Menu(const std::vector<PromptMenuEntry>&, std::function<void(int)>) override {}
    std::vector<std::wstring> messages;
};

class MacroPages : public vellum::test::OffscreenUi {
protected:
    void SetUp() override {
        OffscreenUi::SetUp();
        SetLanguageId(kLanguageEnglish);
        ASSERT_TRUE(store.OpenStore(dir.path(), L"KW-Test"));
        window.SetPage(PageSlot::Macros, &page, mainwindow::kTabMacros);
        window.AddDevice(L"KW-Test", 201);
        ASSERT_TRUE(window.Open());
        window.ShowWindow(SW_SHOWNORMAL);
        window.ShowConnection({ConnectionState::Connected, 0, 201});
        Settle();
    }
    void TearDown() override {
        window.DestroyWindow();
        OffscreenUi::TearDown();
    }

    void Press(unsigned id) { window.OnMessage(id, kNotifyClick, 0, 0); }
    std::vector<std::wstring> ListTexts() {
        std::vector<std::wstring> texts;
        for (int i = 0; i < page.List()->GetItemCount(); ++i) {
            texts.push_back(page.List()->GetItemText(i));
        }
        return texts;
    }
    // "type:vk:delay" per row of the event list, or per stored event of the selected macro.
    std::vector<std::string> Rows() {
        std::vector<std::string> rows;
        for (const RecordItem& item : page.Events()->GetRecordItems()) {
            rows.push_back(std::to_string(item.type) + ":" + std::to_string(item.value) + ":" +
                           std::to_string(item.delay));
        }
        return rows;
    }
    std::vector<std::string> Stored() {
        std::vector<MacroItem> items;
        store.ListMacroItems(page.SelectedMacro(), items);
        std::vector<std::string> rows;
        for (const MacroItem& item : items) {
            rows.push_back(std::to_string(item.type) + ":" + std::to_string(item.value) + ":" +
                           std::to_string(item.delay_time));
        }
        return rows;
    }
    void Refuse(const char* table) {
        const std::string sql = std::string("CREATE TRIGGER refuse BEFORE INSERT ON ") + table +
                                " BEGIN SELECT RAISE(ABORT, 'x'); END";
        ASSERT_EQ(store.Exec(sql.c_str()), 0);
    }
    void Allow() { ASSERT_EQ(store.Exec("DROP TRIGGER refuse"), 0); }

    test::TempDir dir;
    test::ScopedEnv product{"KEYWRIGHT_PRODUCT_DIR", std::string(KW_SOURCE_DIR) + "/product"};
    ConfigStore store;
    MainWindowActions actions;
    CountingHost host;
    RecordedPrompts prompts;
    MemoryKeyCapture capture;
    KeyboardDlg window{actions};
    // Captured keys are handed over at once, as if the user-interface thread ran them.
    MemoryFileChooser files;
    MacroPage page{store, host, prompts, capture, files, [](std::function<void()> task) { task(); }};
};

TEST_F(MacroPages, TheListShowsOnlyWhatWasStoredAndFailuresAreTold) {
    EXPECT_TRUE(ListTexts().empty());
    Press(MacroPage::kAddButton);
    Press(MacroPage::kAddButton);
    EXPECT_EQ(ListTexts(), (std::vector<std::wstring>{L"Macro 1", L"Macro 2"}));
    EXPECT_EQ(page.SelectedMacro(), static_cast<int>(page.List()->GetItemData(1)));

    const struct {
        const char* table;
        unsigned button;
    } cases[] = {{"t_macro_data", MacroPage::kAddButton}, {"t_macro_data", MacroPage::kCopyButton}};
    for (const auto& c : cases) {
        prompts.messages.clear();
        Refuse(c.table);
        Press(c.button);
        Allow();
        EXPECT_EQ(ListTexts().size(), 2u) << c.button;
        EXPECT_EQ(prompts.messages, (std::vector<std::wstring>{LoadText(349)})) << c.button;
    }
    // A copy that is stored appears, unselected.
    Press(MacroPage::kCopyButton);
    EXPECT_EQ(ListTexts().back(), L"Macro 2 - 1");

    // A refused rename keeps the stored name in the list and says why.
    prompts.messages.clear();
    page.List()->ModifyItemString(0, L"");
    window.OnMessage(MacroPage::kList, kNotifyEditEnded, 0, 0);
    EXPECT_EQ(ListTexts().front(), L"Macro 1");
    EXPECT_EQ(prompts.messages, (std::vector<std::wstring>{LoadText(330)}));
}

TEST_F(MacroPages, RecordingFillsTheListAndAStopStoresItWithHeldKeysReleased) {
    Press(MacroPage::kAddButton);
    Press(MacroPage::kStartButton);
    ASSERT_TRUE(page.Recording());
    ASSERT_TRUE(capture.Running());
    capture.Inject('A', true, microseconds(1'000'000));
    capture.Inject('A', false, microseconds(1'050'000));
    capture.Inject('B', true, microseconds(1'150'000)); // still down at the stop
    EXPECT_EQ(Rows(), (std::vector<std::string>{"2:65:50", "3:65:100", "2:66:0"}));
    EXPECT_TRUE(Stored().empty()) << "stored only at the stop";
    Press(MacroPage::kStopButton);
    EXPECT_FALSE(page.Recording());
    EXPECT_FALSE(capture.Running());
    ASSERT_EQ(Stored().size(), 4u);
    EXPECT_EQ(Stored()[3].substr(0, 5), "3:66:");
    EXPECT_EQ(Rows(), Stored());
}

TEST_F(MacroPages, ACaptureThatCannotStartLeavesThePageAsItWas) {
    Press(MacroPage::kAddButton);
    capture.SetAvailable(false);
    Press(MacroPage::kStartButton);
    EXPECT_FALSE(page.Recording());
    EXPECT_FALSE(capture.Running());
    EXPECT_FALSE(capture.Inject('A', true, microseconds(0)));
    EXPECT_TRUE(Rows().empty());
    // Once keys can be captured again, recording works.
    capture.SetAvailable(true);
    Press(MacroPage::kStartButton);
    EXPECT_TRUE(page.Recording());
    Press(MacroPage::kStopButton);
}

TEST_F(MacroPages, EditingTheEventsIsStoredAndAFailedSaveIsToldAndKeepsTheOldEvents) {
    Press(MacroPage::kAddButton);
    Press(MacroPage::kStartButton);
    capture.Inject('A', true, microseconds(0));
    capture.Inject('A', false, microseconds(20'000));
    capture.Inject('B', true, microseconds(40'000));
    capture.Inject('B', false, microseconds(60'000));
    Press(MacroPage::kStopButton);
    ASSERT_EQ(Stored(), (std::vector<std::string>{"2:65:20", "3:65:20", "2:66:20", "3:66:0"}));

    page.Events()->SetCurSel(2);
    Press(MacroPage::kUpButton);
    EXPECT_EQ(Stored(), (std::vector<std::string>{"2:65:20", "2:66:20", "3:65:20", "3:66:0"}));
    Press(MacroPage::kDeleteEventButton); // the moved row stays selected
    EXPECT_EQ(Stored(), (std::vector<std::string>{"2:65:20", "3:65:20", "3:66:0"}));

    prompts.messages.clear();
    Refuse("t_macrorecord");
    page.Events()->SetCurSel(0);
    Press(MacroPage::kDeleteEventButton);
    Allow();
    EXPECT_EQ(prompts.messages, (std::vector<std::wstring>{LoadText(349)}));
    EXPECT_EQ(Stored(), (std::vector<std::string>{"2:65:20", "3:65:20", "3:66:0"}));
}

} // namespace
} // namespace kw
