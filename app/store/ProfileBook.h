#pragma once

// The rules of the profile list, apart from any window: the default profiles of a new store, adding
// with a unique default name, renaming with the name checks, deleting and selecting. The profile
// page and keywright-cli call it.
//
// The book keeps one current profile and keeps it equal to the stored active profile after every
// operation, so what the page shows, what it selects and what the next start loads never disagree.
// Each operation is one store transaction: it is stored whole or not at all. A read that fails is
// a failure, never an empty table.

#include "app/store/ConfigStore.h"
#include "app/store/ProfileRecord.h"

#include <string>
#include <vector>

namespace kw {

enum class ProfileResult {
    Ok,
    EmptyName,     // the name is empty or only spaces
    NameTooLong,   // more than kMaxNameLength characters
    ForbiddenWord, // the name holds a forbidden word, in any letter case
    DuplicateName, // another profile has this name already
    TooMany,       // kMaxProfiles profiles exist already
    LastProfile,   // the only profile cannot be deleted
    NotFound,      // no profile has this id or name
    StoreFailed,   // the store could not be read or written; nothing changed
};

class ProfileBook {
public:
    static constexpr int kMaxProfiles = 200;
    static constexpr size_t kMaxNameLength = 32; // characters, not bytes
    static constexpr int kMaxNameTries = 1000;

    // `profileWord` is the user's word for "profile" (text 65); default names are "<word> <n>".
    ProfileBook(ConfigStore& store, std::wstring profileWord);

    // The words no profile name may contain (lowercase).
    static const std::vector<std::wstring>& ForbiddenWords();
    // Ok, or why `name` cannot be a profile name. Does not look at the store.
    static ProfileResult CheckName(const std::wstring& name);

    // The name the list shows for a stored name: a default name stored in the other language (it
    // begins with "Profile" or "配置方案") is shown with `profileWord` in its place. The stored
    // name is not changed.
    static std::wstring DisplayName(const std::wstring& stored, int languageId,
                                    const std::wstring& profileWord);

    // Reads the profiles, creating the three defaults (the first active) in a store without any,
    // and makes the stored active profile current (the first one when none is active).
    ProfileResult Load();

    const std::vector<ProfileRecord>& Profiles() const { return profiles_; }
    int Current() const { return current_; }
    // The list index of the current profile, -1 when there is none.
    int CurrentIndex() const;
    // The id of the profile named exactly `name`, 0 when there is none.
    int FindByName(const std::wstring& name) const;

    // Adds a profile with the first free default name and makes it current and active.
    ProfileResult Add(int* added = nullptr);
    // Adds a profile named `name` (checked as by Rename, and unique) and makes it current and active.
    ProfileResult AddNamed(const std::wstring& name, int* added = nullptr);
    ProfileResult Rename(int profile, const std::wstring& name);
    // Deletes `profile`. The profile after it becomes current and active (the one before it when
    // it was the last) when `profile` was the active one; otherwise the active profile stays. On
    // Ok the caller selects CurrentIndex() in its list, and when `sendKeys` is set true it sends the
    // new active profile's keys to the keyboard (job 6), whose storage still holds the deleted one's.
    ProfileResult Delete(int profile, bool* sendKeys = nullptr);
    ProfileResult Select(int profile);

private:
    // Reads the list into profiles_ and current_ from the store (inside the caller's transaction).
    ProfileResult Reload();
    std::wstring FreeDefaultName() const;
    // Adds `name`, or the first free default name when it is empty.
    ProfileResult Insert(const std::wstring& name, int* added);
    int IndexOf(int profile) const;

    ConfigStore& store_;
    std::wstring profileWord_;
    std::vector<ProfileRecord> profiles_;
    int current_ = 0;
};

const char* ProfileResultText(ProfileResult result);

} // namespace kw
