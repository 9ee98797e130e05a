// ConfigStore: lighting modes (t_light_data), per-key colours (t_key_light_data) and the music
// layer (t_musiclayer_data).

#include "app/store/ConfigStore.h"

#include "app/store/SQLiteAutoTransaction.h"

namespace kw {

namespace {

// Fields are read by column position from a SELECT * row of t_light_data, in order: light_id,
// profile, name, mode, then the settings, reserved and status. The read depends on the table
// keeping that column order.
void ReadLightMode(const SQLiteStatement& statement, LightRecord& record) {
    record.light_id = statement.ColumnInt(0);
    record.profile = statement.ColumnInt(1);
    record.name = statement.ColumnWide(2);
    record.mode = statement.ColumnInt(3);
    record.brightness = statement.ColumnInt(4);
    record.speed = statement.ColumnInt(5);
    record.direction = statement.ColumnInt(6);
    record.colorful = statement.ColumnInt(7);
    record.colorindex = statement.ColumnInt(8);
    record.color_value = statement.ColumnInt(9);
    record.config_func = statement.ColumnInt(10);
    record.reserved = statement.ColumnInt(11);
    record.status = statement.ColumnInt(12);
}

// The music layer the program keeps: layer 1 of profile 1.
constexpr int kMusicProfile = 1;
// Used as a layer_id in UpdateMusicLayer and SelectMusicLayer. kMusicProfile is used as the
// profile of every music-layer query and insert.
constexpr int kMusicLayer = 1;

} // namespace

// Counts the lighting modes stored for one profile, using the number QueryInt returns.
int ConfigStore::CountLightModes(int profile) {
    std::lock_guard lock(storeLock_);
    return QueryInt("select count(*) FROM t_light_data WHERE profile = ?", {profile});
}

// The table assigns light_id. status is stored exactly as the record gives it, so adding a row
// does not clear the active mark on the others.
int ConfigStore::AddLightMode(const LightRecord& record) {
    std::lock_guard lock(storeLock_);
    return Insert("INSERT INTO t_light_data(profile, name, mode, brightness, speed, direction, colorful, "
                  "colorindex, color_value, config_func, reserved, status) "
                  "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?);",
                  record.profile, record.name, record.mode, record.brightness, record.speed, record.direction,
                  record.colorful, record.colorindex, record.color_value, record.config_func, record.reserved,
                  record.status);
}

// Rows are matched by profile and mode, not by light_id, and every row with that pair is changed.
// name, status and profile are never written here.
bool ConfigStore::UpdateLightMode(int profile, int mode, const LightRecord& record) {
    std::lock_guard lock(storeLock_);
    return SQLiteStatement::Succeeded(Execute(
        "UPDATE t_light_data SET brightness = ?, speed = ?, direction = ?, colorful = ?, colorindex = ?, "
        "color_value = ?, config_func = ?, reserved = ? WHERE profile = ? AND mode = ?",
        record.brightness, record.speed, record.direction, record.colorful, record.colorindex,
        record.color_value, record.config_func, record.reserved, profile, mode));
}

// The first statement has no WHERE, so it clears status on the rows of every profile. The second
// then sets status 1 on the one matching row. For example, activating mode 5 of profile 2 also
// leaves profile 1 with no active mode. If nothing matches the pair, no row is left active.
bool ConfigStore::SetActiveLightMode(int profile, int mode) {
    return MarkOneRow("UPDATE t_light_data SET status = ?", {0},
                      "UPDATE t_light_data SET status = ? WHERE profile = ? and mode = ?",
                      {1, profile, mode});
}

// Returns the mode column of the profile's row with status 1. With none marked, the result is
// whatever QueryInt gives for an empty result.
int ConfigStore::GetActiveLightMode(int profile) {
    std::lock_guard lock(storeLock_);
    return QueryInt("SELECT mode FROM t_light_data WHERE profile = ? and status = ?", {profile, 1});
}

RowRead ConfigStore::GetLightMode(int profile, int mode, LightRecord& record) {
    std::lock_guard lock(storeLock_);
    SQLiteStatement statement;
    const bool prepared =
        Select(statement, "SELECT * FROM t_light_data WHERE profile = ? AND mode = ?", profile, mode);
    return ReadRow(statement, prepared, [&](const SQLiteStatement& row) { ReadLightMode(row, record); });
}

int ConfigStore::ListLightModes(int profile, std::vector<LightRecord>& records) {
    std::lock_guard lock(storeLock_);
    SQLiteStatement statement;
    const bool prepared = Select(statement, "SELECT * FROM t_light_data WHERE profile = ?", profile);
    return ReadRows(statement, prepared, records, ReadLightMode);
}

// Inserts all records in one transaction with a single prepared statement, run once per record.
// Any failed bind or step returns 0 before Commit. On success it returns the number of records, so
// an empty vector commits and returns 0.
int ConfigStore::AddKeyLights(const std::vector<KeyLightRecord>& records) {
    std::lock_guard lock(storeLock_);
    SQLiteAutoTransaction transaction(this);
    SQLiteStatement statement;
    if (!transaction.IsBegun() ||
        Prepare(statement,
                "INSERT INTO t_key_light_data(profile, light_id, key_code, key_rgb) VALUES (?, ?, ?, ?);") !=
            0) {
        return 0;
    }
    for (const KeyLightRecord& record : records) {
        if (!statement.BindAll(record.profile, record.light_id, record.key_code, record.key_rgb) ||
            !SQLiteStatement::Succeeded(statement.Step())) {
            return 0;
        }
        // Reset makes the same statement ready to be bound and stepped again for the next record.
        statement.Reset();
    }
    // The statement is finalized before Commit, so it is no longer open when the transaction ends.
    statement.Finalize();
    return transaction.Commit() ? static_cast<int>(records.size()) : 0;
}

// Deletes every per-key colour of the mode, whatever profile those rows carry.
bool ConfigStore::DeleteKeyLights(int light_id) {
    std::lock_guard lock(storeLock_);
    return SQLiteStatement::Succeeded(Execute("DELETE FROM t_key_light_data WHERE light_id = ?", light_id));
}

// Columns are read by position: keylight_id, profile, light_id, key_code, key_rgb.
int ConfigStore::ListKeyLights(int light_id, std::vector<KeyLightRecord>& records) {
    std::lock_guard lock(storeLock_);
    SQLiteStatement statement;
    const bool prepared = Select(statement, "SELECT * FROM t_key_light_data WHERE light_id = ?", light_id);
    return ReadRows(statement, prepared, records, [](const SQLiteStatement& row, KeyLightRecord& record) {
        record.keylight_id = row.ColumnInt(0);
        record.profile = row.ColumnInt(1);
        record.light_id = row.ColumnInt(2);
        record.key_code = row.ColumnInt(3);
        record.key_rgb = row.ColumnInt(4);
    });
}

int ConfigStore::CountMusicLayers() {
    std::lock_guard lock(storeLock_);
    return QueryInt("select count(*) FROM t_musiclayer_data WHERE profile = ?", {kMusicProfile});
}

// A new layer always goes to profile 1 with fixed starting values. Those are device index 0, fore
// amplitude 300, back mode 0, back brightness 100 and not selected.
int ConfigStore::AddMusicLayer(const std::wstring& name, int foremode) {
    std::lock_guard lock(storeLock_);
    return Insert(
        "INSERT INTO t_musiclayer_data(profile, name, deviceindex, foremode, fore_amplitude, backmode, "
        "backb_right, sel) VALUES (?, ?, ?, ?, ?, ?, ?, ?);",
        kMusicProfile, name, 0, foremode, 300, 0, 100, 0);
}

// Only the first eight columns are read. The sel column is left out of the record.
RowRead ConfigStore::GetMusicLayer(int layer_id, MusicLayerRecord& record) {
    std::lock_guard lock(storeLock_);
    SQLiteStatement statement;
    const bool prepared = Select(statement, "SELECT * FROM t_musiclayer_data WHERE layer_id = ?", layer_id);
    return ReadRow(statement, prepared, [&](const SQLiteStatement& row) {
        record.layer_id = row.ColumnInt(0);
        record.profile = row.ColumnInt(1);
        record.name = row.ColumnWide(2);
        record.deviceindex = row.ColumnInt(3);
        record.foremode = row.ColumnInt(4);
        record.fore_amplitude = row.ColumnInt(5);
        record.backmode = row.ColumnInt(6);
        record.backb_right = row.ColumnInt(7);
    });
}

// The WHERE uses kMusicLayer, not record.layer_id, so the values always go to layer 1. The
// record's name and profile are ignored.
bool ConfigStore::UpdateMusicLayer(const MusicLayerRecord& record) {
    std::lock_guard lock(storeLock_);
    return SQLiteStatement::Succeeded(
        Execute("UPDATE t_musiclayer_data SET deviceindex= ?, foremode= ?, fore_amplitude = ?, backmode= ?, "
                "backb_right= ? WHERE layer_id = ?",
                record.deviceindex, record.foremode, record.fore_amplitude, record.backmode,
                record.backb_right, kMusicLayer));
}

// Clears sel on every profile-1 layer, then sets it on layer 1. A call therefore always ends with
// layer 1 selected, if that row exists.
bool ConfigStore::SelectMusicLayer() {
    return MarkOneRow("UPDATE t_musiclayer_data SET sel = ? WHERE profile = ?", {0, kMusicProfile},
                      "UPDATE t_musiclayer_data SET sel = ? WHERE profile = ? AND layer_id = ?",
                      {1, kMusicProfile, kMusicLayer});
}

// Returns the layer_id of profile 1's row marked sel = 1.
int ConfigStore::GetSelectedMusicLayer() {
    std::lock_guard lock(storeLock_);
    return QueryInt("SELECT layer_id FROM t_musiclayer_data WHERE profile = ? AND sel = ?",
                    {kMusicProfile, 1});
}

} // namespace kw
