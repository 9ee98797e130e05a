#pragma once

// What the user reads about a key's function: its description and the tip of the key on the
// keyboard view, in the user's language. The texts come from a text source (the language files in
// the program, a table in tests), so this needs no shell.

#include "app/store/KeyFunction.h"

#include <functional>
#include <string>

namespace kw {

// The text of a language-file id in the user's language; empty when there is none.
using TextSource = std::function<std::wstring(int id)>;
// The user's language id (1033 English, 2052 Chinese).
using LanguageSource = std::function<int()>;

struct KeyTip {
    bool shown = false; // types without a tip still have their key marked
    std::wstring title;
    std::wstring text;
};

class KeyFunctionText {
public:
    static constexpr int kEnglish = 1033;
    static constexpr int kChinese = 2052;
    // Text ids.
    static constexpr int kDisabledText = 202;
    static constexpr int kMacroWordText = 331;
    static constexpr int kShortcutWordText = 700; // followed by the preset's number

    KeyFunctionText(TextSource texts, LanguageSource language);

    std::wstring Text(int id) const;
    int Language() const;

    // The description of a function: macro_desc, except for macros named with the other
    // language's word for "macro", mouse buttons (the button's text) and shortcut presets (the
    // word for shortcut and the preset's number).
    std::wstring Description(const KeyFunction& function) const;
    // The tip of a key with `function`: the type's title and, but for a disabled key, the description.
    KeyTip Tip(const KeyFunction& function) const;
    // The tip title's text id of a type; 0 for types without a tip.
    static int TipTitleText(int type);

    // A macro's name as lists show it: a name beginning with the other language's word for
    // "macro" ("Macro" shown in Chinese, "宏" in English) gets the user's word in its place.
    std::wstring MacroDisplayName(const std::wstring& name) const;
    // The text id naming mouse button `value` (1, 2, 3, 7, 8); 0 for other values.
    static int MouseButtonText(int value);

private:
    TextSource texts_;
    LanguageSource language_;
};

} // namespace kw
