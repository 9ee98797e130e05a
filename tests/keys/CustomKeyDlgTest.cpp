// The custom key dialog off-screen on a real store: the controls each category shows and the values
// it offers, a combination captured from the dialog's own key events, the program chosen with the
// file chooser, OK storing the function (or refusing with the empty-macro message and staying
// open), and closing without OK storing nothing.

#include "app/keys/page/CustomKeyDlg.h"
#include "app/exchange/MemoryFileChooser.h"
#include "app/keys/KeyNames.h"
#include "app/keys/page/PagePrompts.h"
#include "app/shell/Language.h"
#include "app/store/ConfigStore.h"
#include "base/TextConvert.h"
#include "tests/support/TestSupport.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/controls/CCheckButton.h"
#include "ui/controls/MButton.h"
#include "ui/controls/MComboBox.h"
#include "ui/controls/MEdit.h"
#include "ui/framework/ControlNotify.h"
#include "ui/framework/InputEvents.h"
#include "ui/framework/WindowApi.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace kw {
namespace {

using namespace vellum;

// The key the dialog edits; the combination test expects this same 4 as the stored value after
// capturing A.
constexpr int kKeyA = 4;

// Each message is kept as "title|text" and answered as accepted, so a test can compare the exact
// prompts the dialog raised.
struct RecordedPrompts : PagePrompts {
    bool Message(const std::wstring& title, const std::wstring& text, bool) override {
        messages.push_back(title + L"|" + text);
        return true;
    }
    void Menu(const std::vector<PromptMenuEntry>&, std::function<void(int)>) override {}
    std::vector<std::wstring> messages;
};

class CustomKeyDialog : public vellum::test::OffscreenUi {
protected:
    // The second profile's name is the one category 11 offers to switch to. The check on text 206
    // makes sure the expected empty-macro message cannot match an empty string.
    void SetUp() override {
        OffscreenUi::SetUp();
        SetLanguageId(kLanguageEnglish);
        ASSERT_TRUE(store.OpenStore(dir.path(), L"KW-Test"));
        ProfileRecord record;
        record.name = L"Work";
        profile = store.AddProfile(record);
        record.name = L"游戏";
        other = store.AddProfile(record);
        ASSERT_GT(other, 0);
        ASSERT_FALSE(LoadText(206).empty());
    }
    // A window still open at the end of a test is destroyed before the UI fixture is torn down.
    void TearDown() override {
        if (dialog && dialog->GetSafeHwnd()) {
            dialog->DestroyWindow();
        }
        dialog.reset();
        OffscreenUi::TearDown();
        SetLanguageId(kLanguageEnglish);
    }

    // Any earlier dialog window is destroyed before a new dialog replaces it, so tests can reopen
    // with another category.
    CustomKeyDlg& Open(int category) {
        if (dialog && dialog->GetSafeHwnd()) {
            dialog->DestroyWindow();
        }
        dialog = std::make_unique<CustomKeyDlg>(store, files, prompts, kKeyA, profile, category);
        EXPECT_TRUE(dialog->Open(0));
        dialog->ShowWindow(SW_SHOWNORMAL);
        Settle();
        return *dialog;
    }
    bool Shown(MControl* control) { return control != nullptr && control->IsVisible(); }
    std::vector<std::wstring> Values() {
        std::vector<std::wstring> texts;
        for (int i = 0; i < dialog->ValueList()->GetCount(); ++i) {
            texts.push_back(dialog->ValueList()->GetItemText(i));
        }
        return texts;
    }
    // Lists the functions stored for the fixture's profile on layer 0; a negative return from the
    // store fails the test.
    std::vector<KeyFunction> Rows() {
        std::vector<KeyFunction> rows;
        EXPECT_GE(store.ListKeyFunctions(profile, 0, rows), 0);
        return rows;
    }
    // Whether the dialog asked to close with `result`; its pending messages are taken.
    bool Closed(WPARAM result) {
        // A zero handle reads as not closed. At most 1000 pending messages are taken, and a match
        // anywhere among them counts.
        const HWND hwnd = dialog->GetSafeHwnd();
        bool closed = false;
        MSG msg;
        for (int i = 0; hwnd != 0 && i < 1000 && PeekMessageW(msg, hwnd, true); ++i) {
            closed = closed || (msg.message == WM_USER_CLOSE_WINDOW && msg.wParam == result);
        }
        return closed;
    }
    // The click reaches the dialog as a control notification for the OK button, without any mouse
    // event.
    void ClickOk() { dialog->OnMessage(CustomKeyDlg::kOk, kNotifyClick, 0, 0); }
    // Whether the dialog asked to close with OK.
    bool ClosedWithOk() { return Closed(IDOK); }

