/*
 * Translates key functions to and from the short text names a command line uses. Key codes are
 * keyboard usage numbers. KeyCodeToName makes a code's canonical name from ranges and tables, and
 * KeyCodeFromName searches those names first, then the texts drawn on keys. FunctionNames::Parse
 * turns a name such as "ctrl+A", "media:3" or "macro:NAME" into a KeyFunction with its type,
 * values and description; only macro names read the store. Name writes a stored KeyFunction back
 * as a name, falling back to numbered forms when none fits, and Help lists the forms Parse
 * accepts.
 */
#include "app/keys/FunctionNames.h"

#include "app/keys/KeyNames.h"
#include "base/TextConvert.h"

#include <charconv>
#include <optional>
#include <tuple>
#include <utility>

namespace kw {

namespace {

// The key function types built here; 2, 3 and 5 to 7 are the same numbers as CustomKeyCategory's
// combination, macro, mouse, media and shortcut.
constexpr int kTypeDisabled = 1;
constexpr int kTypeKey = 2;
constexpr int kTypeMacro = 3;
constexpr int kTypeMouse = 5;
constexpr int kTypeMedia = 6;
constexpr int kTypeShortcut = 7;
// Fn's code, which Parse never stores and Name writes as "key:175".
constexpr int kFnCode = 175;
constexpr int kLastKeyboardCode = 231;
// Parse accepts preset:1 to preset:15 and media:1 to media:7.
constexpr int kPresetCount = 15;
constexpr int kMediaCount = 7;
// media:N uses text id 229 + N, so media:1 shows text 230.
constexpr int kFirstMediaText = 230;

struct NamedCode {
    int code;
    const char* name;
};

// Every key code with a name, except the letters, digits and function keys, which are made.
constexpr NamedCode kKeyNames[] = {
    {40, "Enter"},
    {41, "Escape"},
    {42, "Backspace"},
    {43, "Tab"},
    {44, "Space"},
    {45, "Minus"},
    {46, "Equal"},
    {47, "LeftBracket"},
    {48, "RightBracket"},
    {49, "Backslash"},
    {50, "NonUsHash"},
    {51, "Semicolon"},
    {52, "Apostrophe"},
    {53, "Grave"},
    {54, "Comma"},
    {55, "Period"},
    {56, "Slash"},
    {57, "CapsLock"},
    {70, "PrintScreen"},
    {71, "ScrollLock"},
    {72, "Pause"},
    {73, "Insert"},
    {74, "Home"},
    {75, "PageUp"},
    {76, "Delete"},
    {77, "End"},
    {78, "PageDown"},
    {79, "Right"},
    {80, "Left"},
    {81, "Down"},
    {82, "Up"},
    {83, "NumLock"},
    {84, "NumpadDivide"},
    {85, "NumpadMultiply"},
    {86, "NumpadSubtract"},
    {87, "NumpadAdd"},
    {88, "NumpadEnter"},
    {98, "Numpad0"},
    {99, "NumpadDecimal"},
    {100, "NonUsBackslash"},
    {101, "Application"},
    {102, "Power"},
    {103, "NumpadEqual"},
    {135, "International1"},
    {136, "International2"},
    {137, "International3"},
    {138, "International4"},
    {139, "International5"},
    {175, "Fn"},
    {224, "LeftCtrl"},
    {225, "LeftShift"},
    {226, "LeftAlt"},
    {227, "LeftWin"},
    {228, "RightCtrl"},
    {229, "RightShift"},
    {230, "RightAlt"},
    {231, "RightWin"},
};

struct Consumer {
    int code;
    const char* name;
    int text; // the picker's description
};

// Consumer functions have codes after the keyboard's last, 231, and Parse stores them as type-2
// keys; `text` is the id given to KeyFunctionText::Text.
constexpr Consumer kConsumers[] = {
    {232, "media-player", 272},
    {233, "volume-down", 235},
    {234, "volume-up", 234},
    {235, "mute", 236},
    {236, "stop", 231},
    {237, "previous", 232},
    {238, "play-pause", 230},
    {239, "next", 233},
    {240, "mail", 271},
    {241, "browser-home", 273},
    {242, "calculator", 270},
    {243, "browser-back", 276},
    {244, "browser-forward", 277},
    {245, "browser-stop", 275},
    {246, "browser-refresh", 274},
    {247, "browser-search", 279},
    {248, "browser-favorites", 278},
    {249, "my-computer", 252},
};

struct MouseButton {
    int value;
    const char* name;
};

constexpr MouseButton kMouseButtons[] = {
    {1, "mouse-left"}, {2, "mouse-middle"}, {3, "mouse-right"}, {7, "mouse-back"}, {8, "mouse-forward"},
};

struct Modifier {
    int bit;
    const char* name;
    const wchar_t* text; // as the custom key dialog writes it
};

// In the order the custom key dialog joins them into a description.
constexpr Modifier kModifiers[] = {
    {kModifierShift, "shift", L"Shift"},
    {kModifierCtrl, "ctrl", L"Ctrl"},
    {kModifierWin, "win", L"Win"},
    {kModifierAlt, "alt", L"Alt"},
};
// In the order names are written.
constexpr int kModifierNameOrder[] = {kModifierCtrl, kModifierShift, kModifierAlt, kModifierWin};

// Lowers ASCII letters only, so names match without regard to case only in their ASCII letters;
// other bytes must be equal.
char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (Lower(a[i]) != Lower(b[i])) {
            return false;
        }
    }
    return true;
}

