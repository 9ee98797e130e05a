// ConfigStore: profiles (t_profile_data).

#include "app/store/ConfigStore.h"

#include "app/store/SQLiteAutoTransaction.h"

namespace kw {

// status and type are always stored as 0, whatever the record holds. A profile becomes active only
// through SetActiveProfile.
int ConfigStore::AddProfile(const ProfileRecord& record) {
    std::lock_guard lock(storeLock_);
    return Insert("INSERT INTO t_profile_data(name, status, app, type) VALUES (?, ?, ?, ?);", record.name, 0,
                  record.app, 0);
}

// Only the t_profile_data row is removed here.
bool ConfigStore::DeleteProfile(int profile) {
    std::lock_guard lock(storeLock_);
    return SQLiteStatement::Succeeded(Execute("DELETE FROM t_profile_data WHERE profile = ?", profile));
}

bool ConfigStore::RenameProfile(int profile, const std::wstring& name) {
    std::lock_guard lock(storeLock_);
    return SQLiteStatement::Succeeded(
        Execute("UPDATE t_profile_data SET name = ? WHERE profile = ?", name, profile));
}

RowRead ConfigStore::GetProfileName(int profile, std::wstring& name) {
    std::lock_guard lock(storeLock_);
    // name is cleared first, so it stays empty when no row is read.
    name.clear();
    SQLiteStatement statement;
    const bool prepared = Select(statement, "SELECT name FROM t_profile_data WHERE profile = ?", profile);
    return ReadRow(statement, prepared, [&](const SQLiteStatement& row) { name = row.ColumnWide(0); });
}

int ConfigStore::ListProfiles(std::vector<ProfileRecord>& records) {
    std::lock_guard lock(storeLock_);
    SQLiteStatement statement;
    const bool prepared = Select(statement, "SELECT * FROM t_profile_data");
    return ReadRows(statement, prepared, records, [](const SQLiteStatement& row, ProfileRecord& record) {
        record.profile = row.ColumnInt(0);
        record.name = row.ColumnWide(1);
        record.status = row.ColumnInt(2);
        record.app = row.ColumnWide(3);
        record.type = row.ColumnInt(4);
    });
}

// Clears status on every profile, then sets it on the one given. If that id does not exist, no
// profile is left active.
bool ConfigStore::SetActiveProfile(int profile) {
    return MarkOneRow("UPDATE t_profile_data SET status = ?", {0},
                      "UPDATE t_profile_data SET status = ? WHERE profile = ?", {1, profile});
}

int ConfigStore::GetActiveProfile() {
    std::lock_guard lock(storeLock_);
    return QueryInt("SELECT profile FROM t_profile_data WHERE status = ?", {1});
}

// Fills an empty profile table from names and marks the first new profile active. It returns true
// without writing anything when profiles already exist. It returns false when the table is empty
// and names is empty, or when any step fails.
bool ConfigStore::CreateDefaultProfiles(const std::vector<std::wstring>& names) {
    std::lock_guard lock(storeLock_);
    SQLiteAutoTransaction transaction(this);
    const int profiles = QueryInt("SELECT count(*) FROM t_profile_data", {});
    // A negative count is taken as a failed query.
    if (!transaction.IsBegun() || profiles < 0) {
        return false;
    }
    if (profiles > 0 || names.empty()) {
        return profiles > 0;
    }
    int first = 0;
    for (const std::wstring& name : names) {
        ProfileRecord record;
        record.name = name;
        const int profile = AddProfile(record);
        // WriteDefaultSettings runs once, right after the first profile is stored. For example,
        // names A and B stored as ids 1 and 2 run it after 1 and then activate profile 1.
        if (profile == 0 || (first == 0 && !WriteDefaultSettings())) {
            return false;
        }
        // first keeps the id of the first profile stored, and later ids leave it unchanged.
        first = first == 0 ? profile : first;
    }
    return SetActiveProfile(first) && transaction.Commit();
}

} // namespace kw
