// ConfigStore: key functions (t_key_macro_data) and their extras (t_key_otherdata).

#include "app/store/ConfigStore.h"

#include "app/store/SQLiteAutoTransaction.h"

namespace kw {

namespace {

// Fields are taken by column position from a SELECT * row, so they follow the column order of
// t_key_macro_data: key_id, profile, fn_layer, key_code, layout_value, layout_desc, macro_type,
// the three macro values, then macro_desc. Reordering the table's columns would put values in the
// wrong fields.
void ReadKeyFunction(const SQLiteStatement& statement, KeyFunction& record) {
    record.key_id = statement.ColumnInt(0);
    record.profile = statement.ColumnInt(1);
    record.fn_layer = statement.ColumnInt(2);
    record.key_code = statement.ColumnInt(3);
    record.layout_value = statement.ColumnInt(4);
    record.layout_desc = statement.ColumnWide(5);
    record.macro_type = statement.ColumnInt(6);
    record.macro_value = statement.ColumnInt(7);
    record.macro_value2 = statement.ColumnInt(8);
    record.macro_value3 = statement.ColumnInt(9);
    record.macro_desc = statement.ColumnWide(10);
}

} // namespace

// Replaces whatever is stored for the (profile, fn_layer, key_code) triple. It deletes the old
// row, then inserts the record only if it carries a macro value. It returns what Insert gave for
// the new row, or 0 when nothing new was stored or any step failed.
int ConfigStore::SetKeyFunction(const KeyFunction& record) {
    // A key code of 0 is rejected before the lock is taken or the store is touched.
    if (record.key_code == 0) {
        return 0;
    }
    std::lock_guard lock(storeLock_);
    // The delete and the insert run in one transaction. A failed begin or a failed delete returns
    // 0 before Commit is reached.
    SQLiteAutoTransaction transaction(this);
    if (!transaction.IsBegun() ||
        !SQLiteStatement::Succeeded(
            Execute("DELETE FROM t_key_macro_data WHERE profile = ? and fn_layer = ? and key_code = ?",
                    record.profile, record.fn_layer, record.key_code))) {
        return 0;
    }
    int key_id = 0;
    // Either of the first two macro values makes the key worth storing. For example, macro_value 0
    // and macro_value2 5 inserts a row. Both 0 only deletes, and the call still commits and
    // returns 0.
    if (record.macro_value != 0 || record.macro_value2 != 0) {
        key_id =
            Insert("INSERT INTO t_key_macro_data(profile, fn_layer, key_code, layout_value, layout_desc, "
                   "macro_type, macro_value, macro_value2, macro_value3, macro_desc) "
                   "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?);",
                   record.profile, record.fn_layer, record.key_code, record.layout_value, record.layout_desc,
                   record.macro_type, record.macro_value, record.macro_value2, record.macro_value3,
                   record.macro_desc);
    }
    // The old row goes even when the new one could not be stored: the key then has its own
    // function, which is what a result of 0 tells the caller.
    return transaction.Commit() ? key_id : 0;
}

// Looks up the single row for the triple. The record is written only through the callback, so it
// is filled only when ReadRow actually reads a row; the RowRead result tells the caller which case
// happened.
RowRead ConfigStore::GetKeyFunction(int profile, int fn_layer, int key_code, KeyFunction& record) {
    std::lock_guard lock(storeLock_);
    SQLiteStatement statement;
    const bool prepared = Select(
        statement, "SELECT * FROM t_key_macro_data WHERE profile = ? and fn_layer = ? and key_code = ?",
        profile, fn_layer, key_code);
    return ReadRow(statement, prepared, [&](const SQLiteStatement& row) { ReadKeyFunction(row, record); });
}

// Lists every key function of one layer of a profile and returns the value ReadRows gives.
int ConfigStore::ListKeyFunctions(int profile, int fn_layer, std::vector<KeyFunction>& records) {
    std::lock_guard lock(storeLock_);
    SQLiteStatement statement;
    const bool prepared = Select(
        statement, "SELECT * FROM t_key_macro_data WHERE profile = ? and fn_layer = ?", profile, fn_layer);
    return ReadRows(statement, prepared, records, ReadKeyFunction);
}

// Removes the key functions of every layer of the profile at once. It leaves t_key_otherdata
// untouched.
bool ConfigStore::ClearProfileKeys(int profile) {
    std::lock_guard lock(storeLock_);
    return SQLiteStatement::Succeeded(Execute("DELETE FROM t_key_macro_data WHERE profile = ?", profile));
}

// Drops an extra only when no key function of macro_type 8 to 11 still refers to it through
// macro_value. For example, two type-9 keys with macro_value 12 give a count of 2, so the extra is
// kept and the call returns true. A failed count query returns false.
bool ConfigStore::DeleteUnusedKeyExtra(int macro_value) {
    std::lock_guard lock(storeLock_);
    SQLiteStatement count;
    if (Prepare(count, "SELECT COUNT(*) FROM t_key_macro_data WHERE macro_type BETWEEN 8 AND 11 AND "
                       "macro_value = ?") != 0 ||
        !count.BindAll(macro_value) || count.Step() != SQLiteStatement::kRow) {
        return false;
    }
    if (count.ColumnInt(0) > 0) {
        return true;
    }
    // The delete reports success on kDone even when no t_key_otherdata row matched.
    SQLiteStatement drop;
    return Prepare(drop, "DELETE FROM t_key_otherdata WHERE macro_value = ?") == 0 &&
           drop.BindAll(macro_value) && drop.Step() == SQLiteStatement::kDone;
}

// Stores a new extra. macro_value is not in the column list, so the table supplies it.
int ConfigStore::AddKeyExtra(const std::wstring& desc, const std::wstring& param, int type) {
    std::lock_guard lock(storeLock_);
    return Insert("INSERT INTO t_key_otherdata(macro_desc, param, type) VALUES (?, ?, ?);", desc, param,
                  type);
}

// desc, param and type are assigned only when a row is read, so on any other result they keep what
// the caller passed in.
RowRead ConfigStore::GetKeyExtra(int macro_value, std::wstring& desc, std::wstring& param, int& type) {
    std::lock_guard lock(storeLock_);
    SQLiteStatement statement;
    const bool prepared = Select(
        statement, "SELECT macro_desc, param, type FROM t_key_otherdata WHERE macro_value = ?", macro_value);
    return ReadRow(statement, prepared, [&](const SQLiteStatement& row) {
        desc = row.ColumnWide(0);
        param = row.ColumnWide(1);
        type = row.ColumnInt(2);
    });
}

} // namespace kw