// A case-insensitive prefix test, so "MACRO:x" is taken like "macro:x".
bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && SameName(text.substr(0, prefix.size()), prefix);
}

// The whole of `text` as a decimal number, nothing else.
std::optional<int> Number(std::string_view text) {
    int value = 0;
    const char* end = text.data() + text.size();
    // from_chars takes a leading '-' but not '+' or spaces: "key:-4" gives -4 and then OutOfRange,
    // while "key:+4" or a number too large for int gives no value.
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || ptr != end) {
        return std::nullopt;
    }
    return value;
}

// Every bit in kModifierNameOrder has an entry here, so Name never receives null.
const Modifier* FindModifier(int bit) {
    for (const Modifier& modifier : kModifiers) {
        if (modifier.bit == bit) {
            return &modifier;
        }
    }
    return nullptr;
}

// The codes Parse accepts after "key:": 4 to 231 without Fn.
bool IsKeyboardCode(int code) {
    return code >= 4 && code <= kLastKeyboardCode && code != kFnCode;
}

} // namespace

// For example, 4 gives "A", 30 gives "1", 39 gives "0", 60 gives "F3", 104 gives "F13" and 89
// gives "Numpad1"; a code in no range or table gives an empty name.
std::string KeyCodeToName(int code) {
    if (code >= 4 && code <= 29) {
        return std::string(1, static_cast<char>('A' + code - 4));
    }
    if (code >= 30 && code <= 38) {
        return std::string(1, static_cast<char>('1' + code - 30));
    }
    if (code == 39) {
        return "0";
    }
    // Appended rather than concatenated: GCC 12 warns wrongly about "text" + std::to_string at -O2.
    const auto numbered = [](const char* prefix, int number) {
        std::string name = prefix;
        name += std::to_string(number);
        return name;
    };
    if (code >= 58 && code <= 69) {
        return numbered("F", code - 57);
    }
    if (code >= 104 && code <= 115) {
        return numbered("F", code - 91);
    }
    if (code >= 89 && code <= 97) {
        return numbered("Numpad", code - 88);
    }
    for (const NamedCode& entry : kKeyNames) {
        if (entry.code == code) {
            return entry.name;
        }
    }
    for (const Consumer& consumer : kConsumers) {
        if (consumer.code == code) {
            return consumer.name;
        }
    }
    return {};
}

// Codes come out in rising order, which is what lets the lower code win in KeyCodeFromName; each
// call builds a name for every code from 0 to kLastConsumerCode.
std::vector<int> NamedKeyCodes() {
    std::vector<int> codes;
    for (int code = 0; code <= kLastConsumerCode; ++code) {
        if (!KeyCodeToName(code).empty()) {
            codes.push_back(code);
        }
    }
    return codes;
}

