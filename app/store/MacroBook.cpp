/*
 * Enforces the rules of a cached macro list kept in `macros_` and read from a `ConfigStore`. Each
 * changing operation takes the store lock, opens a transaction and reloads the cache, so its
 * checks see the stored names and ids rather than a stale copy. It writes, reloads and commits; on
 * any failure it rolls back and reloads again, so the cache matches the store. Name and event
 * checks run before the lock is taken. Pointers from `Find` point into `macros_` and last only
 * until the next reload.
 */
#include "app/store/MacroBook.h"

#include "app/store/ProfileBook.h"
#include "app/store/SQLiteAutoTransaction.h"

#include <algorithm>
#include <cwctype>
#include <mutex>

namespace kw {

namespace {

// Returns a lowercased copy so that forbidden words match in any letter case; for example "Macro
// 1" becomes "macro 1".
std::wstring Lowercase(const std::wstring& text) {
    std::wstring lower = text;
    for (wchar_t& c : lower) {
        c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
        // Corrects ASCII letters that `towlower` left unchanged.
        if (c >= L'A' && c <= L'Z') { // ASCII letters whatever the process locale
            c = static_cast<wchar_t>(c - L'A' + L'a');
        }
    }
    return lower;
}

// Accepts an event only if its delay is within 0..kMaxEventDelay. A pause accepts any value; a
// press or release needs a value from 1 to 255, so 0 and 256 are both rejected.
bool ValidEvent(const MacroItem& item) {
    if (item.delay_time < 0 || item.delay_time > MacroBook::kMaxEventDelay) {
        return false;
    }
    switch (item.type) {
    case MacroBook::kEventPause:
        return true;
    case MacroBook::kEventPress:
    case MacroBook::kEventRelease:
        return item.value > 0 && item.value < 256;
    default:
        return false;
    }
}

} // namespace

MacroBook::MacroBook(ConfigStore& store, std::wstring macroWord)
    : store_(store), macroWord_(std::move(macroWord)) {}

MacroResult MacroBook::CheckName(const std::wstring& name) {
    // `all_of` is true on an empty range, so both "" and "   " give EmptyName.
    if (std::all_of(name.begin(), name.end(),
                    [](wchar_t c) { return std::iswspace(static_cast<wint_t>(c)); })) {
        return MacroResult::EmptyName;
    }
    const std::wstring lower = Lowercase(name);
    // Uses the profile list's words, so a word forbidden in profile names is also forbidden in
    // macro names; a match anywhere inside the lowercased name rejects it.
    for (const std::wstring& word : ProfileBook::ForbiddenWords()) {
        if (lower.find(word) != std::wstring::npos) {
            return MacroResult::ForbiddenWord;
        }
    }
    return MacroResult::Ok;
}

// Replaces a default-name prefix stored in the other language with `macroWord`. For example, with
// kChinese and stored "Macro 3", the result is macroWord + " 3". In every other case the stored
// name is returned as it is.
std::wstring MacroBook::DisplayName(const std::wstring& stored, int languageId,
                                    const std::wstring& macroWord) {
    static const std::wstring english = L"Macro";
    static const std::wstring chinese = L"宏";
    constexpr int kEnglish = 1033;
    constexpr int kChinese = 2052;
    if (languageId == kChinese && stored.starts_with(english)) {
        return macroWord + stored.substr(english.size());
    }
    if (languageId == kEnglish && stored.starts_with(chinese)) {
        return macroWord + stored.substr(chinese.size());
    }
    return stored;
}

// Works on a copy, so the caller's settings are never changed.
MacroRecord MacroBook::Corrected(const MacroRecord& settings) {
    MacroRecord record = settings;
    // For example, a play_times of 150 becomes 99, and 0 becomes 1.
    record.play_times = std::clamp(record.play_times, kMinPlayTimes, kMaxPlayTimes);
    if (record.delay_type != kDelayMeasured && record.delay_type != kDelayNone &&
        record.delay_type != kDelayFixed) {
        record.delay_type = kDelayMeasured;
    }
    // The order matters: the delay type is corrected first. An unknown delay type 7 becomes
    // kDelayMeasured, so its delay_time is then set to kUnusedFixedDelay (10).
    record.delay_time = record.delay_type == kDelayFixed ? std::clamp(record.delay_time, 0, kMaxFixedDelay)
                                                         : kUnusedFixedDelay;
    if (record.loop_type != kLoopTimes && record.loop_type != kLoopWhileHeld &&
        record.loop_type != kLoopUntilPressed) {
        record.loop_type = kLoopTimes;
    }
    return record;
}

// Replaces `macros_` only after a successful read, so a failed read keeps the old list instead of
// emptying it. Callers hold the store lock.
MacroResult MacroBook::Reload() {
    std::vector<MacroRecord> macros;
    if (store_.ListMacros(macros) < 0) {
        return MacroResult::StoreFailed;
    }
    macros_ = std::move(macros);
    return MacroResult::Ok;
}

// Takes the lock but opens no transaction: it only reads.
MacroResult MacroBook::Load() {
    std::lock_guard lock(store_.StoreLock());
    return Reload();
}

const MacroRecord* MacroBook::Find(int macro) const {
    const auto found = std::find_if(macros_.begin(), macros_.end(),
                                    [&](const MacroRecord& r) { return r.macro_id == macro; });
    // The pointer is into `macros_` and becomes invalid at the next Reload.
    return found == macros_.end() ? nullptr : &*found;
}

int MacroBook::FindByName(const std::wstring& name) const {
    for (const MacroRecord& record : macros_) {
        if (record.name == name) {
            return record.macro_id;
        }
    }
    return 0;
}

// Builds the name with a space before the number. For example, with base "Macro" and "Macro 1" and
// "Macro 2" taken, it returns "Macro 3". Names are matched exactly, as they are stored.
std::wstring MacroBook::FreeName(const std::wstring& base) const {
    for (int n = 1; n <= kMaxNameTries; ++n) {
        std::wstring candidate = base + L" " + std::to_wstring(n);
        if (FindByName(candidate) == 0) {
            return candidate;
        }
    }
    return {};
}

MacroResult MacroBook::Add(int* added) {
    std::lock_guard lock(store_.StoreLock());
    SQLiteAutoTransaction transaction(&store_);
    // The reload inside the transaction lets FreeName see every stored name while the lock keeps
    // other writers out.
    if (!transaction.IsBegun() || Reload() != MacroResult::Ok) {
        return MacroResult::StoreFailed;
    }
    const std::wstring name = FreeName(macroWord_);
    if (name.empty()) {
        return MacroResult::NoFreeName;
    }
    const int macro = store_.AddMacro(name);
    // Reloads before committing so that `macros_` already holds the new macro when Ok is returned.
    if (macro <= 0 || Reload() != MacroResult::Ok || !transaction.Commit()) {
        transaction.Rollback();
        // Resynchronises the cache with the rolled-back store; its own result is not needed
        // because StoreFailed is returned either way.
        Reload();
        return MacroResult::StoreFailed;
    }
    if (added) {
        *added = macro;
    }
    return MacroResult::Ok;
}

MacroResult MacroBook::Rename(int macro, const std::wstring& name) {
    // The name is checked before the lock, so a rejected name never touches the store.
    if (const MacroResult check = CheckName(name); check != MacroResult::Ok) {
        return check;
    }
    std::lock_guard lock(store_.StoreLock());
    SQLiteAutoTransaction transaction(&store_);
    if (!transaction.IsBegun() || Reload() != MacroResult::Ok) {
        return MacroResult::StoreFailed;
    }
    if (!Find(macro)) {
        return MacroResult::NotFound;
    }
    // An id equal to `macro` means the name is unchanged, and that is allowed.
    if (const int other = FindByName(name); other != 0 && other != macro) {
        return MacroResult::DuplicateName;
    }
    if (!store_.RenameMacro(macro, name) || Reload() != MacroResult::Ok || !transaction.Commit()) {
        transaction.Rollback();
        Reload();
        return MacroResult::StoreFailed;
    }
    return MacroResult::Ok;
}

MacroResult MacroBook::Delete(int macro) {
    std::lock_guard lock(store_.StoreLock());
    SQLiteAutoTransaction transaction(&store_);
    if (!transaction.IsBegun() || Reload() != MacroResult::Ok) {
        return MacroResult::StoreFailed;
    }
    if (!Find(macro)) {
        return MacroResult::NotFound;
    }
    if (!store_.DeleteMacro(macro) || Reload() != MacroResult::Ok || !transaction.Commit()) {
        transaction.Rollback();
        Reload();
        return MacroResult::StoreFailed;
    }
    return MacroResult::Ok;
}

MacroResult MacroBook::Paste(int macro, int* pasted) {
    std::lock_guard lock(store_.StoreLock());
    SQLiteAutoTransaction transaction(&store_);
    if (!transaction.IsBegun() || Reload() != MacroResult::Ok) {
        return MacroResult::StoreFailed;
    }
    const MacroRecord* source = Find(macro);
    if (!source) {
        return MacroResult::NotFound;
    }
    // Copies the record before any reload, because `source` points into `macros_`.
    MacroRecord copy = *source;
    // The " -" suffix plus FreeName's " <n>" gives, for "Jump", the name "Jump - 1".
    copy.name = FreeName(source->name + L" -");
    if (copy.name.empty()) {
        return MacroResult::NoFreeName;
    }
    std::vector<MacroItem> events;
    // Returning early here leaves the transaction to the destructor, which rolls it back; nothing
    // has been written yet.
    if (store_.ListMacroItems(macro, events) < 0) {
        return MacroResult::StoreFailed;
    }
    // Without a new macro nothing is copied: the events never land under a macro id of 0 or
    // under another macro.
    const int added = store_.AddMacroFull(copy);
    if (added <= 0 || !store_.ReplaceMacroItems(added, events) || Reload() != MacroResult::Ok ||
        !transaction.Commit()) {
        transaction.Rollback();
        Reload();
        return MacroResult::StoreFailed;
    }
    if (pasted) {
        *pasted = added;
    }
    return MacroResult::Ok;
}

MacroResult MacroBook::SaveSettings(const MacroRecord& settings, MacroRecord* stored) {
    // Corrected before locking; every later step works on the corrected record, including the
    // check that its id exists.
    const MacroRecord record = Corrected(settings);
    std::lock_guard lock(store_.StoreLock());
    SQLiteAutoTransaction transaction(&store_);
    if (!transaction.IsBegun() || Reload() != MacroResult::Ok) {
        return MacroResult::StoreFailed;
    }
    if (!Find(record.macro_id)) {
        return MacroResult::NotFound;
    }
    if (!store_.UpdateMacroSettings(record) || Reload() != MacroResult::Ok || !transaction.Commit()) {
        transaction.Rollback();
        Reload();
        return MacroResult::StoreFailed;
    }
    if (stored) {
        *stored = *Find(record.macro_id);
    }
    return MacroResult::Ok;
}

MacroResult MacroBook::SaveEvents(int macro, const std::vector<MacroItem>& events) {
    std::vector<MacroItem> items = events;
    // Validates and renumbers every event before locking; one bad event rejects the whole list.
    // For example, three events get record_index 0, 1 and 2, all under `macro`.
    for (size_t i = 0; i < items.size(); ++i) {
        if (!ValidEvent(items[i])) {
            return MacroResult::BadEvent;
        }
        items[i].macro_id = macro;
        items[i].record_index = static_cast<int>(i);
    }
    std::lock_guard lock(store_.StoreLock());
    SQLiteAutoTransaction transaction(&store_);
    if (!transaction.IsBegun() || Reload() != MacroResult::Ok) {
        return MacroResult::StoreFailed;
    }
    if (!Find(macro)) {
        return MacroResult::NotFound;
    }
    // No reload is needed because `macros_` holds no events; a failure leaves the stored events as
    // they were.
    if (!store_.ReplaceMacroItems(macro, items) || !transaction.Commit()) {
        transaction.Rollback();
        return MacroResult::StoreFailed;
    }
    return MacroResult::Ok;
}

// Reads without the store lock or a transaction; on failure `events` is left untouched.
MacroResult MacroBook::Events(int macro, std::vector<MacroItem>& events) {
    std::vector<MacroItem> items;
    if (store_.ListMacroItems(macro, items) < 0) {
        return MacroResult::StoreFailed;
    }
    events = std::move(items);
    return MacroResult::Ok;
}

const char* MacroResultText(MacroResult result) {
    switch (result) {
    case MacroResult::Ok:
        return "done";
    case MacroResult::EmptyName:
        return "the name is empty";
    case MacroResult::ForbiddenWord:
        return "the name contains a word that is not allowed";
    case MacroResult::DuplicateName:
        return "another macro has this name";
    case MacroResult::NoFreeName:
        return "no free name was found";
    case MacroResult::NotFound:
        return "no such macro";
    case MacroResult::BadEvent:
        return "an event has an unknown type, no key or a delay out of range";
    case MacroResult::StoreFailed:
        return "the store could not be read or written";
    }
    // Reached only for a value outside the listed enumerators.
    return "unknown";
}

} // namespace kw