    test::ScopedEnv product{"KEYWRIGHT_PRODUCT_DIR", std::string(KW_SOURCE_DIR) + "/product"};
    test::TempDir dir;
    ConfigStore store;
    MemoryFileChooser files;
    RecordedPrompts prompts;
    std::unique_ptr<CustomKeyDlg> dialog;
    int profile = 0;
    int other = 0;
};

// The macro added here is the single entry category 3 lists.
TEST_F(CustomKeyDialog, EachCategoryShowsItsControlsAndValues) {
    const int macro = store.AddMacro(L"宏1");
    ASSERT_GT(macro, 0);
    const struct {
        int category;
        bool values;
        bool edit;
        bool modifiers;
        bool browse;
        std::vector<std::wstring> entries;
    } cases[] = {
        {2, false, true, true, false, {}},
        // English shows the Chinese word for macro in its own language.
        {3, true, false, false, false, {LoadText(331) + L"1"}},
        {5,
         true,
         false,
         false,
         false,
         {LoadText(220), LoadText(222), LoadText(223), LoadText(227), LoadText(228)}},
        {6,
         true,
         false,
         false,
         false,
         {LoadText(230), LoadText(231), LoadText(232), LoadText(233), LoadText(234), LoadText(235),
          LoadText(236)}},
        {8, false, true, false, true, {}},
        {9, false, true, false, false, {}},
        {10, false, true, false, false, {}},
        // The other profiles to switch to.
        {11, true, false, false, false, {L"游戏"}},
    };
    // Each case opens a new dialog. The first row is selected when the list has entries, and
    // nothing is selected (-1) when it has none.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.category);
        CustomKeyDlg& dlg = Open(c.category);
        EXPECT_EQ(dlg.Category(), c.category);
        EXPECT_EQ(Shown(dlg.ValueList()), c.values);
        EXPECT_EQ(Shown(dlg.Edit()), c.edit);
        EXPECT_EQ(Shown(dlg.BrowseButton()), c.browse);
        for (const unsigned id :
             {CustomKeyDlg::kShift, CustomKeyDlg::kCtrl, CustomKeyDlg::kWin, CustomKeyDlg::kAlt}) {
            EXPECT_EQ(Shown(dlg.Modifier(id)), c.modifiers) << id;
        }
        EXPECT_EQ(Values(), c.entries);
        EXPECT_EQ(dlg.ValueList()->GetCurSel(), c.entries.empty() ? -1 : 0);
        dlg.DestroyWindow();
    }
    // The presets: fifteen, the first selected.
    Open(7);
    // Fifteen presets: the list runs from text 701 to text 715.
    ASSERT_EQ(Values().size(), 15u);
    EXPECT_EQ(Values().front(), LoadText(701));
    EXPECT_EQ(Values().back(), LoadText(715));
}