// Canonical names are tried over all codes before any drawn text, so a canonical name resolves to
// its own code even if another key draws that text; each call rebuilds the list of named codes.
int KeyCodeFromName(std::string_view name) {
    if (name.empty()) {
        return 0;
    }
    const std::vector<int> codes = NamedKeyCodes();
    for (const int code : codes) {
        if (SameName(KeyCodeToName(code), name)) {
            return code;
        }
    }
    // The texts drawn on keys; where two keys share one ("1", "-") the lower code wins.
    for (const int code : codes) {
        const std::string drawn = ToUtf8(KeyCodeName(code));
        if (!drawn.empty() && SameName(drawn, name)) {
            return code;
        }
    }
    return 0;
}

// 0 means the code is not a consumer function; Parse uses this to refuse modifiers on consumer
// functions.
int ConsumerText(int code) {
    for (const Consumer& consumer : kConsumers) {
        if (consumer.code == code) {
            return consumer.text;
        }
    }
    return 0;
}

const char* FunctionNameErrorText(FunctionNameError error) {
    switch (error) {
    case FunctionNameError::None:
        return "ok";
    case FunctionNameError::Unknown:
        return "not a function name";
    case FunctionNameError::Modifier:
        return "modifiers are ctrl, shift, alt and win, before a key of the keyboard";
    case FunctionNameError::OutOfRange:
        return "the number is out of range (preset:1-15, media:1-7)";
    case FunctionNameError::MacroUnknown:
        return "no macro has this name";
    case FunctionNameError::MacroAmbiguous:
        return "several macros have this name";
    case FunctionNameError::MacroEmpty:
        return "the macro has no events to play";
    case FunctionNameError::StoreFailed:
        return "the store could not be read or written";
    }
    // Reached only for a value outside the enumerators.
    return "unknown";
}

FunctionNames::FunctionNames(ConfigStore& store, const KeyFunctionText& text, KeyLabelSource keyLabels)
    : store_(store), text_(text), keyLabels_(std::move(keyLabels)) {}

// Tried in order: the label source, the text drawn on the key, the canonical name, then "key:N".
// The result is therefore never empty.
std::wstring FunctionNames::KeyText(int code) const {
    std::wstring text = keyLabels_ ? keyLabels_(code) : std::wstring();
    if (text.empty()) {
        text = KeyCodeName(code);
    }
    if (text.empty()) {
        text = FromUtf8(KeyCodeToName(code));
    }
    return text.empty() ? L"key:" + std::to_wstring(code) : text;
}

// The description of a key with modifiers, as the custom key dialog builds it: the modifiers in the
// order Shift, Ctrl, Win, Alt, the later ones each as "+ Name", then " + " and the key.
std::wstring FunctionNames::CombinationText(int code, int modifiers) const {
    std::wstring text;
    for (const Modifier& modifier : kModifiers) {
        if ((modifiers & modifier.bit) != 0) {
            text += text.empty() ? modifier.text : std::wstring(L"+ ") + modifier.text;
        }
    }
    // KeyText never returns empty, so the key's text always ends the description, alone when there
    // is no modifier.
    return text.empty() ? KeyText(code) : text + L" + " + KeyText(code);
}

std::vector<FunctionNameHelp> FunctionNames::Help() const {
    auto text = [this](int id) { return ToUtf8(text_.Text(id)); };
    std::vector<FunctionNameHelp> help = {
        {"default", "the key's own function (removes the assignment)"},
        {"disable", text(KeyFunctionText::kDisabledText)},
        {"KEY", "another key, by its name (see the key names below)"},
        {"ctrl+shift+alt+win+KEY", "a key with modifiers, any of them in any order"},
        {"key:N", "the key of keyboard usage N, 4-231"},
    };
    for (const Consumer& consumer : kConsumers) {
        help.push_back({consumer.name,
                        text(consumer.text) + " (consumer function " + std::to_string(consumer.code) + ")"});
    }
    for (const MouseButton& button : kMouseButtons) {
        help.push_back({button.name, text(KeyFunctionText::MouseButtonText(button.value))});
    }
    // Presets use text id kShortcutWordText + N and media functions 229 + N, the same ids Parse
    // gives as descriptions.
    for (int value = 1; value <= kPresetCount; ++value) {
        help.push_back({"preset:" + std::to_string(value), text(KeyFunctionText::kShortcutWordText + value)});
    }
    for (int value = 1; value <= kMediaCount; ++value) {
        help.push_back({"media:" + std::to_string(value), text(kFirstMediaText + value - 1)});
    }
    help.push_back({"macro:NAME", "play the macro named NAME"});
    return help;
}

