/*
 * Reads SQLite query results back as plain text for the store tests. QueryRows steps one prepared
 * statement and joins each row's columns with "|". StoreTest's Rows and Value, and StoreState,
 * build on QueryRows while holding the store's lock. SevenModeLayout builds a fixed device
 * definition. Sqlite3Shell runs the external sqlite3 command on a file, so a test can read it
 * outside the store's own connection.
 */
#include "tests/store/StoreTestHelpers.h"

#include "app/store/SQLiteStatement.h"

#include <array>
#include <cstdio>
#include <mutex>

namespace kw::test {

// A failed Prepare is recorded as a non-fatal test failure that names the SQL. The loop then stops
// at the first Step that is not a row, so the result is an empty vector. A column whose text comes
// back null is written as NULL, so one row of two columns, 1 and NULL, reads "1|NULL".
std::vector<std::string> QueryRows(SQLiteDB& db, const std::string& sql) {
    std::vector<std::string> rows;
    SQLiteStatement statement;
    EXPECT_EQ(db.Prepare(statement, sql.c_str()), 0) << sql;
    while (statement.Step() == SQLiteStatement::kRow) {
        std::string row;
        for (int column = 0; column < statement.ColumnCount(); ++column) {
            const char* text = statement.ColumnText(column);
            row += (column ? "|" : "") + std::string(text ? text : "NULL");
        }
        rows.push_back(row);
    }
    return rows;
}

// The store's lock is held for the whole query, so no other user of the store steps on its
// connection in the middle of the read.
std::vector<std::string> StoreTest::Rows(const std::string& sql) {
    std::lock_guard lock(store.StoreLock());
    return QueryRows(store, sql);
}

std::string StoreTest::Value(const std::string& sql) {
    const auto rows = Rows(sql);
    // Any row count other than one gives a marker such as "<0 rows>" or "<3 rows>". A comparison
    // with the expected value then fails and shows the count.
    return rows.size() == 1 ? rows[0] : "<" + std::to_string(rows.size()) + " rows>";
}

DeviceDefinition SevenModeLayout() {
    DeviceDefinition layout;
    // Each mode entry gets the wide decimal text of 1000 plus the mode number, so mode 1 gets
    // L"1001" and mode 7 gets L"1007".
    for (int mode = 1; mode <= 7; ++mode) {
        layout.lightModes.push_back({std::to_wstring(1000 + mode), mode, 0x033});
    }
    layout.defaultMode = 3;
    layout.defaultBrightness = 4;
    layout.defaultSpeed = 2;
    // Key codes run from 1 to 104, and every other KeyItem field keeps its default.
    for (int code = 1; code <= 104; ++code) {
        KeyItem key;
        key.code = code;
        layout.keys.push_back(key);
    }
    return layout;
}

std::string StoreState(ConfigStore& store) {
    std::lock_guard lock(store.StoreLock());
    std::string state;
    for (const std::string& row :
         QueryRows(store, "SELECT name, status FROM t_profile_data ORDER BY profile")) {
        state += "profile " + row + "\n";
    }
    // Putting count(*) next to count(DISTINCT key) shows duplicates: when the two numbers differ,
    // some key is stored more than once.
    state +=
        "settings " + QueryRows(store, "SELECT count(*), count(DISTINCT key) FROM t_configdata").at(0) + "\n";
    for (const std::string& row :
         QueryRows(store, "SELECT profile, mode, brightness, speed, colorful, color_value, status FROM "
                          "t_light_data ORDER BY profile, mode, light_id")) {
        state += "mode " + row + "\n";
    }
    // Keys of one colour as one line: colour, how many, the lowest and the highest key code.
    for (const std::string& row :
         QueryRows(store, "SELECT profile, light_id, key_rgb, count(*), min(key_code), max(key_code) FROM "
                          "t_key_light_data GROUP BY profile, light_id, key_rgb ORDER BY 1, 2, 3")) {
        state += "keys " + row + "\n";
    }
    return state;
}

std::string Sqlite3Shell(const std::string& file, const std::string& sql) {
    // The file is opened in batch and read-only mode. Standard error is merged into the captured
    // text, so sqlite3's error messages show up in the result. If popen fails, the result is
    // empty.
    const std::string command = "sqlite3 -batch -readonly '" + file + "' \"" + sql + "\" 2>&1";
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        std::array<char, 4096> buffer{};
        size_t got = 0;
        while ((got = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) {
            output.append(buffer.data(), got);
        }
        pclose(pipe);
    }
    return output;
}

} // namespace kw::test
