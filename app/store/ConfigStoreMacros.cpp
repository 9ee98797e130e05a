// ConfigStore: macros (t_macro_data) and their events (t_macrorecord).

#include "app/store/ConfigStore.h"

#include "app/store/SQLiteAutoTransaction.h"

namespace kw {

namespace {

// Shared by AddMacro and AddMacroFull, so both bind their values in the same column order.
constexpr const char* kInsertMacro =
    "INSERT INTO t_macro_data(play_times, delay_type, delay_time, link_count, loop_type, name) "
    "VALUES (?, ?, ?, ?, ?, ?);";
// Shared by AddMacroItem and InsertMacroItems, so single and batch inserts bind the same columns.
constexpr const char* kInsertMacroItem = "INSERT INTO t_macrorecord(macro_id, type, record_index, desc, "
                                         "value, delay_time) VALUES (?, ?, ?, ?, ?, ?);";

} // namespace

// A named macro with default settings: it plays once, delay_type 1, no delay, no links and
// loop_type 0.
int ConfigStore::AddMacro(const std::wstring& name) {
    std::lock_guard lock(storeLock_);
    return Insert(kInsertMacro, 1, 1, 0, 0, 0, name);
}

// macro_id is not bound, so the table assigns it. Any macro_id in the record is ignored.
int ConfigStore::AddMacroFull(const MacroRecord& record) {
    std::lock_guard lock(storeLock_);
    return Insert(kInsertMacro, record.play_times, record.delay_type, record.delay_time, record.link_count,
                  record.loop_type, record.name);
}

bool ConfigStore::RenameMacro(int macro_id, const std::wstring& name) {
    std::lock_guard lock(storeLock_);
    return SQLiteStatement::Succeeded(
        Execute("UPDATE t_macro_data SET name = ? WHERE macro_id = ?", name, macro_id));
}

// Only the play and delay settings change. name and link_count are left as they are.
bool ConfigStore::UpdateMacroSettings(const MacroRecord& record) {
    std::lock_guard lock(storeLock_);
    return SQLiteStatement::Succeeded(
        Execute("UPDATE t_macro_data SET play_times = ?, delay_type = ?, delay_time = ?, loop_type = ? "
                "WHERE macro_id = ?",
                record.play_times, record.delay_type, record.delay_time, record.loop_type, record.macro_id));
}

// Removes the macro, its events, and every key function of macro_type 3 whose macro_value is this
// macro's id.
bool ConfigStore::DeleteMacro(int macro_id) {
    std::lock_guard lock(storeLock_);
    SQLiteAutoTransaction transaction(this);
    // A key left playing a deleted macro, or events without their macro, must not survive a
    // failure half-way: the three deletes are stored together or not at all.
    if (!transaction.IsBegun() ||
        !SQLiteStatement::Succeeded(Execute("DELETE FROM t_macro_data WHERE macro_id = ?", macro_id)) ||
        !SQLiteStatement::Succeeded(Execute("DELETE FROM t_macrorecord WHERE macro_id = ?", macro_id)) ||
        !SQLiteStatement::Succeeded(
            Execute("DELETE FROM t_key_macro_data WHERE macro_type = ? and macro_value = ?", 3, macro_id))) {
        return false;
    }
    return transaction.Commit();
}

// times is written only when a row is read.
RowRead ConfigStore::GetMacroPlayTimes(int macro_id, int& times) {
    std::lock_guard lock(storeLock_);
    SQLiteStatement statement;
    const bool prepared =
        Select(statement, "SELECT play_times FROM t_macro_data WHERE macro_id = ?", macro_id);
    return ReadRow(statement, prepared, [&](const SQLiteStatement& row) { times = row.ColumnInt(0); });
}

namespace {

// Fields are read by position from a SELECT * row of t_macro_data: macro_id, play_times,
// delay_type, delay_time, link_count, loop_type, name.
void ReadMacro(const SQLiteStatement& statement, MacroRecord& record) {
    record.macro_id = statement.ColumnInt(0);
    record.play_times = statement.ColumnInt(1);
    record.delay_type = statement.ColumnInt(2);
    record.delay_time = statement.ColumnInt(3);
    record.link_count = statement.ColumnInt(4);
    record.loop_type = statement.ColumnInt(5);
    record.name = statement.ColumnWide(6);
}

} // namespace

RowRead ConfigStore::GetMacro(int macro_id, MacroRecord& record) {
    std::lock_guard lock(storeLock_);
    SQLiteStatement statement;
    const bool prepared = Select(statement, "SELECT * FROM t_macro_data WHERE macro_id = ?", macro_id);
    return ReadRow(statement, prepared, [&](const SQLiteStatement& row) { ReadMacro(row, record); });
}

int ConfigStore::ListMacros(std::vector<MacroRecord>& records) {
    std::lock_guard lock(storeLock_);
    SQLiteStatement statement;
    const bool prepared = Select(statement, "SELECT * FROM t_macro_data");
    return ReadRows(statement, prepared, records, ReadMacro);
}

int ConfigStore::AddMacroItem(const MacroItem& item) {
    std::lock_guard lock(storeLock_);
    return Insert(kInsertMacroItem, item.macro_id, item.type, item.record_index, item.desc, item.value,
                  item.delay_time);
}

// Takes no lock and opens no transaction. Callers hold storeLock_ and an open transaction before
// calling it. A macro_id of 0 keeps each item's own macro_id, while a non-zero one overrides it
// for every item. It stops at the first failed bind or step.
bool ConfigStore::InsertMacroItems(const std::vector<MacroItem>& items, int macro_id) {
    SQLiteStatement statement;
    if (Prepare(statement, kInsertMacroItem) != 0) {
        return false;
    }
    for (const MacroItem& item : items) {
        if (!statement.BindAll(macro_id != 0 ? macro_id : item.macro_id, item.type, item.record_index,
                               item.desc, item.value, item.delay_time) ||
            !SQLiteStatement::Succeeded(statement.Step())) {
            return false;
        }
        // Reset lets the same statement be bound again for the next item.
        statement.Reset();
    }
    return true;
}

// Items keep their own macro_id, so one batch may add events to several macros. Nothing is
// committed unless every insert succeeds.
bool ConfigStore::AddMacroItems(const std::vector<MacroItem>& items) {
    std::lock_guard lock(storeLock_);
    SQLiteAutoTransaction transaction(this);
    return transaction.IsBegun() && InsertMacroItems(items, 0) && transaction.Commit();
}

// Deletes the macro's old events and stores the new ones under macro_id, whatever ids the items
// carry. If the delete or any insert fails, Commit is never called.
bool ConfigStore::ReplaceMacroItems(int macro_id, const std::vector<MacroItem>& items) {
    std::lock_guard lock(storeLock_);
    SQLiteAutoTransaction transaction(this);
    return transaction.IsBegun() &&
           SQLiteStatement::Succeeded(Execute("DELETE FROM t_macrorecord WHERE macro_id = ?", macro_id)) &&
           InsertMacroItems(items, macro_id) && transaction.Commit();
}

int ConfigStore::ListMacroItems(int macro_id, std::vector<MacroItem>& items) {
    std::lock_guard lock(storeLock_);
    SQLiteStatement statement;
    // Events with the same index keep the order they were stored in.
    const bool prepared = Select(
        statement, "SELECT * FROM t_macrorecord WHERE macro_id = ? ORDER BY record_index ASC, record_id ASC",
        macro_id);
    // Columns are read by position: record_id, macro_id, type, record_index, desc, value,
    // delay_time.
    return ReadRows(statement, prepared, items, [](const SQLiteStatement& row, MacroItem& item) {
        item.record_id = row.ColumnInt(0);
        item.macro_id = row.ColumnInt(1);
        item.type = row.ColumnInt(2);
        item.record_index = row.ColumnInt(3);
        item.desc = row.ColumnWide(4);
        item.value = row.ColumnInt(5);
        item.delay_time = row.ColumnInt(6);
    });
}

bool ConfigStore::DeleteMacroItems(int macro_id) {
    std::lock_guard lock(storeLock_);
    return SQLiteStatement::Succeeded(Execute("DELETE FROM t_macrorecord WHERE macro_id = ?", macro_id));
}

// Events of type 1 are not counted. For example, 3 events of type 1 and 4 of other types give 4.
int ConfigStore::CountMacroEvents(int macro_id) {
    std::lock_guard lock(storeLock_);
    return QueryInt("SELECT count(*) FROM t_macrorecord WHERE macro_id = ? AND type <> ?", {macro_id, 1});
}

} // namespace kw
