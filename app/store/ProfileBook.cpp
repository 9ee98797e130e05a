/*
 * Enforces the rules of a profile list cached in `profiles_`, together with the active id in
 * `current_`; both are read from a `ConfigStore` by Reload. Each operation takes the store lock,
 * opens a transaction and reloads before it checks anything, then writes, reloads and commits. On
 * failure it reloads again, so the cache follows the store. Load must run first: it creates the
 * default profiles and repairs an active id that is missing or dangling. Insert serves both Add
 * and AddNamed.
 */
#include "app/store/ProfileBook.h"

#include "app/store/SQLiteAutoTransaction.h"

#include <algorithm>
#include <cwctype>
#include <mutex>

namespace kw {

namespace {

// Returns a lowercased copy so that forbidden words match whatever the letter case; ASCII letters
// that `towlower` leaves are lowered by hand.
std::wstring Lowercase(const std::wstring& text) {
    std::wstring lower = text;
    for (wchar_t& c : lower) {
        c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
        if (c >= L'A' && c <= L'Z') { // ASCII letters whatever the process locale
            c = static_cast<wchar_t>(c - L'A' + L'a');
        }
    }
    return lower;
}

// Also true for an empty string.
bool OnlySpaces(const std::wstring& text) {
    return std::all_of(text.begin(), text.end(),
                       [](wchar_t c) { return std::iswspace(static_cast<wint_t>(c)); });
}

} // namespace

ProfileBook::ProfileBook(ConfigStore& store, std::wstring profileWord)
    : store_(store), profileWord_(std::move(profileWord)) {}

// Built once on first call and shared with MacroBook::CheckName. The entries are lowercase and are
// matched as substrings of a lowercased name.
const std::vector<std::wstring>& ProfileBook::ForbiddenWords() {
    static const std::vector<std::wstring> words = {
        L"fuck", L"shit", L"bitch", L"cunt", L"nazi", L"傻逼", L"他妈", L"妈的",
        L"操你", L"尼玛", L"王八",  L"狗屎", L"贱人", L"去死", L"混蛋",
    };
    return words;
}

// Swaps a default-name prefix stored in the other language for `profileWord`. For example, with
// kChinese and stored "Profile 2", the result is profileWord + " 2". Otherwise the stored name is
// returned unchanged.
std::wstring ProfileBook::DisplayName(const std::wstring& stored, int languageId,
                                      const std::wstring& profileWord) {
    static const std::wstring english = L"Profile";
    static const std::wstring chinese = L"配置方案";
    constexpr int kEnglish = 1033;
    constexpr int kChinese = 2052;
    if (languageId == kChinese && stored.starts_with(english)) {
        return profileWord + stored.substr(english.size());
    }
    if (languageId == kEnglish && stored.starts_with(chinese)) {
        return profileWord + stored.substr(chinese.size());
    }
    return stored;
}

ProfileResult ProfileBook::CheckName(const std::wstring& name) {
    // The checks run in order: empty, then length, then words. So a 40-character name that holds a
    // forbidden word reports NameTooLong.
    if (name.empty() || OnlySpaces(name)) {
        return ProfileResult::EmptyName;
    }
    // A wide string holds one character per element on this platform.
    if (name.size() > kMaxNameLength) {
        return ProfileResult::NameTooLong;
    }
    const std::wstring lower = Lowercase(name);
    for (const std::wstring& word : ForbiddenWords()) {
        if (lower.find(word) != std::wstring::npos) {
            return ProfileResult::ForbiddenWord;
        }
    }
    return ProfileResult::Ok;
}

// Searches linearly by id and returns -1 when the id is absent. CurrentIndex therefore gives -1
// both when current_ is 0 and when it points at a deleted id.
int ProfileBook::IndexOf(int profile) const {
    for (size_t i = 0; i < profiles_.size(); ++i) {
        if (profiles_[i].profile == profile) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

int ProfileBook::CurrentIndex() const {
    return IndexOf(current_);
}

int ProfileBook::FindByName(const std::wstring& name) const {
    for (const ProfileRecord& record : profiles_) {
        if (record.name == name) {
            return record.profile;
        }
    }
    return 0;
}

// Reads both values before assigning either, so a failure leaves `profiles_` and `current_` as
// they were. An active id of 0 is accepted here; Load repairs it.
ProfileResult ProfileBook::Reload() {
    std::vector<ProfileRecord> profiles;
    if (store_.ListProfiles(profiles) < 0) {
        return ProfileResult::StoreFailed;
    }
    const int active = store_.GetActiveProfile();
    if (active < 0) {
        return ProfileResult::StoreFailed;
    }
    profiles_ = std::move(profiles);
    current_ = active;
    return ProfileResult::Ok;
}

ProfileResult ProfileBook::Load() {
    std::lock_guard lock(store_.StoreLock());
    SQLiteAutoTransaction transaction(&store_);
    if (!transaction.IsBegun()) {
        return ProfileResult::StoreFailed;
    }
    std::vector<std::wstring> names;
    // The default names are "<word> 1" to "<word> 3".
    for (int n = 1; n <= 3; ++n) {
        names.push_back(profileWord_ + L" " + std::to_wstring(n));
    }
    // Creates them only in a store that has none; false also when the table cannot be read.
    if (!store_.CreateDefaultProfiles(names)) {
        return ProfileResult::StoreFailed;
    }
    if (Reload() != ProfileResult::Ok) {
        return ProfileResult::StoreFailed;
    }
    // Repairs an active id of 0, or one that no profile has (for example 9 when only 4 and 7
    // exist), by activating the first profile. An empty list is left as it is.
    if ((current_ == 0 || IndexOf(current_) < 0) && !profiles_.empty()) {
        if (!store_.SetActiveProfile(profiles_.front().profile) || Reload() != ProfileResult::Ok) {
            return ProfileResult::StoreFailed;
        }
    }
    return transaction.Commit() ? ProfileResult::Ok : ProfileResult::StoreFailed;
}

// Tries "<word> 1" upward. If all kMaxNameTries names are taken, it returns the last one tried,
// which Insert then rejects as DuplicateName.
std::wstring ProfileBook::FreeDefaultName() const {
    std::wstring candidate;
    for (int n = 1; n <= kMaxNameTries; ++n) {
        candidate = profileWord_ + L" " + std::to_wstring(n);
        if (FindByName(candidate) == 0) {
            break;
        }
    }
    return candidate;
}

ProfileResult ProfileBook::Add(int* added) {
    return Insert({}, added);
}

ProfileResult ProfileBook::AddNamed(const std::wstring& name, int* added) {
    if (const ProfileResult check = CheckName(name); check != ProfileResult::Ok) {
        return check;
    }
    return Insert(name, added);
}

ProfileResult ProfileBook::Insert(const std::wstring& name, int* added) {
    std::lock_guard lock(store_.StoreLock());
    SQLiteAutoTransaction transaction(&store_);
    if (!transaction.IsBegun() || Reload() != ProfileResult::Ok) {
        return ProfileResult::StoreFailed;
    }
    // The limit is checked before the name, so a full list reports TooMany even for a duplicate
    // name.
    if (static_cast<int>(profiles_.size()) >= kMaxProfiles) {
        return ProfileResult::TooMany;
    }
    ProfileRecord record;
    record.name = name.empty() ? FreeDefaultName() : name;
    if (FindByName(record.name) != 0) { // taken, or every one of the tried default names is
        return ProfileResult::DuplicateName;
    }
    const int profile = store_.AddProfile(record);
    // The new profile also becomes the stored active one. Its id must be positive, since 0 means
    // "none" in FindByName.
    if (profile <= 0 || !store_.SetActiveProfile(profile) || Reload() != ProfileResult::Ok ||
        !transaction.Commit()) {
        Reload();
        return ProfileResult::StoreFailed;
    }
    if (added) {
        *added = profile;
    }
    return ProfileResult::Ok;
}

ProfileResult ProfileBook::Rename(int profile, const std::wstring& name) {
    if (const ProfileResult check = CheckName(name); check != ProfileResult::Ok) {
        return check;
    }
    std::lock_guard lock(store_.StoreLock());
    SQLiteAutoTransaction transaction(&store_);
    if (!transaction.IsBegun() || Reload() != ProfileResult::Ok) {
        return ProfileResult::StoreFailed;
    }
    if (IndexOf(profile) < 0) {
        return ProfileResult::NotFound;
    }
    // Finding the same id means the name is unchanged, and that is allowed.
    if (const int other = FindByName(name); other != 0 && other != profile) {
        return ProfileResult::DuplicateName;
    }
    if (!store_.RenameProfile(profile, name) || Reload() != ProfileResult::Ok || !transaction.Commit()) {
        Reload();
        return ProfileResult::StoreFailed;
    }
    return ProfileResult::Ok;
}

ProfileResult ProfileBook::Delete(int profile, bool* sendKeys) {
    // Cleared first, so that every early return and failure leaves it false.
    if (sendKeys) {
        *sendKeys = false;
    }
    std::lock_guard lock(store_.StoreLock());
    SQLiteAutoTransaction transaction(&store_);
    if (!transaction.IsBegun() || Reload() != ProfileResult::Ok) {
        return ProfileResult::StoreFailed;
    }
    const int index = IndexOf(profile);
    if (index < 0) {
        return ProfileResult::NotFound;
    }
    if (profiles_.size() <= 1) {
        return ProfileResult::LastProfile;
    }
    // The profile after the deleted one, or the one before it when it was the last: never none,
    // so the keys sent to the keyboard and the profile loaded at the next start are a real one.
    const size_t next = static_cast<size_t>(index) + 1 < profiles_.size() ? index + 1 : index - 1;
    const int successor = profiles_[next].profile;
    const bool activeGoes = current_ == profile;
    const int newCurrent = activeGoes ? successor : current_;
    // The active id is written even when it stays the same, so the stored value is always one that
    // survives the delete.
    if (!store_.DeleteProfile(profile) || !store_.SetActiveProfile(newCurrent) ||
        Reload() != ProfileResult::Ok || !transaction.Commit()) {
        Reload();
        return ProfileResult::StoreFailed;
    }
    if (sendKeys) {
        *sendKeys = activeGoes;
    }
    return ProfileResult::Ok;
}

ProfileResult ProfileBook::Select(int profile) {
    std::lock_guard lock(store_.StoreLock());
    SQLiteAutoTransaction transaction(&store_);
    if (!transaction.IsBegun() || Reload() != ProfileResult::Ok) {
        return ProfileResult::StoreFailed;
    }
    // Rejects unknown ids before writing, so the stored active id can never point at a missing
    // profile.
    if (IndexOf(profile) < 0) {
        return ProfileResult::NotFound;
    }
    if (!store_.SetActiveProfile(profile) || Reload() != ProfileResult::Ok || !transaction.Commit()) {
        Reload();
        return ProfileResult::StoreFailed;
    }
    return ProfileResult::Ok;
}

const char* ProfileResultText(ProfileResult result) {
    switch (result) {
    case ProfileResult::Ok:
        return "done";
    case ProfileResult::EmptyName:
        return "the name is empty";
    case ProfileResult::NameTooLong:
        return "the name is longer than 32 characters";
    case ProfileResult::ForbiddenWord:
        return "the name contains a word that is not allowed";
    case ProfileResult::DuplicateName:
        return "another profile has this name";
    case ProfileResult::TooMany:
        return "there are 200 profiles already";
    case ProfileResult::LastProfile:
        return "the last profile cannot be deleted";
    case ProfileResult::NotFound:
        return "no such profile";
    case ProfileResult::StoreFailed:
        return "the store could not be read or written";
    }
    // Reached only for a value outside the listed enumerators.
    return "unknown";
}

} // namespace kw
