#pragma once

// The names of keys and key functions on the command line, both ways.
//
// Keys: one canonical name per key code ("A", "5", "F5", "Escape", "Minus", "Numpad7", "LeftCtrl",
// "Fn", and "volume-up" and the like for the consumer functions 232-249), matched without regard
// to letter case; the texts drawn on keys (KeyCodeName: "ESC", "PG UP", ...) are accepted as well.
//
// Functions: "default", "disable", a key with optional modifiers ("B", "ctrl+shift+Escape"), a
// consumer function ("volume-up"), a mouse button ("mouse-left"), a shortcut preset ("preset:3"),
// a media function ("media:1") and a macro by name ("macro:NAME"). Each parses to the record the
// key page or the custom key dialog would store for it, description included.

#include "app/keys/KeyFunctionText.h"
#include "app/store/ConfigStore.h"
#include "app/store/KeyFunction.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kw {

// Modifier bits of a key combination (macro_value2 of type 2).
constexpr int kModifierCtrl = 1;
constexpr int kModifierShift = 2;
constexpr int kModifierAlt = 4;
constexpr int kModifierWin = 8;

// The canonical name of a key code; empty for codes without one.
std::string KeyCodeToName(int code);
// The key code of a canonical name or a drawn key text, any letter case; 0 when none.
int KeyCodeFromName(std::string_view name);
// Every key code that has a canonical name, ascending.
std::vector<int> NamedKeyCodes();

// The first key code and the last of the consumer functions.
constexpr int kFirstConsumerCode = 232;
constexpr int kLastConsumerCode = 249;
// The description text id of a consumer function (the picker's), 0 for other codes.
int ConsumerText(int code);

enum class FunctionNameError {
    None,
    Unknown,        // not a function name
    Modifier,       // a modifier that is not ctrl, shift, alt or win, or one before a non-key
    OutOfRange,     // preset:N, media:N or key:N with N outside what it takes
    MacroUnknown,   // no macro has this name
    MacroAmbiguous, // several macros have this name
    MacroEmpty,     // the macro has no events to play
    StoreFailed,    // the macros could not be read
};

struct ParsedFunction {
    FunctionNameError error = FunctionNameError::None;
    bool restore = false; // "default": the key gets its own function back
    // Type, values and description; profile, layer and key are the caller's.
    KeyFunction function;
};

// The text a key stands for in a description: the function picker's label for it in the program.
using KeyLabelSource = std::function<std::wstring(int code)>;

// One line of the list of function names.
struct FunctionNameHelp {
    std::string name;
    std::string meaning;
};

class FunctionNames {
public:
    // Keys are described by `keyLabels`; where it gives no text (or is null), by the text drawn on
    // the key, else by the key's name.
    FunctionNames(ConfigStore& store, const KeyFunctionText& text, KeyLabelSource keyLabels = nullptr);

    ParsedFunction Parse(std::string_view name) const;
    // The name of a stored function; Parse of it gives the function back for every type Parse
    // knows. Types it does not know are named by what they hold ("program:notepad").
    std::string Name(const KeyFunction& function) const;

    // The forms Parse accepts, with what they mean in the user's language, for `keys functions`.
    std::vector<FunctionNameHelp> Help() const;

private:
    ParsedFunction ParseMacro(std::string_view name) const;
    std::wstring KeyText(int code) const;
    // A key with modifiers, as the custom key dialog describes it.
    std::wstring CombinationText(int code, int modifiers) const;

    ConfigStore& store_;
    const KeyFunctionText& text_;
    KeyLabelSource keyLabels_;
};

const char* FunctionNameErrorText(FunctionNameError error);

} // namespace kw
