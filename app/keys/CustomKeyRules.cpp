/*
 * Checks a CustomKeyInput and turns it into a KeyFunction row for one key on layer 0. Check runs
 * the rules that need no store. Store repeats them and checks the key. Then, under the store's
 * lock and inside one transaction, it adds any extra row and hands the row to KeyAssignments, so
 * the key page's limit and replacement rules apply. Last, it reads the written row back and
 * commits. Every early return inside Store comes before Commit. CombinationText and
 * CombinationCode build a combination's description and code for the dialog as well as for Store.
 */
#include "app/keys/CustomKeyRules.h"

#include "app/keys/KeyAssignments.h"
#include "app/keys/KeyNames.h"
#include "app/store/SQLiteAutoTransaction.h"

#include <mutex>

namespace kw {

namespace {

struct Modifier {
    int bit;
    const wchar_t* name;
};
// In the order the description names them.
constexpr Modifier kModifiers[] = {
    {CustomKeyRules::kModifierShift, L"Shift"},
    {CustomKeyRules::kModifierCtrl, L"Ctrl"},
    {CustomKeyRules::kModifierWin, L"Win"},
    {CustomKeyRules::kModifierAlt, L"Alt"},
};

// The categories whose input is a chosen entry rather than captured or typed text; type 4, absent
// from the enum, is not among them.
bool ChoiceCategory(int category) {
    return category == kCategoryMacro || category == kCategoryMouse || category == kCategoryMedia ||
           category == kCategoryShortcut || category == kCategoryProfile;
}

// Counts wide characters, so with kMaxTextLength 1000 a text of 1000 passes and one of 1001 is
// refused.
bool TooLong(const std::wstring& text) {
    return text.size() > static_cast<std::size_t>(CustomKeyRules::kMaxTextLength);
}

} // namespace

CustomKeyRules::CustomKeyRules(ConfigStore& store) : store_(store) {}

// Modifiers follow kModifiers order, not bit order: modifiers 3 (Ctrl and Shift) with key text "A"
// give "Shift+ Ctrl + A", and with no key text "Shift+ Ctrl".
std::wstring CustomKeyRules::CombinationText(int modifiers, const std::wstring& keyText) {
    std::wstring text;
    for (const Modifier& modifier : kModifiers) {
        if ((modifiers & modifier.bit) != 0) {
            text += text.empty() ? modifier.name : std::wstring(L"+ ") + modifier.name;
        }
    }
    if (keyText.empty()) {
        return text;
    }
    return text.empty() ? keyText : text + L" + " + keyText;
}

// A captured virtual key of 0 stays 0, which Check reads as no key captured.
int CustomKeyRules::CombinationCode(int capturedVk) {
    return capturedVk == 0 ? 0 : KeyCodeFromVirtualKey(capturedVk);
}

CustomKeyResult CustomKeyRules::Check(const CustomKeyInput& input) {
    switch (input.category) {
    case kCategoryCombination:
        // Neither a key nor a modifier would store values 0 and 0, which removes the key's function.
        if (CombinationCode(input.capturedVk) == 0 && (input.modifiers & 0xF) == 0) {
            return CustomKeyResult::EmptyInput;
        }
        // Only the key text's length is checked for a combination; the captured key itself is not.
        return TooLong(input.keyText) ? CustomKeyResult::TooLong : CustomKeyResult::Stored;
    case kCategoryProgram:
    case kCategoryWebAddress:
    case kCategoryText:
        // Program, address and text all need text; the program path is length-checked in all
        // three, but required only for a program.
        if (input.text.empty()) {
            return CustomKeyResult::EmptyInput;
        }
        if (TooLong(input.text) || TooLong(input.programPath)) {
            return CustomKeyResult::TooLong;
        }
        if (input.category == kCategoryProgram && input.programPath.empty()) {
            return CustomKeyResult::NoProgram;
        }
        return CustomKeyResult::Stored;
    default:
        break;
    }
    // Reached by the choice categories and by anything else, so category 1 or 4 gets
    // UnknownCategory here.
    if (!ChoiceCategory(input.category)) {
        return CustomKeyResult::UnknownCategory;
    }
    if (input.category == kCategoryMacro) {
        // No macro to choose is the empty macro's case.
        return input.chosen ? CustomKeyResult::Stored : CustomKeyResult::EmptyMacro;
    }
    // Mouse, media, shortcut and profile need an entry with a positive number and a text.
    if (!input.chosen || input.choice <= 0 || input.choiceText.empty()) {
        return CustomKeyResult::EmptyInput;
    }
    return TooLong(input.choiceText) ? CustomKeyResult::TooLong : CustomKeyResult::Stored;
}

CustomKeyResult CustomKeyRules::Store(int key, int profile, const CustomKeyInput& input,
                                      KeyFunction* stored) {
    if (const CustomKeyResult checked = Check(input); checked != CustomKeyResult::Stored) {
        return checked;
    }
    // Key 0, kFnKey and anything from kNoKey up are refused before the store is touched.
    if (key < 1 || key >= KeyAssignments::kNoKey || key == KeyAssignments::kFnKey) {
        return CustomKeyResult::NoKey;
    }

    // The lock is taken before the transaction begins and both are held until Store returns, so
    // the extra row, the key row and the read-back happen with no other holder of StoreLock in
    // between.
    std::lock_guard lock(store_.StoreLock());
    SQLiteAutoTransaction transaction(&store_);
    if (!transaction.IsBegun()) {
        return CustomKeyResult::StoreFailed;
    }

    KeyFunction function;
    function.macro_type = input.category;
    switch (input.category) {
    case kCategoryCombination:
        function.macro_value = CombinationCode(input.capturedVk);
        function.macro_value2 = input.modifiers & 0xF;
        function.macro_desc = CombinationText(function.macro_value2, input.keyText);
        break;
    case kCategoryMacro: {
        // Check cannot see a macro's events, so an empty macro is found only here, inside the
        // transaction; a failed count gives StoreFailed.
        const int events = store_.CountMacroEvents(input.choice);
        if (events < 0) {
            return CustomKeyResult::StoreFailed;
        }
        if (events == 0) {
            return CustomKeyResult::EmptyMacro;
        }
        function.macro_value = input.choice;
        function.macro_desc = input.choiceText;
        break;
    }
    case kCategoryMouse:
    case kCategoryMedia:
    case kCategoryShortcut:
        function.macro_value = input.choice;
        function.macro_desc = input.choiceText;
        break;
    default: {
        // Program, address, text and profile switch keep their text in an extra row.
        std::wstring param;
        // A profile switch keeps the chosen profile's number as a decimal parameter (choice 3
        // gives "3"), a program keeps its full path, and an address or text keeps no parameter.
        if (input.category == kCategoryProfile) {
            function.macro_desc = input.choiceText;
            param = std::to_wstring(input.choice);
        } else {
            function.macro_desc = input.text;
            if (input.category == kCategoryProgram) {
                param = input.programPath;
            }
        }
        // The key row points at the new extra row by its id, so a result of 0 or less means the
        // row was not added.
        function.macro_value = store_.AddKeyExtra(function.macro_desc, param, input.category);
        if (function.macro_value <= 0) {
            return CustomKeyResult::StoreFailed;
        }
        break;
    }
    }

    KeyFunction old;
    // Only a failed read stops here; a key with no row yet goes on.
    const RowRead read = store_.GetKeyFunction(profile, kLayer, key, old);
    if (read == RowRead::Failed) {
        return CustomKeyResult::StoreFailed;
    }

    // The key page's rules: the limit, and a failed write that keeps the old row.
    KeyAssignments assignments(store_, nullptr);
    assignments.SetProfile(profile);
    assignments.SetLayer(kLayer);
    // Only a store failure in SelectKey stops here; problems with the key itself come back from
    // Apply.
    if (assignments.SelectKey(key) == KeyResult::StoreFailed) {
        return CustomKeyResult::StoreFailed;
    }
    // Any KeyResult not named below becomes StoreFailed.
    switch (assignments.Apply(function)) {
    case KeyResult::Stored:
        break;
    case KeyResult::LimitReached:
        return CustomKeyResult::LimitReached;
    case KeyResult::NoKey:
    case KeyResult::FnKey:
        return CustomKeyResult::NoKey;
    default:
        return CustomKeyResult::StoreFailed;
    }
    // Apply has removed the key's earlier extra row when no other key uses it.
    KeyFunction written;
    // The row is read back inside the transaction, so `stored` gets what the store now holds; a
    // missing row or a failed commit both give StoreFailed and leave `stored` untouched.
    if (store_.GetKeyFunction(profile, kLayer, key, written) != RowRead::Found || !transaction.Commit()) {
        return CustomKeyResult::StoreFailed;
    }
    if (stored != nullptr) {
        *stored = std::move(written);
    }
    return CustomKeyResult::Stored;
}

const char* CustomKeyResultText(CustomKeyResult result) {
    switch (result) {
    case CustomKeyResult::Stored:
        return "stored";
    case CustomKeyResult::EmptyMacro:
        return "the macro has no events to play";
    case CustomKeyResult::EmptyInput:
        return "nothing was captured, chosen or entered";
    case CustomKeyResult::TooLong:
        return "the text is too long";
    case CustomKeyResult::NoProgram:
        return "no program file was chosen";
    case CustomKeyResult::UnknownCategory:
        return "not a custom key category";
    case CustomKeyResult::NoKey:
        return "no key, or the Fn key, is selected";
    case CustomKeyResult::LimitReached:
        return "64 keys of this profile and layer are assigned already: restore one first";
    case CustomKeyResult::StoreFailed:
        return "the store could not be read or written";
    }
    // Reached only for a value outside the enumerators; each one returns in the switch.
    return "unknown";
}

} // namespace kw
