// Command-line names of keys and key functions: every name both ways, the records they stand for,
// what is refused, and macros looked up in a real store.

#include "app/keys/FunctionNames.h"
#include "app/keys/KeyNames.h"
#include "tests/keys/KeyTextTable.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <set>

namespace kw::test {
namespace {

// Checks how KeyNames maps key codes to names and how FunctionNames parses and names key
// functions. Macro lookups use a ConfigStore in a temporary directory, and descriptions come from
// English and Chinese text tables. Parse turns a name into a ParsedFunction holding either a
// KeyFunction record, a restore flag or a FunctionNameError; Name goes the other way, and stored
// functions are checked to survive Name then Parse. Macro names are resolved against the store's
// macros and the names shown for them in the table's language.
TEST(KeyNames, EveryCanonicalNameGivesItsCodeInAnyLetterCase) {
    // The codes that have a canonical name; each name must be unique and map back to its code.
    const std::vector<int> codes = NamedKeyCodes();
    ASSERT_FALSE(codes.empty());
    std::set<std::string> seen;
    for (const int code : codes) {
        const std::string name = KeyCodeToName(code);
        SCOPED_TRACE(name);
        EXPECT_TRUE(seen.insert(name).second) << "two codes share the name";
        std::string lower = name;
        std::string upper = name;
        // The cast to unsigned char keeps tolower and toupper defined for bytes above 127.
        for (char& c : lower) {
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        for (char& c : upper) {
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
        EXPECT_EQ(KeyCodeFromName(name), code);
        EXPECT_EQ(KeyCodeFromName(lower), code);
        EXPECT_EQ(KeyCodeFromName(upper), code);
    }
    // The whole keyboard: letters, digits, F1 to F24, the numpad, the modifiers, the consumer functions.
    for (int code = 4; code <= 115; ++code) {
        EXPECT_FALSE(KeyCodeToName(code).empty()) << code;
    }
    for (int code = 224; code <= 249; ++code) {
        EXPECT_FALSE(KeyCodeToName(code).empty()) << code;
    }
}

TEST(KeyNames, NamesAndDrawnTexts) {
    // Canonical names and the texts drawn on keys both parse, in any letter case. Anything else
    // gives 0, including a trailing space, a key: form or a combination.
    const std::pair<const char*, int> cases[] = {
        {"A", 4},
        {"z", 29},
        {"1", 30},
        {"0", 39},
        {"F5", 62},
        {"f12", 69},
        {"F13", 104},
        {"F24", 115},
        {"Escape", 41},
        {"Enter", 40},
        {"Backspace", 42},
        {"Minus", 45},
        {"Numpad7", 95},
        {"Numpad0", 98},
        {"NumpadEnter", 88},
        {"LeftCtrl", 224},
        {"RightWin", 231},
        {"Fn", 175},
        {"volume-up", 234},
        {"VOLUME-DOWN", 233},
        {"my-computer", 249},
        // Texts drawn on keys.
        {"ESC", 41},
        {"esc", 41},
        {"PG UP", 75},
        {"pg dn", 78},
        {"+=", 46},
        {"~`", 53},
        {"backspace", 42},
        {"CTRL", 224},
        {"rshift", 229},
        {"MENU", 101},
        {"*", 85},
        {"+", 87},
        {".", 99},
        {"PASE", 72},
        // Not keys.
        {"", 0},
        {"Hyper", 0},
        {"F25", 0},
        {"Numpad10", 0},
        {"A ", 0},
        {"key:4", 0},
        {"ctrl+A", 0},
    };
    for (const auto& [name, code] : cases) {
        EXPECT_EQ(KeyCodeFromName(name), code) << name;
    }
    // 0, 116 and 250 have no name.
    EXPECT_EQ(KeyCodeToName(0), "");
    EXPECT_EQ(KeyCodeToName(116), "");
    EXPECT_EQ(KeyCodeToName(250), "");
}

class FunctionNamesTest : public ::testing::Test {
protected:
    // Each test gets a fresh store, and macros are added per test.
    void SetUp() override { ASSERT_TRUE(store.OpenStore(dir.path(), L"K1")); }

    // A macro with `events` items; 0 gives an empty macro, which Parse refuses.
    int AddMacro(const std::wstring& name, int events) {
        const int macro = store.AddMacro(name);
        for (int i = 0; i < events; ++i) {
            EXPECT_GT(store.AddMacroItem(MacroItem{0, macro, 2, i, 65, 10, L"A"}), 0);
        }
        return macro;
    }

    TempDir dir;
    ConfigStore store;
    // The shown macro names and the descriptions depend on which of these tables a FunctionNames
    // gets.
    KeyFunctionText english = KeyTexts(1033);
    KeyFunctionText chinese = KeyTexts(2052);
};

TEST_F(FunctionNamesTest, EachNameGivesTheRecordThePageOrTheDialogStores) {
    struct Case {
        const char* name;
        int type;
        int value;
        int value2;
        std::wstring desc;
    };
    // Type 1 is disable, 2 a key, 5 a mouse button, 6 media and 7 a preset. value2 holds the
    // modifier bits Ctrl 1, Shift 2, Alt 4 and Win 8, so ctrl+shift is 3, win+shift 10, all four
    // 15, and a repeated ctrl still 1. The description names the modifiers Shift, Ctrl, Win, Alt
    // whatever the typed order, then gives the key's drawn text, its name when nothing is drawn,
    // or the typed form for a code without a name.
    const Case cases[] = {
        {"disable", 1, 1, 0, L"Disable key"},
        {"DISABLE", 1, 1, 0, L"Disable key"},
        {"B", 2, 5, 0, L"B"},
        {"F5", 2, 62, 0, L"F5"},
        {"Escape", 2, 41, 0, L"ESC"},
        {"Numpad7", 2, 95, 0, L"7"},
        {"RightWin", 2, 231, 0, L"RightWin"}, // nothing is drawn for it: its name
        {"key:100", 2, 100, 0, L"NonUsBackslash"},
        {"key:116", 2, 116, 0, L"key:116"},
        // Modifiers: the bits, and the text the custom key dialog writes (Shift, Ctrl, Win, Alt).
        {"ctrl+alt+A", 2, 4, 5, L"Ctrl+ Alt + A"},
        {"ctrl+shift+Escape", 2, 41, 3, L"Shift+ Ctrl + ESC"},
        {"alt+ctrl+a", 2, 4, 5, L"Ctrl+ Alt + A"},
        {"WIN+Shift+F5", 2, 62, 10, L"Shift+ Win + F5"},
        {"shift+ctrl+win+alt+Tab", 2, 43, 15, L"Shift+ Ctrl+ Win+ Alt + TAB"},
        {"ctrl+ctrl+A", 2, 4, 1, L"Ctrl + A"},
        {"ctrl++", 2, 87, 1, L"Ctrl + +"},
        {"ctrl++=", 2, 46, 1, L"Ctrl + +="},
        {"ctrl+LeftShift", 2, 225, 1, L"Ctrl + SHIFT"},
        // Consumer functions: the picker's description.
        {"volume-up", 2, 234, 0, L"Volume up"},
        {"mute", 2, 235, 0, L"Mute"},
        {"play-pause", 2, 238, 0, L"Play/Pause"},
        {"my-computer", 2, 249, 0, L"My computer"},
        // Mouse buttons, presets, media functions.
        {"mouse-left", 5, 1, 0, L"Left button"},
        {"mouse-middle", 5, 2, 0, L"Middle button"},
        {"mouse-right", 5, 3, 0, L"Right button"},
        {"mouse-back", 5, 7, 0, L"Back button"},
        {"mouse-forward", 5, 8, 0, L"Forward button"},
        {"preset:1", 7, 1, 0, L"Select all (Ctrl+A)"},
        {"preset:3", 7, 3, 0, L"Cut (Ctrl+X)"},
        {"Preset:15", 7, 15, 0, L"Close window (Alt+F4)"},
        {"media:1", 6, 1, 0, L"Play/Pause"},
        {"media:7", 6, 7, 0, L"Mute"},
    };
    const FunctionNames names(store, english);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ParsedFunction parsed = names.Parse(c.name);
        ASSERT_EQ(parsed.error, FunctionNameError::None) << FunctionNameErrorText(parsed.error);
        EXPECT_FALSE(parsed.restore);
        EXPECT_EQ(parsed.function.macro_type, c.type);
        EXPECT_EQ(parsed.function.macro_value, c.value);
        EXPECT_EQ(parsed.function.macro_value2, c.value2);
        EXPECT_EQ(parsed.function.macro_value3, 0);
        EXPECT_EQ(parsed.function.macro_desc, c.desc);
    }
    // "Default" gives no function, only the restore flag.
    const ParsedFunction restore = names.Parse("Default");
    EXPECT_EQ(restore.error, FunctionNameError::None);
    EXPECT_TRUE(restore.restore);
    // The same name with the Chinese table: the description follows the table.
    EXPECT_EQ(FunctionNames(store, chinese).Parse("volume-up").function.macro_desc, L"音量加");
}

TEST_F(FunctionNamesTest, EveryConsumerFunctionHasANameAndThePickersDescription) {
    // Code and description text id of the eighteen icon items.
    const std::pair<int, int> consumers[] = {
        {232, 272}, {233, 235}, {234, 234}, {235, 236}, {236, 231}, {237, 232},
        {238, 230}, {239, 233}, {240, 271}, {241, 273}, {242, 270}, {243, 276},
        {244, 277}, {245, 275}, {246, 274}, {247, 279}, {248, 278}, {249, 252},
    };
    const FunctionNames names(store, english);
    // Each consumer code's text id is what ConsumerText returns, and its canonical name parses to
    // a key record with that text as description; 231 and 250, just outside the range, give 0.
    for (const auto& [code, text] : consumers) {
        SCOPED_TRACE(code);
        EXPECT_EQ(ConsumerText(code), text);
        const ParsedFunction parsed = names.Parse(KeyCodeToName(code));
        EXPECT_EQ(parsed.function.macro_type, 2);
        EXPECT_EQ(parsed.function.macro_value, code);
        EXPECT_EQ(parsed.function.macro_desc, english.Text(text));
    }
    EXPECT_EQ(ConsumerText(231), 0);
    EXPECT_EQ(ConsumerText(250), 0);
}

TEST_F(FunctionNamesTest, RefusedNames) {
    // A modifier with no key, an unknown modifier, or one on a consumer function is a Modifier
    // error. A preset outside 1 to 15, media outside 1 to 7, or key:3, key:175 or key:232 is
    // OutOfRange. An empty, non-numeric or overflowing number is Unknown.
    const std::pair<const char*, FunctionNameError> cases[] = {
        {"", FunctionNameError::Unknown},
        {"bogus", FunctionNameError::Unknown},
        {"Fn", FunctionNameError::Unknown}, // the Fn key is no function
        {"ctrl+Fn", FunctionNameError::Unknown},
        {"ctrl+bogus", FunctionNameError::Unknown},
        {"ctrl+", FunctionNameError::Modifier},
        {"hyper+A", FunctionNameError::Modifier},
        {"ctrl+volume-up", FunctionNameError::Modifier},
        {"shift+mute", FunctionNameError::Modifier},
        {"preset:0", FunctionNameError::OutOfRange},
        {"preset:16", FunctionNameError::OutOfRange},
        {"preset:-1", FunctionNameError::OutOfRange},
        {"preset:", FunctionNameError::Unknown},
        {"preset:x", FunctionNameError::Unknown},
        {"preset:3x", FunctionNameError::Unknown},
        {"preset:99999999999", FunctionNameError::Unknown},
        {"media:0", FunctionNameError::OutOfRange},
        {"media:8", FunctionNameError::OutOfRange},
        {"key:3", FunctionNameError::OutOfRange},
        {"key:175", FunctionNameError::OutOfRange},
        {"key:232", FunctionNameError::OutOfRange},
        {"key:", FunctionNameError::Unknown},
        {"mouse-side", FunctionNameError::Unknown},
        {"macro:", FunctionNameError::MacroUnknown},
    };
    const FunctionNames names(store, english);
    for (const auto& [name, error] : cases) {
        SCOPED_TRACE(name);
        const ParsedFunction parsed = names.Parse(name);
        EXPECT_EQ(parsed.error, error) << FunctionNameErrorText(parsed.error);
        // Every refusal leaves an empty record and no restore flag.
        EXPECT_EQ(parsed.function.macro_type, 0);
        EXPECT_FALSE(parsed.restore);
    }
}

TEST_F(FunctionNamesTest, NamesOfStoredFunctionsParseBackToThem) {
    std::vector<KeyFunction> functions;
    // Builds one record for each function whose name should parse back to it.
    auto add = [&](int type, int value, int value2 = 0) {
        KeyFunction function;
        function.macro_type = type;
        function.macro_value = value;
        function.macro_value2 = value2;
        functions.push_back(function);
    };
    add(1, 1);
    for (int code = 4; code <= 249; ++code) {
        // 175 is the Fn key, which has no function name.
        if (code == 175) {
            continue;
        }
        add(2, code);
        // Modifiers are added only up to 231, since Parse refuses them on the consumer codes
        // above.
        if (code <= 231) {
            // Each single modifier bit, plus Ctrl with Alt (5) and all four (15).
            for (const int modifiers : {1, 2, 4, 8, 5, 15}) {
                add(2, code, modifiers);
            }
        }
    }
    for (const int button : {1, 2, 3, 7, 8}) {
        add(5, button);
    }
    for (int value = 1; value <= 15; ++value) {
        add(7, value);
    }
    for (int value = 1; value <= 7; ++value) {
        add(6, value);
    }
    const FunctionNames names(store, english);
    for (const KeyFunction& function : functions) {
        const std::string name = names.Name(function);
        SCOPED_TRACE(name);
        const ParsedFunction parsed = names.Parse(name);
        ASSERT_EQ(parsed.error, FunctionNameError::None) << FunctionNameErrorText(parsed.error);
        EXPECT_EQ(parsed.function.macro_type, function.macro_type);
        EXPECT_EQ(parsed.function.macro_value, function.macro_value);
        EXPECT_EQ(parsed.function.macro_value2, function.macro_value2);
    }
    KeyFunction program;
    program.macro_type = 8;
    program.macro_value = 3;
    program.macro_desc = L"编辑器";
    // A program is named from its description, but that name does not parse back.
    EXPECT_EQ(names.Name(program), "program:编辑器");
    EXPECT_EQ(names.Parse(names.Name(program)).error, FunctionNameError::Unknown);
}

TEST_F(FunctionNamesTest, MacrosByStoredOrShownName) {
    // The two "Twin" macros make that name ambiguous; "Empty" has no events.
    const int first = AddMacro(L"Macro 1", 2);
    const int chineseNamed = AddMacro(L"宏 2", 1);
    AddMacro(L"Empty", 0);
    AddMacro(L"Twin", 1);
    AddMacro(L"Twin", 1);
    const int utf8 = AddMacro(L"复制粘贴", 3);

    const FunctionNames inEnglish(store, english);
    const FunctionNames inChinese(store, chinese);
    struct Case {
        const FunctionNames& names;
        const char* name;
        int macro;
        std::wstring desc; // as the dialog shows the macro's name
    };
    // A macro matches by its stored name or by the name the chosen table shows for it, and the
    // description is always the shown name. "Macro 1" shows as "宏 1" in Chinese, and "宏 2" as
    // "Macro 2" in English; the "macro:" prefix ignores letter case.
    const Case cases[] = {
        {inEnglish, "macro:Macro 1", first, L"Macro 1"},
        {inChinese, "macro:Macro 1", first, L"宏 1"},
        {inChinese, "macro:宏 1", first, L"宏 1"}, // the name the Chinese list shows
        {inEnglish, "macro:宏 2", chineseNamed, L"Macro 2"},
        {inEnglish, "macro:Macro 2", chineseNamed, L"Macro 2"},
        {inEnglish, "MACRO:复制粘贴", utf8, L"复制粘贴"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ParsedFunction parsed = c.names.Parse(c.name);
        ASSERT_EQ(parsed.error, FunctionNameError::None) << FunctionNameErrorText(parsed.error);
        EXPECT_EQ(parsed.function.macro_type, 3);
        EXPECT_EQ(parsed.function.macro_value, c.macro);
        EXPECT_EQ(parsed.function.macro_desc, c.desc);
        // Naming the parsed record and parsing that name again finds the same macro.
        EXPECT_EQ(c.names.Parse(c.names.Name(parsed.function)).function.macro_value, c.macro);
    }
    // Macro names are matched with their letter case, so "macro 1" is unknown.
    EXPECT_EQ(inEnglish.Parse("macro:macro 1").error, FunctionNameError::MacroUnknown);
    EXPECT_EQ(inEnglish.Parse("macro:Nobody").error, FunctionNameError::MacroUnknown);
    EXPECT_EQ(inEnglish.Parse("macro:Empty").error, FunctionNameError::MacroEmpty);
    EXPECT_EQ(inEnglish.Parse("macro:Twin").error, FunctionNameError::MacroAmbiguous);

    KeyFunction gone;
    gone.macro_type = 3;
    gone.macro_value = 999;
    // A macro id with no macro behind it is named by the id.
    EXPECT_EQ(inEnglish.Name(gone), "macro-id:999");

    // Unreadable macros are a failure, not an unknown name.
    ASSERT_EQ(store.Exec("DROP TABLE t_macro_data"), 0);
    // With the table gone the lookup fails in the store and is reported as StoreFailed rather than
    // MacroUnknown.
    EXPECT_EQ(inEnglish.Parse("macro:Macro 1").error, FunctionNameError::StoreFailed);
}

} // namespace
} // namespace kw::test
