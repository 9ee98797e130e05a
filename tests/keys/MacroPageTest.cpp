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
#include "ui/controls/CRadioButton.h"
#include "ui/controls/CRecordList.h"
#include "ui/controls/DListBox.h"
#include "ui/controls/MComboBox.h"
#include "ui/controls/MEdit.h"
#include "ui/framework/ControlNotify.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace kw {
namespace {

using namespace vellum;
using std::chrono::microseconds;

// Host stub that counts ApplyProfile calls and ignores key download requests.
struct CountingHost : KeyPageHost {
    void PostKeyDownload() override {}
    void ApplyProfile() override { ++applies; }
    int applies = 0;
};

// Prompt stub that records each message text and answers true to every question; menus are dropped
// without calling their callback, so no menu choice is ever made.
struct RecordedPrompts : PagePrompts {
    bool Message(const std::wstring&, const std::wstring& text, bool) override {
        messages.push_back(text);
        return true;
    }
    void Menu(const std::vector<PromptMenuEntry>&, std::function<void(int)>) override {}
    std::vector<std::wstring> messages;
};

// Fixture that builds a real main window with the macros tab on an offscreen UI, a store in a
// temporary folder, and in-memory key capture and file choosing.
class MacroPages : public vellum::test::OffscreenUi {
protected:
    void SetUp() override {
        OffscreenUi::SetUp();
        // The language is set before anything loads texts, so list names and LoadText results in
        // every test are English.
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
        // The window is destroyed before OffscreenUi::TearDown, reversing the set-up order.
        window.DestroyWindow();
        OffscreenUi::TearDown();
    }

    // Sends a click notification for control id as if the user clicked it, with zero parameters.
    void Press(unsigned id) { window.OnMessage(id, kNotifyClick, 0, 0); }
    // Reads the macro list's visible names in row order.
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
    // Reads the selected macro's events back from the store in the same "type:value:delay" form as
    // Rows, so the two can be compared directly.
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
    // Installs a trigger named refuse that aborts every insert into table, making the store's
    // writes to it fail; only one can exist at a time, so Allow must run before the next Refuse or
    // the CREATE fails the assertion.
    void Refuse(const char* table) {
        const std::string sql = std::string("CREATE TRIGGER refuse BEFORE INSERT ON ") + table +
                                " BEGIN SELECT RAISE(ABORT, 'x'); END";
        // Exec returning 0 is taken as success.
        ASSERT_EQ(store.Exec(sql.c_str()), 0);
    }
    void Allow() { ASSERT_EQ(store.Exec("DROP TRIGGER refuse"), 0); }

    // Members are built in declaration order, so store, host, prompts, capture and files exist
    // before page, which is given them at construction, and actions exists before window.
    test::TempDir dir;
    // Points KEYWRIGHT_PRODUCT_DIR at the product folder in the source tree for the fixture's
    // lifetime.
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
    // A fresh store holds no macros, so the list starts empty.
    EXPECT_TRUE(ListTexts().empty());
    Press(MacroPage::kAddButton);
    Press(MacroPage::kAddButton);
    // Each add stores a new macro named by its count; after the second add the newest, row 1, is
    // selected.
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
        // The trigger is dropped before the checks so later presses can write again.
        Allow();
        EXPECT_EQ(ListTexts().size(), 2u) << c.button;
        EXPECT_EQ(prompts.messages, (std::vector<std::wstring>{LoadText(349)})) << c.button;
    }
    // A copy that is stored appears, unselected.
    Press(MacroPage::kCopyButton);
    // The copy of the selected Macro 2 gets the suffix " - 1" and is appended last.
    EXPECT_EQ(ListTexts().back(), L"Macro 2 - 1");

    // A refused rename keeps the stored name in the list and says why.
    prompts.messages.clear();
    // An empty name followed by an edit-ended notice asks the page to rename macro 0 to "", which
    // is refused with text 330 while the list shows the stored name again.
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
    // Injected times are in microseconds; the rows keep delays in milliseconds.
    capture.Inject('A', true, microseconds(1'000'000));
    capture.Inject('A', false, microseconds(1'050'000));
    capture.Inject('B', true, microseconds(1'150'000)); // still down at the stop
    // Each row's delay is the time until the next event: A down at 1,000,000 and up at 1,050,000
    // give 50, A up to B down at 1,150,000 gives 100, and B, the last event, gets 0. Type 2 is a
    // press and 3 a release.
    EXPECT_EQ(Rows(), (std::vector<std::string>{"2:65:50", "3:65:100", "2:66:0"}));
    EXPECT_TRUE(Stored().empty()) << "stored only at the stop";
    Press(MacroPage::kStopButton);
    EXPECT_FALSE(page.Recording());
    EXPECT_FALSE(capture.Running());
    // The stop appends a release for the still-held B, making four stored events; its delay is not
    // pinned, so only its first five characters are checked.
    ASSERT_EQ(Stored().size(), 4u);
    EXPECT_EQ(Stored()[3].substr(0, 5), "3:66:");
    // After the stop the list shows exactly what was stored, including the added release.
    EXPECT_EQ(Rows(), Stored());
}