TEST_F(CustomKeyDialog, ACombinationIsCapturedFromTheDialogsKeyEvents) {
    CustomKeyDlg& dlg = Open(2);
    const HWND hwnd = dlg.GetSafeHwnd();
    // Each press posts a key down, a character and a key up, then dispatches them, as real typing
    // would deliver them.
    auto press = [&](UINT vk) {
        PostMessageW(hwnd, WM_KEYDOWN, vk, 1);
        PostMessageW(hwnd, WM_CHAR, L'x', 1);
        PostMessageW(hwnd, WM_KEYUP, vk, 1);
        DispatchPendingMessages();
    };
    // Before the edit opens, keys are not captured.
    press('A');
    EXPECT_EQ(dlg.CapturedKey(), 0);

    // Keys are captured only after the edit reports that editing started.
    dlg.OnMessage(CustomKeyDlg::kEdit, kNotifyEditStarted, 0, 0);
    ASSERT_TRUE(dlg.Capturing());
    press('A');
    EXPECT_EQ(dlg.CapturedKey(), 'A');
    const std::wstring name = dlg.Edit()->GetTitle();
    EXPECT_FALSE(name.empty());
    // The side-specific Shift, Ctrl and Alt (and the generic ones, named as those) leave the key.
    for (const UINT modifier : {160u, 161u, 162u, 163u, 164u, 165u, 16u, 17u, 18u}) {
        press(modifier);
        EXPECT_EQ(dlg.CapturedKey(), 'A') << modifier;
    }
    press(19); // Pause, named by the program itself
    EXPECT_EQ(dlg.CapturedKey(), 19);
    EXPECT_EQ(dlg.Edit()->GetTitle(), L"Pause");
    // This A is captured while the edit is open; after editing ends, the Pause press that follows
    // is ignored and A stays.
    press('A');
    dlg.OnMessage(CustomKeyDlg::kEdit, kNotifyEditEnded, 0, 0);
    EXPECT_FALSE(dlg.Capturing());
    press(19);
    EXPECT_EQ(dlg.CapturedKey(), 'A');

    // Ctrl with Alt is stored as 5 in macro_value2, and Win alone as 8 in the next test.
    dlg.Modifier(CustomKeyDlg::kCtrl)->SetCheck(1);
    dlg.Modifier(CustomKeyDlg::kAlt)->SetCheck(1);
    ClickOk();
    EXPECT_TRUE(ClosedWithOk());
    const std::vector<KeyFunction> rows = Rows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].macro_type, 2);
    EXPECT_EQ(rows[0].macro_value, kKeyA);
    EXPECT_EQ(rows[0].macro_value2, 5);
    EXPECT_EQ(rows[0].macro_desc, L"Ctrl+ Alt + " + name);
    EXPECT_EQ(rows[0].fn_layer, 0);
}

// With no key captured and no modifier checked, OK neither closes the dialog nor stores a row.
TEST_F(CustomKeyDialog, ACombinationWithNothingCapturedOrCheckedStaysOpen) {
    Open(2);
    ClickOk();
    EXPECT_FALSE(ClosedWithOk());
    EXPECT_TRUE(Rows().empty());
    // A modifier alone is stored with its bits.
    dialog->Modifier(CustomKeyDlg::kWin)->SetCheck(1);
    ClickOk();
    EXPECT_TRUE(ClosedWithOk());
    ASSERT_EQ(Rows().size(), 1u);
    EXPECT_EQ(Rows()[0].macro_value2, 8);
    EXPECT_EQ(Rows()[0].macro_desc, L"Win");
}

// Both refusals raise the same prompt, title 206 with text 293: first with no macro to choose,
// then with a macro that holds no events.
TEST_F(CustomKeyDialog, AnEmptyMacroIsRefusedWithItsMessage) {
    // No macro at all, then a macro without events.
    Open(3);
    ClickOk();
    store.AddMacro(L"Empty");
    Open(3);
    ASSERT_EQ(Values().size(), 1u);
    ClickOk();
    const std::wstring message = LoadText(206) + L"|" + LoadText(293);
    EXPECT_EQ(prompts.messages, (std::vector<std::wstring>{message, message}));
    EXPECT_FALSE(ClosedWithOk());
    EXPECT_TRUE(Rows().empty());
}