ParsedFunction FunctionNames::ParseMacro(std::string_view name) const {
    ParsedFunction parsed;
    std::vector<MacroRecord> macros;
    if (store_.ListMacros(macros) < 0) {
        parsed.error = FunctionNameError::StoreFailed;
        return parsed;
    }
    // Macro names compare exactly, case included, unlike the rest of Parse.
    const std::wstring wanted = FromUtf8(name);
    const MacroRecord* found = nullptr;
    int matches = 0;
    // The stored name first; the name as lists show it when no stored name matches.
    for (const bool shown : {false, true}) {
        for (const MacroRecord& macro : macros) {
            if ((shown ? text_.MacroDisplayName(macro.name) : macro.name) == wanted) {
                // The first match is kept, but every match is counted, so two macros of one name
                // give MacroAmbiguous rather than the first.
                found = matches == 0 ? &macro : found;
                ++matches;
            }
        }
        // The display-name pass runs only when no stored name matched, so display names never make
        // a stored-name match ambiguous.
        if (matches != 0) {
            break;
        }
    }
    if (matches != 1) {
        parsed.error = matches == 0 ? FunctionNameError::MacroUnknown : FunctionNameError::MacroAmbiguous;
        return parsed;
    }
    // A macro with no events is refused with MacroEmpty, and a failed count gives StoreFailed.
    const int events = store_.CountMacroEvents(found->macro_id);
    if (events <= 0) {
        parsed.error = events < 0 ? FunctionNameError::StoreFailed : FunctionNameError::MacroEmpty;
        return parsed;
    }
    parsed.function.macro_type = kTypeMacro;
    parsed.function.macro_value = found->macro_id;
    // The description is the name as lists show it, even when the stored name matched.
    parsed.function.macro_desc = text_.MacroDisplayName(found->name);
    return parsed;
}

ParsedFunction FunctionNames::Parse(std::string_view name) const {
    ParsedFunction parsed;
    KeyFunction& function = parsed.function;
    // restore with the function left at its defaults tells the caller to remove the assignment, as
    // Help's "default" entry describes; nothing is read from the store.
    if (SameName(name, "default")) {
        parsed.restore = true;
        return parsed;
    }
    if (SameName(name, "disable")) {
        function.macro_type = kTypeDisabled;
        function.macro_value = 1;
        function.macro_desc = text_.Text(KeyFunctionText::kDisabledText);
        return parsed;
    }
    // The prefix matches in any case; the rest, from the seventh character on, is the macro's
    // name.
    if (StartsWith(name, "macro:")) {
        return ParseMacro(name.substr(6));
    }
    for (const MouseButton& button : kMouseButtons) {
        if (SameName(name, button.name)) {
            function.macro_type = kTypeMouse;
            function.macro_value = button.value;
            function.macro_desc = text_.Text(KeyFunctionText::MouseButtonText(button.value));
            return parsed;
        }
    }
    // A name with either prefix ends here even on error: "preset:x" is Unknown and "preset:16" is
    // OutOfRange, and neither is tried as a key name.
    for (const auto& [prefix, type, count] : {std::tuple{"preset:", kTypeShortcut, kPresetCount},
                                              std::tuple{"media:", kTypeMedia, kMediaCount}}) {
        if (!StartsWith(name, prefix)) {
            continue;
        }
        const std::optional<int> value = Number(name.substr(std::string_view(prefix).size()));
        if (!value) {
            parsed.error = FunctionNameError::Unknown;
        } else if (*value < 1 || *value > count) {
            parsed.error = FunctionNameError::OutOfRange;
        } else {
            function.macro_type = type;
            function.macro_value = *value;
            // The preset's name for a shortcut; the function's text for a media function.
            function.macro_desc =
                text_.Text(type == kTypeShortcut ? KeyFunctionText::kShortcutWordText + *value
                                                 : kFirstMediaText + *value - 1);
        }
        return parsed;
    }

    // A key or consumer function, after any modifiers.
    int modifiers = 0;
    std::string_view rest = name;
    // Prefixes are stripped until a pass removes none, so any order works: "win+ctrl+A" loses
    // "win+" in the first pass and "ctrl+" in the second. A prefix goes only when something
    // follows it, and a repeated modifier sets its bit once.
    for (bool more = true; more;) {
        more = false;
        for (const Modifier& modifier : kModifiers) {
            const std::string prefix = std::string(modifier.name) + "+";
            if (StartsWith(rest, prefix) && rest.size() > prefix.size()) {
                modifiers |= modifier.bit;
                rest.remove_prefix(prefix.size());
                more = true;
            }
        }
    }
    // The key name is tried before "key:N"; a number after "key:" must be a keyboard code, so
    // "key:0" and "key:175" give OutOfRange.
    int code = KeyCodeFromName(rest);
    if (code == 0 && StartsWith(rest, "key:")) {
        const std::optional<int> value = Number(rest.substr(4));
        if (!value) {
            parsed.error = FunctionNameError::Unknown;
            return parsed;
        }
        if (!IsKeyboardCode(*value)) {
            parsed.error = FunctionNameError::OutOfRange;
            return parsed;
        }
        code = *value;
    }
    if (code == 0 || code == kFnCode) {
        // "hyper+A", "ctrl+": something before a "+" that is not a modifier, or nothing after it.
        const size_t plus = rest.find('+');
        parsed.error = plus != std::string_view::npos && plus > 0 ? FunctionNameError::Modifier
                                                                  : FunctionNameError::Unknown;
        return parsed;
    }
    // Consumer functions take no modifiers: "ctrl+mute" strips "ctrl+", finds mute's code and then
    // gives the Modifier error.
    const int consumerText = ConsumerText(code);
    if (consumerText != 0 && modifiers != 0) {
        parsed.error = FunctionNameError::Modifier;
        return parsed;
    }
    function.macro_type = kTypeKey;
    function.macro_value = code;
    function.macro_value2 = modifiers;
    // A consumer function's description is its picker text. A keyboard key's is the dialog-style
    // combination: "ctrl+shift+A" stores value 4, both modifier bits in macro_value2, and "Shift+
    // Ctrl + " followed by the key's text.
    function.macro_desc = consumerText != 0 ? text_.Text(consumerText) : CombinationText(code, modifiers);
    return parsed;
}