TEST_F(MacroPages, ACaptureThatCannotStartLeavesThePageAsItWas) {
    Press(MacroPage::kAddButton);
    // Makes the capture refuse to start, so pressing start must not enter recording.
    capture.SetAvailable(false);
    Press(MacroPage::kStartButton);
    EXPECT_FALSE(page.Recording());
    EXPECT_FALSE(capture.Running());
    // Inject returns false while capture is not running, so no event can reach the list.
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
    // Events 20,000 µs apart give 20 ms delays on all but the last row, which gets 0.
    ASSERT_EQ(Stored(), (std::vector<std::string>{"2:65:20", "3:65:20", "2:66:20", "3:66:0"}));

    page.Events()->SetCurSel(2);
    // Up swaps row 2 with row 1, so B's press now comes before A's release; each delay moves with
    // its row.
    Press(MacroPage::kUpButton);
    EXPECT_EQ(Stored(), (std::vector<std::string>{"2:65:20", "2:66:20", "3:65:20", "3:66:0"}));
    // Row 1 is still selected after the move, so delete removes B's press.
    Press(MacroPage::kDeleteEventButton); // the moved row stays selected
    EXPECT_EQ(Stored(), (std::vector<std::string>{"2:65:20", "3:65:20", "3:66:0"}));

    prompts.messages.clear();
    Refuse("t_macrorecord");
    page.Events()->SetCurSel(0);
    // Deleting row 0 needs a write into t_macrorecord, which the trigger aborts; the stored events
    // must stay as they were and text 349 must be shown.
    Press(MacroPage::kDeleteEventButton);
    Allow();
    EXPECT_EQ(prompts.messages, (std::vector<std::wstring>{LoadText(349)}));
    EXPECT_EQ(Stored(), (std::vector<std::string>{"2:65:20", "3:65:20", "3:66:0"}));
}

TEST_F(MacroPages, TheNoteSaysWhyKeysCannotBeCaptured) {
    Press(MacroPage::kAddButton);
    const struct {
        CaptureFailure kind;
        int text;
    } cases[] = {{CaptureFailure::Refused, 348}, {CaptureFailure::NoSource, 354}};
    for (const auto& c : cases) {
        capture.SetAvailable(false, c.kind);
        Press(MacroPage::kStartButton);
        EXPECT_FALSE(page.Recording());
        // The note is found by control id and must be a font control whose title can be read.
        auto* note = dynamic_cast<MControlFont*>(window.GetControl(MacroPage::kCaptureNote));
        ASSERT_NE(note, nullptr);
        EXPECT_EQ(note->GetTitle(), LoadText(c.text)) << c.text;
    }
}

