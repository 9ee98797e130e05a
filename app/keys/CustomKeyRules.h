#pragma once

// What the custom key dialog stores for a key, apart from any window: the function of each category
// (a key combination, a macro, a mouse button, a media function, a shortcut preset, a program, a web
// address, a text or a profile switch), the checks on what the user entered, and the write. The
// dialog fills a CustomKeyInput from its controls; keywright-cli can fill one from its arguments.
//
// The key row and, for programs, addresses, texts and profile switches, its extra row are written in
// one transaction, on Fn layer 0; the extra row of the function the key had before goes with it.

#include "app/store/ConfigStore.h"
#include "app/store/KeyFunction.h"

#include <string>

namespace kw {

// The categories, by the key function type they store.
enum CustomKeyCategory : int {
    kCategoryCombination = 2,
    kCategoryMacro = 3,
    kCategoryMouse = 5,
    kCategoryMedia = 6,
    kCategoryShortcut = 7,
    kCategoryProgram = 8,
    kCategoryWebAddress = 9,
    kCategoryText = 10,
    kCategoryProfile = 11,
};

struct CustomKeyInput {
    int category = 0;
    // Combination: the captured virtual key (0: none), its name, and the modifier bits.
    int capturedVk = 0;
    std::wstring keyText;
    int modifiers = 0;
    // Macro, mouse button, media function, preset, profile: the chosen entry (none: `chosen` false).
    bool chosen = false;
    int choice = 0;
    std::wstring choiceText;
    // Program (its file name), web address, text.
    std::wstring text;
    // Program: the full path chosen with the browse button.
    std::wstring programPath;
};

enum class CustomKeyResult {
    Stored,
    EmptyMacro,      // the macro has no events to play
    EmptyInput,      // nothing captured, chosen or entered
    TooLong,         // the text is longer than kMaxTextLength characters
    NoProgram,       // no program file was chosen
    UnknownCategory, // not one of 2..11 (4 included)
    NoKey,           // no key, or the Fn key
    LimitReached,    // KeyAssignments::kMaxAssignments counted assignments on layer 0
    StoreFailed,     // nothing was stored
};

class CustomKeyRules {
public:
    static constexpr int kModifierCtrl = 1;
    static constexpr int kModifierShift = 2;
    static constexpr int kModifierAlt = 4;
    static constexpr int kModifierWin = 8;
    // Longest program name, address or text, in characters; the dialog's edit holds no more.
    static constexpr int kMaxTextLength = 1000;
    // The layer the dialog writes.
    static constexpr int kLayer = 0;

    explicit CustomKeyRules(ConfigStore& store);

    // The description of a combination: the modifiers in the order Shift, Ctrl, Win, Alt, the
    // later ones each as "+ Name", then " + " and the key text; only the modifiers when there is no
    // key text.
    static std::wstring CombinationText(int modifiers, const std::wstring& keyText);
    // The key code stored for a captured virtual key (0 for none).
    static int CombinationCode(int capturedVk);

    // The checks that need no store: EmptyInput, TooLong, NoProgram, UnknownCategory or Stored.
    static CustomKeyResult Check(const CustomKeyInput& input);

    // Checks `input` and stores its function for `key` of `profile` on layer 0; `stored` gets the
    // record written. Nothing is written unless Stored.
    CustomKeyResult Store(int key, int profile, const CustomKeyInput& input, KeyFunction* stored = nullptr);

private:
    ConfigStore& store_;
};

const char* CustomKeyResultText(CustomKeyResult result);

} // namespace kw
