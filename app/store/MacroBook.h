#pragma once

// The rules of the macro list, apart from any window: adding with a unique default name, renaming
// with the name checks, deleting, copying a macro with its events, storing the playback settings
// and the events. The macro page and keywright-cli call it.
//
// Every operation is one store transaction: it is stored whole or not at all, and a failure is
// returned, never passed over. A read that fails is a failure, never an empty list.

#include "app/store/ConfigStore.h"
#include "app/store/MacroItem.h"
#include "app/store/MacroRecord.h"

#include <string>
#include <vector>

namespace kw {

enum class MacroResult {
    Ok,
    EmptyName,     // the name is empty or only spaces
    ForbiddenWord, // the name holds a forbidden word, in any letter case
    DuplicateName, // another macro has this name already
    NoFreeName,    // every tried default name is taken
    NotFound,      // no macro has this id
    BadEvent,      // an event of an unknown type, without a key, or with a delay out of range
    StoreFailed,   // the store could not be read or written; nothing changed
};

class MacroBook {
public:
    static constexpr int kMaxNameTries = 1000;
    static constexpr int kMinPlayTimes = 1;
    static constexpr int kMaxPlayTimes = 99;
    static constexpr int kMaxFixedDelay = 9999;  // the fixed-delay edit holds four digits
    static constexpr int kUnusedFixedDelay = 10; // stored as the fixed delay of the other types
    static constexpr int kMaxEventDelay = 31000;
    // Delay types and loop types of a macro.
    static constexpr int kDelayMeasured = 1, kDelayNone = 2, kDelayFixed = 3;
    static constexpr int kLoopTimes = 0, kLoopWhileHeld = 16, kLoopUntilPressed = 32;
    // Event types of a macro item.
    static constexpr int kEventPause = 1, kEventPress = 2, kEventRelease = 3;

    // `macroWord` is the user's word for "macro" (text 331); default names are "<word> <n>".
    MacroBook(ConfigStore& store, std::wstring macroWord);
    // The language changed: new default names take this word.
    void SetMacroWord(std::wstring macroWord) { macroWord_ = std::move(macroWord); }

    // Ok, or why `name` cannot be a macro name. Does not look at the store.
    static MacroResult CheckName(const std::wstring& name);
    // The name the list shows for a stored name: a default name stored in the other language (it
    // begins with "Macro" or "宏") is shown with `macroWord` in its place.
    static std::wstring DisplayName(const std::wstring& stored, int languageId,
                                    const std::wstring& macroWord);
    // The settings as the editor stores them: play times within 1..99, a known delay type and loop
    // type (else the first), the fixed delay within 0..9999 for the fixed type and 10 for the others.
    static MacroRecord Corrected(const MacroRecord& settings);

    // Reads the macros in stored order.
    MacroResult Load();
    const std::vector<MacroRecord>& Macros() const { return macros_; }
    // The macro with this id, nullptr when there is none.
    const MacroRecord* Find(int macro) const;
    // The id of the macro named exactly `name`, 0 when there is none.
    int FindByName(const std::wstring& name) const;
    // "<base> <n>" with the smallest n from 1 that no macro has; empty after kMaxNameTries.
    std::wstring FreeName(const std::wstring& base) const;

    // Adds a macro with the first free default name, played once with measured delays.
    MacroResult Add(int* added = nullptr);
    MacroResult Rename(int macro, const std::wstring& name);
    // Deletes the macro, its events and every key assignment that plays it.
    MacroResult Delete(int macro);
    // Adds a copy of `macro` with its settings and events, named "<name> - <n>".
    MacroResult Paste(int macro, int* pasted = nullptr);
    // Stores the corrected settings (play times, delay type and time, loop type) of
    // `settings.macro_id`; `stored` receives what was stored.
    MacroResult SaveSettings(const MacroRecord& settings, MacroRecord* stored = nullptr);
    // Replaces the macro's events by `events` in their order (record_index = position); the old
    // events stay when anything fails.
    MacroResult SaveEvents(int macro, const std::vector<MacroItem>& events);
    // The macro's events in play order.
    MacroResult Events(int macro, std::vector<MacroItem>& events);

private:
    // Reads the list into macros_ (inside the caller's transaction).
    MacroResult Reload();

    ConfigStore& store_;
    std::wstring macroWord_;
    std::vector<MacroRecord> macros_;
};

const char* MacroResultText(MacroResult result);

} // namespace kw