TEST_F(MacroPages, ImportAndExportGoThroughTheChosenFileAndTellTheResult) {
    // Nothing to export yet.
    Press(MacroPage::kExportButton);
    // With no macros, export shows text 540 and never asks for a file.
    EXPECT_EQ(prompts.messages, (std::vector<std::wstring>{LoadText(540)}));
    EXPECT_TRUE(files.questions.empty());

    Press(MacroPage::kAddButton);
    Press(MacroPage::kStartButton);
    capture.Inject('A', true, microseconds(0));
    capture.Inject('A', false, microseconds(30'000));
    Press(MacroPage::kStopButton);
    const std::vector<std::string> events = Stored();

    // The chosen file name, not the macro name, decides what the later import is called.
    const auto exported = dir.path() / "Typing.v2.xml";
    files.Answer(exported);
    prompts.messages.clear();
    Press(MacroPage::kExportButton);
    ASSERT_EQ(files.questions.size(), 1u);
    EXPECT_TRUE(files.questions[0].save);
    EXPECT_EQ(files.questions[0].filterName, LoadText(361));
    // The suggested file name is the selected macro's name with .xml appended.
    EXPECT_EQ(files.questions[0].suggested, L"Macro 1.xml");
    EXPECT_TRUE(std::filesystem::exists(exported));
    ASSERT_EQ(prompts.messages.size(), 1u);
    // rfind at position 0 checks only that the message starts with text 357, since more may follow
    // it.
    EXPECT_EQ(prompts.messages[0].rfind(LoadText(357), 0), 0u);

    // Read back as a new macro named after the file, added to the list but not selected.
    const int selected = page.SelectedMacro();
    prompts.messages.clear();
    Press(MacroPage::kImportButton);
    EXPECT_FALSE(files.questions.back().save);
    EXPECT_EQ(files.questions.back().filterName, LoadText(362));
    // The new macro is named Typing from the file Typing.v2.xml, not the stem Typing.v2.
    EXPECT_EQ(ListTexts(), (std::vector<std::wstring>{L"Macro 1", L"Typing"}));
    // The import leaves the selection unchanged, still on Macro 1.
    EXPECT_EQ(page.SelectedMacro(), selected);
    EXPECT_EQ(prompts.messages, (std::vector<std::wstring>{LoadText(359)}));
    page.List()->SetCurSel(1);
    // Selecting row 1 and sending a click makes the page switch to that macro, so Stored then
    // reads the imported events.
    window.OnMessage(MacroPage::kList, kNotifyClick, 0, 0);
    EXPECT_EQ(Stored(), events);

    // Failures say so, with the reason, and change nothing.
    const auto notXml = dir.path() / "broken.xml";
    {
        std::ofstream out(notXml);
        out << "not a macro";
    }
    const struct {
        unsigned button;
        FileChoice answer;
        int text; // 0: no message
    } failures[] = {
        {MacroPage::kImportButton, {FileChoice::Status::Chosen, notXml}, 360},
        {MacroPage::kImportButton, {FileChoice::Status::Chosen, dir.path() / "missing.xml"}, 360},
        {MacroPage::kExportButton, {FileChoice::Status::Chosen, dir.path() / "no" / "such" / "m.xml"}, 358},
        {MacroPage::kImportButton, {FileChoice::Status::Cancelled, {}}, 0},
        {MacroPage::kExportButton, {FileChoice::Status::Unavailable, {}}, 158},
    };
    // Each failure must leave the list at two macros; a cancel shows nothing, the others show one
    // message starting with the given text.
    for (const auto& failure : failures) {
        SCOPED_TRACE(failure.button);
        prompts.messages.clear();
        files.Answer(failure.answer);
        Press(failure.button);
        EXPECT_EQ(ListTexts().size(), 2u);
        if (failure.text == 0) {
            EXPECT_TRUE(prompts.messages.empty());
        } else {
            ASSERT_EQ(prompts.messages.size(), 1u);
            EXPECT_EQ(prompts.messages[0].rfind(LoadText(failure.text), 0), 0u);
        }
    }
    // The failed export into a missing folder did not create that folder.
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "no"));
}

