/*
 * Turns a stored key function into what the user reads: a description and a key tip, in the user's
 * language. Text ids are looked up through the text source and the language through the language
 * source, and either source may be empty. Tip picks a title id through TipTitleText and reuses
 * Description, which calls on MouseButtonText and MacroDisplayName for the mouse and macro types.
 */
#include "app/keys/KeyFunctionText.h"

#include <utility>

namespace kw {

namespace {

constexpr int kTypeDisabled = 1;
constexpr int kTypeMacro = 3;
constexpr int kTypeMouse = 5;
constexpr int kTypeShortcut = 7;

} // namespace

KeyFunctionText::KeyFunctionText(TextSource texts, LanguageSource language)
    : texts_(std::move(texts)), language_(std::move(language)) {}

std::wstring KeyFunctionText::Text(int id) const {
    // An empty source gives an empty string for every id, so a shortcut's description then becomes
    // just the preset's number.
    return texts_ ? texts_(id) : std::wstring();
}

int KeyFunctionText::Language() const {
    // Without a language source the user counts as English, so MacroDisplayName then rewrites only
    // names that begin with the Chinese word.
    return language_ ? language_() : kEnglish;
}

int KeyFunctionText::TipTitleText(int type) {
    // 0 means no tip. Types 2 and 12 share one title, and type 1 maps to the same id as
    // kDisabledText.
    switch (type) {
    case 1:
        return 202;
    case 2:
    case 12:
        return 205;
    case 3:
        return 206;
    case 5:
        return 207;
    case 6:
        return 208;
    case 7:
        return 209;
    case 8:
        return 210;
    case 9:
        return 211;
    case 10:
        return 212;
    default:
        return 0;
    }
}

int KeyFunctionText::MouseButtonText(int value) {
    switch (value) {
    case 1:
        return 220;
    case 2:
        return 222;
    case 3:
        return 223;
    case 7:
        return 227;
    case 8:
        return 228;
    default:
        return 0;
    }
}

std::wstring KeyFunctionText::MacroDisplayName(const std::wstring& name) const {
    static const std::wstring english = L"Macro";
    static const std::wstring chinese = L"宏";
    const int language = Language();
    // For example, "Macro3" shown in Chinese becomes the text of id 331 followed by "3". Any
    // language other than these two leaves the name unchanged.
    if (language == kChinese && name.starts_with(english)) {
        return Text(kMacroWordText) + name.substr(english.size());
    }
    if (language == kEnglish && name.starts_with(chinese)) {
        return Text(kMacroWordText) + name.substr(chinese.size());
    }
    return name;
}

std::wstring KeyFunctionText::Description(const KeyFunction& function) const {
    switch (function.macro_type) {
    case kTypeMacro:
        return MacroDisplayName(function.macro_desc);
    case kTypeMouse:
        // A button value without a text id (0) falls back to the stored description.
        if (const int text = MouseButtonText(function.macro_value); text != 0) {
            return Text(text);
        }
        return function.macro_desc;
    case kTypeShortcut:
        // For example, preset 4 reads as the text of id 700 followed by "4".
        return Text(kShortcutWordText) + std::to_wstring(function.macro_value);
    default:
        return function.macro_desc;
    }
}

KeyTip KeyFunctionText::Tip(const KeyFunction& function) const {
    KeyTip tip;
    const int title = TipTitleText(function.macro_type);
    // Types without a title keep the default tip: not shown, with an empty title and text.
    if (title == 0) {
        return tip;
    }
    tip.shown = true;
    tip.title = Text(title);
    // A disabled key's tip carries only the title.
    if (function.macro_type != kTypeDisabled) {
        tip.text = Description(function);
    }
    return tip;
}

} // namespace kw
