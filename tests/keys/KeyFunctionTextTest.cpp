// Descriptions and key tips of every function type, in English and Chinese.

#include "tests/keys/KeyTextTable.h"

#include <gtest/gtest.h>

namespace kw::test {
namespace {

// Builds a function record with only the type, the two values and the stored text set; every other
// field keeps its default, and value2 stays 0 unless given, as only the Ctrl+ Alt + A row does.
KeyFunction Function(int type, int value, const std::wstring& desc, int value2 = 0) {
    KeyFunction function;
    function.macro_type = type;
    function.macro_value = value;
    function.macro_value2 = value2;
    function.macro_desc = desc;
    return function;
}

// Rows with 1033 expect English and rows with 2052 Chinese. The macro rows trace the prefix rule:
// with 2052, "Macros!" gives "宏s!", so a leading "Macro" is swapped even inside a longer word.
// "macro 1" (other case), "Macr" (too short) and "My Macro" (not at the start) stay as stored.
// With 1033 a leading 宏 becomes "Macro", while "我的宏" and an empty text stay as they are.
TEST(KeyFunctionText, DescriptionsByTypeInBothLanguages) {
    struct Case {
        int language;
        KeyFunction function;
        std::wstring description;
    };
    const Case cases[] = {
        // Keys and picker items: the stored text.
        {1033, Function(2, 234, L"Volume up"), L"Volume up"},
        {2052, Function(2, 4, L"Ctrl+ Alt + A", 5), L"Ctrl+ Alt + A"},
        {1033, Function(12, 500, L"item"), L"item"},
        // Macros: the other language's word for "macro" becomes the user's word.
        {2052, Function(3, 1, L"Macro 1"), L"宏 1"},
        {2052, Function(3, 1, L"Macro"), L"宏"},
        {2052, Function(3, 1, L"Macros!"), L"宏s!"},
        {2052, Function(3, 1, L"macro 1"), L"macro 1"}, // exactly "Macro"
        {2052, Function(3, 1, L"Macr"), L"Macr"},
        {2052, Function(3, 1, L"宏 2"), L"宏 2"},
        {2052, Function(3, 1, L"My Macro"), L"My Macro"},
        {1033, Function(3, 1, L"宏 1"), L"Macro 1"},
        {1033, Function(3, 1, L"宏"), L"Macro"},
        {1033, Function(3, 1, L"Macro 1"), L"Macro 1"},
        {1033, Function(3, 1, L"我的宏"), L"我的宏"},
        {1033, Function(3, 1, L""), L""},
        // Mouse buttons: the button's text whatever is stored.
        {1033, Function(5, 1, L"x"), L"Left button"},
        {1033, Function(5, 2, L"x"), L"Middle button"},
        {1033, Function(5, 3, L"x"), L"Right button"},
        {1033, Function(5, 7, L"x"), L"Back button"},
        {1033, Function(5, 8, L"x"), L"Forward button"},
        {2052, Function(5, 1, L"x"), L"左键"},
        {2052, Function(5, 8, L"x"), L"前进键"},
        {1033, Function(5, 4, L"stored"), L"stored"},
        {1033, Function(5, 0, L"stored"), L"stored"},
        // Shortcut presets: the word and the preset's number.
        {1033, Function(7, 3, L"Cut (Ctrl+X)"), L"Shortcut 3"},
        {1033, Function(7, 15, L""), L"Shortcut 15"},
        {2052, Function(7, 1, L"全选 (Ctrl+A)"), L"快捷键 1"},
        // The rest: the stored text.
        {1033, Function(1, 1, L"Disable key"), L"Disable key"},
        {2052, Function(6, 1, L"播放/暂停"), L"播放/暂停"},
        {1033, Function(8, 3, L"gimp"), L"gimp"},
        {1033, Function(9, 4, L"https://example.org"), L"https://example.org"},
        {2052, Function(10, 5, L"你好"), L"你好"},
        {1033, Function(11, 6, L"Profile 2"), L"Profile 2"},
    };
    for (const Case& c : cases) {
        // All cases run inside one test, so the trace names the language, type and value of the
        // row that failed.
        SCOPED_TRACE(testing::Message() << c.language << " type " << c.function.macro_type << " value "
                                        << c.function.macro_value);
        EXPECT_EQ(KeyTexts(c.language).Description(c.function), c.description);
    }
}

// The title names the type, and the text is the description with the Description rules applied:
// mouse value 2 and shortcut 2 show their own text rather than "desc". A disabled key has an empty
// text. Types 0, 4, 11, 13 and -1 give no tip, with an empty title and text.
TEST(KeyFunctionText, TipTitleAndTextOfEveryType) {
    struct Case {
        int type;
        int value;
        bool shown;
        std::wstring title;
        std::wstring text;
    };
    const Case cases[] = {
        {1, 1, true, L"Disable key", L""}, // no text for a disabled key
        {2, 4, true, L"Key function", L"desc"},
        {3, 1, true, L"Macro", L"desc"},
        {5, 2, true, L"Mouse button", L"Middle button"},
        {6, 1, true, L"Media", L"desc"},
        {7, 2, true, L"Shortcut", L"Shortcut 2"},
        {8, 1, true, L"Run program", L"desc"},
        {9, 1, true, L"Open web page", L"desc"},
        {10, 1, true, L"Type text", L"desc"},
        {12, 600, true, L"Key function", L"desc"},
        // No tip, though the key is marked.
        {0, 1, false, L"", L""},
        {4, 1, false, L"", L""},
        {11, 1, false, L"", L""},
        {13, 1, false, L"", L""},
        {-1, 1, false, L"", L""},
    };
    // One English text source serves every row, and each tip is built from the stored text "desc",
    // so the rows show where that text passes through unchanged.
    const KeyFunctionText english = KeyTexts(1033);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const KeyTip tip = english.Tip(Function(c.type, c.value, L"desc"));
        EXPECT_EQ(tip.shown, c.shown);
        EXPECT_EQ(tip.title, c.title);
        EXPECT_EQ(tip.text, c.text);
    }
    // The Chinese macro tip uses the Chinese title word and the same prefix swap as Description:
    // "Macro 7" becomes "宏 7".
    const KeyTip chinese = KeyTexts(2052).Tip(Function(3, 1, L"Macro 7"));
    EXPECT_EQ(chinese.title, L"宏");
    EXPECT_EQ(chinese.text, L"宏 7");
}

// With null text sources the language falls back to 1033 and every looked-up text is empty. A
// mouse button gives "" rather than its stored "x", while a key's stored "A" still passes through.
TEST(KeyFunctionText, WithoutATextSourceEverythingIsEmptyButStoredTexts) {
    const KeyFunctionText none(nullptr, nullptr);
    EXPECT_EQ(none.Language(), 1033);
    EXPECT_EQ(none.Description(Function(5, 1, L"x")), L"");
    EXPECT_EQ(none.Description(Function(2, 4, L"A")), L"A");
    EXPECT_EQ(none.Tip(Function(2, 4, L"A")).title, L"");
}

} // namespace
} // namespace kw::test