TEST_F(MacroPages, InsertedKeysButtonsAndPausesGoAtTheEndOrAfterTheSelectionAndAreStored) {
    Press(MacroPage::kAddButton);
    // Visibility of the insert fields follows the chosen kind; keys are the default.
    auto shown = [&](unsigned id) { return window.GetControl(id)->IsVisible() != 0; };
    EXPECT_TRUE(shown(MacroPage::kInsertKey));
    EXPECT_FALSE(shown(MacroPage::kInsertMouse));
    EXPECT_FALSE(shown(MacroPage::kInsertDelay));

    // A key needs capturing first.
    Press(MacroPage::kInsertButton);
    // Inserting with no captured key shows text 364 and stores nothing.
    EXPECT_EQ(prompts.messages, (std::vector<std::wstring>{LoadText(364)}));
    EXPECT_TRUE(Stored().empty());

    // Opening the key box captures one key: the first press that recording would keep.
    window.OnMessage(MacroPage::kInsertKey, kNotifyEditStarted, 0, 0);
    ASSERT_TRUE(page.CapturingKey());
    capture.Inject(16, false, microseconds(0)); // a release
    capture.Inject(175, true, microseconds(0)); // volume up
    capture.Inject(16, true, microseconds(0));  // Shift
    // The release and the volume-up press are passed over and the Shift press is taken; capture
    // then stops, so a later key is not taken.
    EXPECT_FALSE(page.CapturingKey());
    EXPECT_FALSE(capture.Running());
    EXPECT_FALSE(capture.Inject('Z', true, microseconds(0)));
    // The captured Shift, injected as 16, is kept as 160.
    EXPECT_EQ(page.InsertKeyValue(), 160);
    // Leaving the tab while the key box waits lets the keyboard go.
    window.OnMessage(MacroPage::kInsertKey, kNotifyEditStarted, 0, 0);
    ASSERT_TRUE(capture.Running());
    // Hiding the tab mid-capture stops it without changing the key already chosen, which shows
    // again as "Shift" when the tab returns.
    page.OnShown(false);
    EXPECT_FALSE(capture.Running());
    EXPECT_FALSE(page.CapturingKey());
    page.OnShown(true);
    EXPECT_EQ(page.InsertKeyValue(), 160);
    EXPECT_EQ(dynamic_cast<MControlFont*>(window.GetControl(MacroPage::kInsertKey))->GetTitle(), L"Shift");

    Press(MacroPage::kInsertButton);
    // A key insertion adds a press and a release, each with a 10 ms delay.
    EXPECT_EQ(Rows(), (std::vector<std::string>{"2:160:10", "3:160:10"}));

    // A mouse button, at the end (the first choice is after the selection).
    auto* where = dynamic_cast<MComboBox*>(window.GetControl(MacroPage::kInsertWhere));
    // The box starts on choice 0; index 1 puts inserts at the end.
    EXPECT_EQ(where->GetCurSel(), 0);
    where->SetCurSel(1);
    auto* kind = dynamic_cast<CRadioButton*>(window.GetControl(MacroPage::kInsertMouseKind));
    // The radio is checked and then clicked, so the page sees the state a user click would leave.
    kind->SetCheck(1);
    Press(MacroPage::kInsertMouseKind);
    EXPECT_TRUE(shown(MacroPage::kInsertMouse));
    EXPECT_FALSE(shown(MacroPage::kInsertKey));
    auto* button = dynamic_cast<MComboBox*>(window.GetControl(MacroPage::kInsertMouse));
    ASSERT_GE(button->SelectData(MacroPage::kVkRightButton), 0);
    page.Events()->SetCurSel(0);
    Press(MacroPage::kInsertButton);
    // With "at the end" chosen, the selected row 0 does not matter: the right button's press and
    // release, value 2, follow the key rows.
    EXPECT_EQ(Rows(), (std::vector<std::string>{"2:160:10", "3:160:10", "2:2:10", "3:2:10"}));
    // The mouse button's release row is labelled with text 309.
    EXPECT_EQ(page.Events()->GetRecordItem(3)->text, LoadText(309));

    // Pauses: the delay field is checked.
    dynamic_cast<CRadioButton*>(window.GetControl(MacroPage::kInsertDelayKind))->SetCheck(1);
    Press(MacroPage::kInsertDelayKind);
    auto* delay = dynamic_cast<MEdit*>(window.GetControl(MacroPage::kInsertDelay));
    // Zero, empty and 10000 are rejected with a message and insert nothing; 250 inserts one pause
    // row.
    const struct {
        const wchar_t* text;
        bool inserted;
    } delays[] = {{L"0", false}, {L"", false}, {L"10000", false}, {L"250", true}};
    for (const auto& d : delays) {
        prompts.messages.clear();
        delay->SetEditText(d.text);
        const size_t before = Rows().size();
        Press(MacroPage::kInsertButton);
        EXPECT_EQ(Rows().size(), before + (d.inserted ? 1 : 0));
        EXPECT_EQ(prompts.messages.empty(), d.inserted);
    }
    // A pause is type 1 with value 0 and the typed delay.
    EXPECT_EQ(Rows().back(), "1:0:250");

    // After the selection, with the pause button.
    where->SetCurSel(0);
    delay->SetEditText(L"40");
    page.Events()->SetCurSel(0);
    Press(MacroPage::kInsertDelayButton);
    // With "after the selection" and row 0 selected, the 40 ms pause lands at row 1 and becomes
    // the selection.
    EXPECT_EQ(Rows(),
              (std::vector<std::string>{"2:160:10", "1:0:40", "3:160:10", "2:2:10", "3:2:10", "1:0:250"}));
    EXPECT_EQ(page.Events()->GetCurSel(), 1);
    // Every insertion above was stored as it was made, so the list and the store agree.
    EXPECT_EQ(Rows(), Stored());

    // A store that refuses keeps the stored events and says so.
    prompts.messages.clear();
    Refuse("t_macrorecord");
    Press(MacroPage::kInsertDelayButton);
    Allow();
    EXPECT_EQ(prompts.messages, (std::vector<std::wstring>{LoadText(349)}));
    // The refused pause leaves the six stored events.
    EXPECT_EQ(Stored().size(), 6u);
}

TEST_F(MacroPages, TheEventColumnsHaveHeadingsInEitherLanguage) {
    // The headings are checked once per language, with texts reloaded after each switch.
    for (const int language : {kLanguageEnglish, kLanguageChinese}) {
        SetLanguageId(language);
        page.ReloadTexts();
        const struct {
            unsigned id;
            int text;
        } heads[] = {{MacroPage::kHeadName, 368}, {MacroPage::kHeadKind, 369}, {MacroPage::kHeadDelay, 370}};
        for (const auto& head : heads) {
            auto* text = dynamic_cast<MControlFont*>(window.GetControl(head.id));
            ASSERT_NE(text, nullptr);
            // A non-empty expected text guards against both sides being empty and still equal.
            EXPECT_FALSE(LoadText(head.text).empty());
            EXPECT_EQ(text->GetTitle(), LoadText(head.text));
        }
    }
    // Leaves the language English, as SetUp set it.
    SetLanguageId(kLanguageEnglish);
}

} // namespace
} // namespace kw