TEST_F(CustomKeyDialog, TheProgramIsChosenWithTheFileChooser) {
    Open(8);
    // Typed names are not programs: the edit is read-only, and OK wants a chosen file.
    EXPECT_EQ(dialog->Edit()->GetReadOnly(), 1);
    ClickOk();
    EXPECT_FALSE(ClosedWithOk());

    // Cancelled, and a file that does not exist: nothing changes.
    files.Answer(FileChoice{FileChoice::Status::Cancelled, {}});
    dialog->OnMessage(CustomKeyDlg::kBrowse, kNotifyClick, 0, 0);
    files.Answer(dir / "missing");
    dialog->OnMessage(CustomKeyDlg::kBrowse, kNotifyClick, 0, 0);
    EXPECT_EQ(dialog->ProgramPath(), L"");
    EXPECT_EQ(dialog->Edit()->GetTitle(), L"");
    ASSERT_EQ(files.questions.size(), 2u);
    EXPECT_EQ(files.questions[0].title, LoadText(218));

    // The edit shows only the file name, while the full path is kept as the parameter of the extra
    // row that macro_value points to.
    const auto program = dir / "编辑器";
    std::ofstream(program) << "#!/bin/sh\n";
    files.Answer(program);
    dialog->OnMessage(CustomKeyDlg::kBrowse, kNotifyClick, 0, 0);
    EXPECT_EQ(dialog->Edit()->GetTitle(), L"编辑器");
    ClickOk();
    EXPECT_TRUE(ClosedWithOk());
    const std::vector<KeyFunction> rows = Rows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].macro_type, 8);
    EXPECT_EQ(rows[0].macro_desc, L"编辑器");
    std::wstring desc;
    std::wstring param;
    int type = 0;
    ASSERT_EQ(store.GetKeyExtra(rows[0].macro_value, desc, param, type), RowRead::Found);
    EXPECT_EQ(param, WideFromPath(program));
}

// Apply is called directly, without a click. The value is not checked for the two text categories,
// whose case value is 0.
TEST_F(CustomKeyDialog, ChoicesAndTextsAreStoredOnOk) {
    const struct {
        int category;
        int row; // the value list's row, -1 for the edit
        std::wstring text;
        int value;
        std::wstring desc;
    } cases[] = {
        {5, 3, L"", 7, LoadText(227)},   {6, 4, L"", 5, LoadText(234)},
        {7, 14, L"", 15, LoadText(715)}, {9, -1, L"https://example.org/", 0, L"https://example.org/"},
        {10, -1, L"你好", 0, L"你好"},   {11, 0, L"", 0, L"游戏"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.category);
        CustomKeyDlg& dlg = Open(c.category);
        if (c.row >= 0) {
            ASSERT_TRUE(dlg.ValueList()->SetCurSel(c.row));
        } else {
            dlg.Edit()->SetEditText(c.text.c_str());
        }
        const CustomKeyResult applied = dialog->Apply();
        EXPECT_EQ(applied, CustomKeyResult::Stored) << CustomKeyResultText(applied);
        EXPECT_TRUE(ClosedWithOk());
        const std::vector<KeyFunction> rows = Rows();
        // A single row after each case shows that storing for the same key replaces the row stored
        // before.
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].macro_type, c.category);
        EXPECT_EQ(rows[0].macro_desc, c.desc);
        if (c.value != 0) {
            EXPECT_EQ(rows[0].macro_value, c.value);
        }
        dlg.DestroyWindow();
    }
    std::wstring desc;
    std::wstring param;
    int type = 0;
    // The last case leaves the profile switch, whose extra row holds the id of the other profile
    // as its parameter.
    ASSERT_EQ(store.GetKeyExtra(Rows()[0].macro_value, desc, param, type), RowRead::Found);
    EXPECT_EQ(param, std::to_wstring(other));
}

// The close button asks to close with IDCANCEL and stores none of the typed text.
TEST_F(CustomKeyDialog, ClosingWithoutOkStoresNothing) {
    Open(10);
    dialog->Edit()->SetEditText(L"text");
    dialog->OnMessage(CustomKeyDlg::kClose, kNotifyClick, 0, 0);
    EXPECT_TRUE(Closed(IDCANCEL));
    EXPECT_TRUE(Rows().empty());
}

} // namespace
} // namespace kw