std::string FunctionNames::Name(const KeyFunction& function) const {
    const int value = function.macro_value;
    switch (function.macro_type) {
    case kTypeDisabled:
        return "disable";
    case kTypeKey: {
        std::string name;
        // Modifiers are written as ctrl, shift, alt, win whatever order they were given in, so
        // value 4 with the Ctrl and Shift bits gives "ctrl+shift+A".
        for (const int bit : kModifierNameOrder) {
            if ((function.macro_value2 & bit) != 0) {
                name += std::string(FindModifier(bit)->name) + "+";
            }
        }
        const std::string key = KeyCodeToName(value);
        // A code with no canonical name, and Fn, is written as "key:N".
        return name + (!key.empty() && value != kFnCode ? key : "key:" + std::to_string(value));
    }
    case kTypeMacro: {
        // The stored name is written, not the display name; a macro not found, or a failed read,
        // gives "macro-id:N".
        MacroRecord macro;
        if (store_.GetMacro(value, macro) == RowRead::Found) {
            return "macro:" + ToUtf8(macro.name);
        }
        return "macro-id:" + std::to_string(value);
    }
    case kTypeMouse:
        for (const MouseButton& button : kMouseButtons) {
            if (button.value == value) {
                return button.name;
            }
        }
        return "mouse:" + std::to_string(value);
    case kTypeMedia:
        return "media:" + std::to_string(value);
    case kTypeShortcut:
        return "preset:" + std::to_string(value);
    // Programs, addresses, texts and profile switches are named by their description.
    case 8:
        return "program:" + ToUtf8(function.macro_desc);
    case 9:
        return "web:" + ToUtf8(function.macro_desc);
    case 10:
        return "text:" + ToUtf8(function.macro_desc);
    case 11:
        return "profile:" + ToUtf8(function.macro_desc);
    case 12:
        return "item:" + std::to_string(value);
    // Any other type keeps its number and value, as in "type12" style names with a colon and the
    // value.
    default:
        return "type" + std::to_string(function.macro_type) + ":" + std::to_string(value);
    }
}

} // namespace kw
