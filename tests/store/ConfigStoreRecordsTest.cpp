// Every record operation of the store on a real file.

#include "tests/store/StoreTestHelpers.h"

#include <algorithm>
#include <functional>

namespace kw::test {
namespace {

// Builds a key assignment for one profile, layer and key code. macro_value2 defaults to 0, and
// every record gets the same description, so the tests tell rows apart by their numeric fields.
KeyFunction Key(int profile, int fn_layer, int key_code, int macro_type, int macro_value,
                int macro_value2 = 0) {
    KeyFunction record;
    record.profile = profile;
    record.fn_layer = fn_layer;
    record.key_code = key_code;
    record.macro_type = macro_type;
    record.macro_value = macro_value;
    record.macro_value2 = macro_value2;
    record.macro_desc = L"desc";
    return record;
}

// delay_time is ten times record_index and desc names the index. For example, index 2 gives delay
// 20 and "event 2", so a read-back row shows which item it came from.
MacroItem Item(int macro_id, int type, int record_index, int value = 0) {
    MacroItem item;
    item.macro_id = macro_id;
    item.type = type;
    item.record_index = record_index;
    item.value = value;
    item.delay_time = 10 * record_index;
    item.desc = L"event " + std::to_wstring(record_index);
    return item;
}

// Makes the next insert into `table` whose `column` equals `value` fail, so that a multi-row
// write can be seen to be all-or-nothing.
void FailInsertWhen(ConfigStore& store, const std::string& table, const std::string& column, int value) {
    // Holds the store's lock around the raw Exec call, as the other raw trigger statement in this
    // file does. RAISE(ABORT) stops the whole statement before the matching row goes in, which
    // makes a batch fail part-way through.
    std::lock_guard lock(store.StoreLock());
    const std::string sql = "CREATE TRIGGER fail_insert BEFORE INSERT ON " + table + " WHEN NEW." + column +
                            " = " + std::to_string(value) + " BEGIN SELECT RAISE(ABORT, 'injected'); END";
    // Exec returns 0 when the trigger was created.
    ASSERT_EQ(store.Exec(sql.c_str()), 0);
}

// ---- profiles ----

TEST_F(StoreTest, ProfilesAreAddedListedRenamedAndDeleted) {
    ProfileRecord record;
    record.name = L"Default";
    record.status = 1; // not taken: a new profile is never the active one
    record.type = 5;
    // AddProfile returns the new row id, and a positive id means success. Ids rise with each
    // insert, which the next assertion checks.
    const int first = store.AddProfile(record);
    const int second = store.AddProfile(Profile(L"Spiel \u6e38\u620f"));
    ASSERT_GT(first, 0);
    ASSERT_GT(second, first);

    std::vector<ProfileRecord> profiles;
    ASSERT_EQ(store.ListProfiles(profiles), 2);
    EXPECT_EQ(profiles[0].profile, first);
    EXPECT_EQ(profiles[0].name, L"Default");
    // Both the status 1 and the type 5 set above come back as 0, so AddProfile stores neither
    // field.
    EXPECT_EQ(profiles[0].status, 0);
    EXPECT_EQ(profiles[0].type, 0);
    EXPECT_EQ(profiles[0].app, L"");
    EXPECT_EQ(profiles[1].name, L"Spiel \u6e38\u620f");
    // Stored as UTF-8.
    EXPECT_EQ(Value("SELECT hex(name) FROM t_profile_data WHERE profile = " + std::to_string(second)),
              "537069656C20E6B8B8E6888F");

    // The rename is checked through GetProfileName, which reports Found, Missing or Failed instead
    // of a bool.
    EXPECT_TRUE(store.RenameProfile(first, L"Work"));
    std::wstring name = L"stale";
    EXPECT_EQ(store.GetProfileName(first, name), RowRead::Found);
    EXPECT_EQ(name, L"Work");
    EXPECT_EQ(store.GetProfileName(999, name), RowRead::Missing);
    EXPECT_EQ(name, L"") << "emptied even when no row is found";

    // A key row under the first profile gives the count below something that could have been
    // deleted with it.
    ASSERT_GT(store.SetKeyFunction(Key(first, 0, 4, 2, 5)), 0);
    EXPECT_TRUE(store.DeleteProfile(first));
    EXPECT_EQ(store.ListProfiles(profiles), 1);
    // Only the profile row goes; its key rows stay behind.
    EXPECT_EQ(Value("SELECT count(*) FROM t_key_macro_data"), "1");
    // Row ids are never given out twice.
    EXPECT_TRUE(store.DeleteProfile(second));
    // Both profile rows are gone by now, yet the next id still exceeds `second`.
    EXPECT_GT(store.AddProfile(Profile(L"again")), second);
}

TEST_F(StoreTest, DefaultProfilesAreCreatedOnlyInAnEmptyFile) {
    // An empty name list returns false and writes nothing.
    EXPECT_FALSE(store.CreateDefaultProfiles({})) << "no names, no profiles";
    ASSERT_TRUE(store.CreateDefaultProfiles({L"Profile 1", L"Profile 2"}));
    // The first name is created with status 1, so it is the active profile, and the rest get
    // status 0.
    EXPECT_EQ(Rows("SELECT name, status FROM t_profile_data ORDER BY profile"),
              (std::vector<std::string>{"Profile 1|1", "Profile 2|0"}));
    EXPECT_EQ(Value("SELECT count(*) FROM t_configdata"), "11");
    ASSERT_TRUE(store.RenameProfile(store.GetActiveProfile(), L"Mine"));
    // A second call on a file that already has profiles still returns true. It changes nothing:
    // the rename survives, no profile is added, and the settings count stays the same.
    EXPECT_TRUE(store.CreateDefaultProfiles({L"Profile 1", L"Profile 2"}));
    EXPECT_EQ(Rows("SELECT name FROM t_profile_data ORDER BY profile"),
              (std::vector<std::string>{"Mine", "Profile 2"}));
    EXPECT_EQ(Value("SELECT count(*) FROM t_configdata"), "11");
}

TEST_F(StoreTest, ExactlyOneProfileIsActive) {
    const int a = store.AddProfile(Profile(L"a"));
    const int b = store.AddProfile(Profile(L"b"));
    const int c = store.AddProfile(Profile(L"c"));
    // GetActiveProfile returns 0 when no row has status 1, and -1 when the store is closed, as the
    // last test shows.
    EXPECT_EQ(store.GetActiveProfile(), 0) << "no profile active yet";
    // Setting b twice in a row checks that re-activating the already active profile still leaves
    // exactly one row with status 1.
    for (int profile : {a, c, b, b}) {
        ASSERT_TRUE(store.SetActiveProfile(profile));
        EXPECT_EQ(store.GetActiveProfile(), profile);
        EXPECT_EQ(Rows("SELECT profile FROM t_profile_data WHERE status = 1"),
                  std::vector<std::string>{std::to_string(profile)});
    }
    // An unknown profile changes nothing: the active one stays active.
    EXPECT_FALSE(store.SetActiveProfile(999));
    EXPECT_EQ(store.GetActiveProfile(), b);
}

// ---- key functions and extras ----

TEST_F(StoreTest, SetKeyFunctionReplacesRemovesOrIgnores) {
    struct Case {
        const char* what;
        KeyFunction before; // stored first when its key_code is not 0
        KeyFunction record;
        bool stored;   // a new row id is returned
        int rowsAfter; // rows of the key afterwards
    };
    // The fifth case uses macro_type 3 with both values 0 over an existing row. The row is deleted
    // and 0 is returned whatever the type, so the key falls back to its own function. If only one
    // of the values is non-zero, as in the second case, the row is stored.
    const Case cases[] = {
        {"new assignment", {}, Key(1, 0, 4, 2, 5), true, 1},
        {"only macro_value2 set", {}, Key(1, 0, 4, 2, 0, 3), true, 1},
        {"key code 0 is never stored", {}, Key(1, 0, 0, 2, 5), false, 0},
        {"both values 0 without a row", {}, Key(1, 0, 4, 0, 0), false, 0},
        {"both values 0 restore the key", Key(1, 0, 4, 2, 5), Key(1, 0, 4, 3, 0, 0), false, 0},
        {"second assignment replaces the first", Key(1, 0, 4, 2, 5), Key(1, 0, 4, 3, 9), true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Empties profile 1 before each case, so every row count starts from zero.
        ASSERT_TRUE(store.ClearProfileKeys(1));
        int oldId = 0;
        if (c.before.key_code != 0) {
            // oldId stays 0 when there is no earlier row, so the `id > oldId` check below then
            // holds for any stored id.
            oldId = store.SetKeyFunction(c.before);
            ASSERT_GT(oldId, 0);
        }
        // SetKeyFunction returns the new row's key_id, or 0 when nothing was stored.
        const int id = store.SetKeyFunction(c.record);
        EXPECT_EQ(id > 0, c.stored);
        EXPECT_EQ(Value("SELECT count(*) FROM t_key_macro_data WHERE profile = 1 AND key_code = " +
                        std::to_string(c.record.key_code)),
                  std::to_string(c.rowsAfter));
        KeyFunction read;
        EXPECT_EQ(store.GetKeyFunction(1, 0, c.record.key_code, read),
                  c.stored ? RowRead::Found : RowRead::Missing);
        if (c.stored) {
            EXPECT_EQ(read.key_id, id);
            EXPECT_GT(id, oldId) << "a replaced row gets a new key_id";
            EXPECT_EQ(read.macro_type, c.record.macro_type);
            EXPECT_EQ(read.macro_value, c.record.macro_value);
            EXPECT_EQ(read.macro_value2, c.record.macro_value2);
        }
    }
    // Checked after all cases together: no case, including the key-code-0 one, left a row with
    // code 0.
    EXPECT_EQ(Value("SELECT count(*) FROM t_key_macro_data WHERE key_code = 0"), "0");
}

TEST_F(StoreTest, KeyFunctionsRoundTripAndListPerProfileAndLayer) {
    KeyFunction full;
    full.profile = 2;
    full.fn_layer = 1;
    full.key_code = 41;
    full.layout_value = 7;
    full.layout_desc = L"Esc";
    full.macro_type = 12;
    full.macro_value = 501;
    // A negative macro_value2 must survive the round trip unchanged.
    full.macro_value2 = -2;
    full.macro_value3 = 3;
    // The emoji lies outside the Basic Multilingual Plane and takes four bytes in UTF-8, so it
    // exercises the longest encoding.
    full.macro_desc = L"\u00dcbersicht \U0001F600";
    const int id = store.SetKeyFunction(full);
    ASSERT_GT(id, 0);
    KeyFunction read;
    ASSERT_EQ(store.GetKeyFunction(2, 1, 41, read), RowRead::Found);
    EXPECT_EQ(read.key_id, id);
    EXPECT_EQ(
        std::tie(read.profile, read.fn_layer, read.key_code, read.layout_value, read.layout_desc,
                 read.macro_type, read.macro_value, read.macro_value2, read.macro_value3, read.macro_desc),
        std::tie(full.profile, full.fn_layer, full.key_code, full.layout_value, full.layout_desc,
                 full.macro_type, full.macro_value, full.macro_value2, full.macro_value3, full.macro_desc));
    // Same profile and key code on layer 0: GetKeyFunction matches on the layer too.
    EXPECT_EQ(store.GetKeyFunction(2, 0, 41, read), RowRead::Missing) << "other layer";

    // Codes are stored unsorted, so the order of the list below shows insertion order, not
    // key_code order.
    for (int code : {30, 5, 20}) {
        ASSERT_GT(store.SetKeyFunction(Key(2, 1, code, 2, code)), 0);
    }
    // These two rows sit on another layer and in another profile. ListKeyFunctions(2, 1) must
    // leave them out, which gives 41 plus the three above, 4 in all.
    ASSERT_GT(store.SetKeyFunction(Key(2, 0, 9, 2, 9)), 0);
    ASSERT_GT(store.SetKeyFunction(Key(3, 1, 9, 2, 9)), 0);
    std::vector<KeyFunction> keys;
    ASSERT_EQ(store.ListKeyFunctions(2, 1, keys), 4);
    std::vector<int> codes;
    for (const KeyFunction& key : keys) {
        codes.push_back(key.key_code);
    }
    EXPECT_EQ(codes, (std::vector<int>{41, 30, 5, 20})) << "in the order they were stored";

    EXPECT_TRUE(store.ClearProfileKeys(2));
    EXPECT_EQ(store.ListKeyFunctions(2, 1, keys), 0);
    EXPECT_EQ(store.ListKeyFunctions(3, 1, keys), 1) << "other profiles keep their keys";
}

TEST_F(StoreTest, FailedStoreOfAKeyLeavesItsOwnFunction) {
    ASSERT_GT(store.SetKeyFunction(Key(1, 0, 4, 2, 5)), 0);
    FailInsertWhen(store, "t_key_macro_data", "macro_value", 9);
    // The caller is told 0 and shows the key's own function: the store must agree.
    EXPECT_EQ(store.SetKeyFunction(Key(1, 0, 4, 2, 9)), 0);
    KeyFunction read;
    // Missing, not the earlier value-5 row: after the failed replace the key has no row at all,
    // which matches the 0 the caller got.
    EXPECT_EQ(store.GetKeyFunction(1, 0, 4, read), RowRead::Missing);
}

TEST_F(StoreTest, KeyExtrasAreFoundOnlyWhenTheyExist) {
    // AddKeyExtra returns the new row id. The description holds non-ASCII text to check the text
    // conversion.
    const int id = store.AddKeyExtra(L"https://example.org/\u00e4", L"param", 9);
    ASSERT_GT(id, 0);
    std::wstring desc, param;
    int type = 0;
    ASSERT_EQ(store.GetKeyExtra(id, desc, param, type), RowRead::Found);
    EXPECT_EQ(desc, L"https://example.org/\u00e4");
    EXPECT_EQ(param, L"param");
    EXPECT_EQ(type, 9);

    desc = L"kept";
    param = L"kept too";
    type = 77;
    // Only one extra exists, so id + 1 has no row. On Missing, GetKeyExtra leaves its outputs
    // untouched, unlike GetProfileName, which empties its name.
    EXPECT_EQ(store.GetKeyExtra(id + 1, desc, param, type), RowRead::Missing);
    EXPECT_EQ(desc, L"kept");
    EXPECT_EQ(param, L"kept too");
    EXPECT_EQ(type, 77);
}

// ---- macros ----

TEST_F(StoreTest, MacrosAreAddedReadAndChanged) {
    // AddMacro takes only a name. The defaults checked below are play_times 1, delay_type 1 and 0
    // for the rest.
    const int plain = store.AddMacro(L"Combo");
    ASSERT_GT(plain, 0);
    MacroRecord read;
    ASSERT_EQ(store.GetMacro(plain, read), RowRead::Found);
    EXPECT_EQ(read.macro_id, plain);
    EXPECT_EQ(read.name, L"Combo");
    EXPECT_EQ(std::tie(read.play_times, read.delay_type, read.delay_time, read.link_count, read.loop_type),
              std::make_tuple(1, 1, 0, 0, 0));

    MacroRecord full;
    full.name = L"Import";
    full.play_times = 4;
    full.delay_type = 3;
    full.delay_time = 25;
    full.link_count = 2;
    full.loop_type = 16;
    // AddMacroFull stores every settings field as given, so an imported macro keeps them.
    const int imported = store.AddMacroFull(full);
    ASSERT_GT(imported, plain);
    ASSERT_EQ(store.GetMacro(imported, read), RowRead::Found);
    EXPECT_EQ(std::tie(read.name, read.play_times, read.delay_type, read.delay_time, read.link_count,
                       read.loop_type),
              std::tie(full.name, full.play_times, full.delay_type, full.delay_time, full.link_count,
                       full.loop_type));

    EXPECT_TRUE(store.RenameMacro(imported, L"Renamed"));
    MacroRecord settings;
    settings.macro_id = imported;
    settings.name = L"ignored";
    settings.link_count = 99;
    settings.play_times = 7;
    settings.delay_type = 2;
    settings.delay_time = 5;
    settings.loop_type = 32;
    // UpdateMacroSettings writes play_times, delay_type, delay_time and loop_type, matching the
    // row by macro_id. The name "ignored" and link_count 99 are not written: the row keeps
    // "Renamed" and 2.
    EXPECT_TRUE(store.UpdateMacroSettings(settings));
    ASSERT_EQ(store.GetMacro(imported, read), RowRead::Found);
    EXPECT_EQ(read.name, L"Renamed");
    EXPECT_EQ(read.link_count, 2);
    EXPECT_EQ(std::tie(read.play_times, read.delay_type, read.delay_time, read.loop_type),
              std::make_tuple(7, 2, 5, 32));
    int times = 0;
    // GetMacroPlayTimes reads one field and reports Missing for an unknown id, as GetMacro does.
    EXPECT_EQ(store.GetMacroPlayTimes(imported, times), RowRead::Found);
    EXPECT_EQ(times, 7);
    EXPECT_EQ(store.GetMacroPlayTimes(999, times), RowRead::Missing);
    EXPECT_EQ(store.GetMacro(999, read), RowRead::Missing);

    std::vector<MacroRecord> macros;
    ASSERT_EQ(store.ListMacros(macros), 2);
    // ListMacros returns the macros in the order they were added here: plain first.
    EXPECT_EQ(macros[0].macro_id, plain);
    EXPECT_EQ(macros[1].name, L"Renamed");
}

TEST_F(StoreTest, MacroItemsAreListedByRecordIndex) {
    const int macro = store.AddMacro(L"m");
    const int other = store.AddMacro(L"other");
    std::vector<MacroItem> items;
    // Indexes arrive as 3, 0, 4, 1, 2. Odd indexes get type 2 and even ones type 3, and value is
    // 65 plus the index.
    for (int index : {3, 0, 4, 1, 2}) {
        items.push_back(Item(macro, index % 2 ? 2 : 3, index, 65 + index));
    }
    items.push_back(Item(other, 2, 0));
    ASSERT_TRUE(store.AddMacroItems(items));
    // Added after the bulk insert, yet with index -1 it must come first in the list, which shows
    // the list is sorted by record_index and not by insertion.
    ASSERT_GT(store.AddMacroItem(Item(macro, 1, -1)), 0);

    std::vector<MacroItem> read;
    ASSERT_EQ(store.ListMacroItems(macro, read), 6);
    for (size_t i = 0; i < read.size(); ++i) {
        // The six items hold indexes -1 to 4, so position i holds index i - 1.
        EXPECT_EQ(read[i].record_index, static_cast<int>(i) - 1);
        EXPECT_EQ(read[i].macro_id, macro);
        EXPECT_GT(read[i].record_id, 0);
    }
    // read[1] is index 0: value 65 + 0, and delay 10 * 0.
    EXPECT_EQ(read[1].value, 65);
    EXPECT_EQ(read[1].delay_time, 0);
    // read[3] is index 2, which is even, so its type is 3.
    EXPECT_EQ(read[3].desc, L"event 2");
    EXPECT_EQ(read[3].type, 3);

    // DeleteMacroItems removes only this macro's items. The item of `other` remains.
    EXPECT_TRUE(store.DeleteMacroItems(macro));
    EXPECT_EQ(store.ListMacroItems(macro, read), 0);
    EXPECT_EQ(store.ListMacroItems(other, read), 1);
}

TEST_F(StoreTest, CountMacroEventsLeavesOutDelays) {
    const int mixed = store.AddMacro(L"mixed");
    const int delays = store.AddMacro(L"delays");
    ASSERT_TRUE(store.AddMacroItems({Item(mixed, 2, 0), Item(mixed, 1, 1), Item(mixed, 3, 2),
                                     Item(mixed, 5, 3), Item(delays, 1, 0), Item(delays, 1, 1)}));
    // Type 1 items are not counted. Among types 2, 1, 3 and 5 that leaves 3, and a macro of only
    // type 1 items counts 0, as does an unknown id.
    EXPECT_EQ(store.CountMacroEvents(mixed), 3);
    EXPECT_EQ(store.CountMacroEvents(delays), 0);
    EXPECT_EQ(store.CountMacroEvents(999), 0);
}

TEST_F(StoreTest, BulkMacroItemsAreStoredWholeOrNotAtAll) {
    const int macro = store.AddMacro(L"m");
    ASSERT_TRUE(store.AddMacroItems({Item(macro, 2, 0), Item(macro, 3, 1)}));
    std::vector<MacroItem> items;
    // Record indexes 100 to 1099, added on top of the two existing items.
    for (int i = 0; i < 1000; ++i) {
        items.push_back(Item(macro, 2, 100 + i));
    }
    // Index 600 is the 501st item, so a write that was not all-or-nothing would leave 500 extra
    // rows and the count below would be 502.
    FailInsertWhen(store, "t_macrorecord", "record_index", 600);
    EXPECT_FALSE(store.AddMacroItems(items));
    std::vector<MacroItem> read;
    EXPECT_EQ(store.ListMacroItems(macro, read), 2);
    // Replacing keeps the old events when the new ones cannot be stored...
    EXPECT_FALSE(store.ReplaceMacroItems(macro, items));
    EXPECT_EQ(store.ListMacroItems(macro, read), 2);
    // ...and swaps them in one step otherwise, under the macro given.
    items.resize(400);
    for (MacroItem& item : items) {
        item.macro_id = 0;
    }
    EXPECT_TRUE(store.ReplaceMacroItems(macro, items));
    // 400, not 402: the two earlier items were replaced, not kept.
    ASSERT_EQ(store.ListMacroItems(macro, read), 400);
    EXPECT_EQ(read.front().record_index, 100);
    EXPECT_EQ(read.front().macro_id, macro);
    EXPECT_TRUE(store.AddMacroItems({})) << "nothing to store is no failure";
}

TEST_F(StoreTest, DeleteMacroCascadesToItsKeysOnly) {
    const int macro = store.AddMacro(L"gone");
    const int other = store.AddMacro(L"stays");
    ASSERT_TRUE(store.AddMacroItems({Item(macro, 2, 0), Item(macro, 3, 1), Item(other, 2, 0)}));
    // Two macro_type 3 keys point at the macro from different profiles and layers, and both must
    // go.
    ASSERT_GT(store.SetKeyFunction(Key(1, 0, 4, 3, macro)), 0);
    ASSERT_GT(store.SetKeyFunction(Key(2, 1, 5, 3, macro)), 0);
    ASSERT_GT(store.SetKeyFunction(Key(1, 0, 6, 2, macro)), 0) << "a key code that happens to equal the id";
    ASSERT_GT(store.SetKeyFunction(Key(1, 0, 7, 3, other)), 0);

    EXPECT_TRUE(store.DeleteMacro(macro));
    MacroRecord read;
    EXPECT_EQ(store.GetMacro(macro, read), RowRead::Missing);
    std::vector<MacroItem> items;
    EXPECT_EQ(store.ListMacroItems(macro, items), 0);
    EXPECT_EQ(store.ListMacroItems(other, items), 1);
    // Only rows with macro_type 3 and macro_value equal to the deleted id are removed. The type 2
    // key with the same value, and the key on `other`, remain.
    EXPECT_EQ(Rows("SELECT profile, key_code, macro_type, macro_value FROM t_key_macro_data ORDER BY key_id"),
              (std::vector<std::string>{"1|6|2|" + std::to_string(macro), "1|7|3|" + std::to_string(other)}));
}

TEST_F(StoreTest, FailedDeleteMacroKeepsEverything) {
    const int macro = store.AddMacro(L"m");
    ASSERT_TRUE(store.AddMacroItems({Item(macro, 2, 0)}));
    ASSERT_GT(store.SetKeyFunction(Key(1, 0, 4, 3, macro)), 0);
    {
        std::lock_guard lock(store.StoreLock());
        ASSERT_EQ(store.Exec("CREATE TRIGGER no_delete BEFORE DELETE ON t_key_macro_data "
                             "BEGIN SELECT RAISE(ABORT, 'injected'); END"),
                  0);
    }
    // The trigger makes the key-row delete fail. DeleteMacro then returns false, and the macro row
    // and its item are still there.
    EXPECT_FALSE(store.DeleteMacro(macro));
    MacroRecord read;
    EXPECT_EQ(store.GetMacro(macro, read), RowRead::Found);
    std::vector<MacroItem> items;
    EXPECT_EQ(store.ListMacroItems(macro, items), 1);
}

// ---- lighting ----

LightRecord Light(int profile, int mode, int status = 0) {
    // Non-zero settings, so a field that was dropped or swapped on the round trip would show up as
    // a mismatch.
    LightRecord record;
    record.profile = profile;
    record.name = L"mode " + std::to_wstring(mode);
    record.mode = mode;
    record.brightness = 4;
    record.speed = 2;
    record.direction = 1;
    record.colorful = 1;
    record.colorindex = 3;
    record.color_value = 0x00FF8040;
    record.config_func = 0x1F;
    record.reserved = 6;
    record.status = status;
    return record;
}

TEST_F(StoreTest, LightModesRoundTripAndUpdateByProfileAndMode) {
    const LightRecord stored = Light(1, 5, 1);
    const int id = store.AddLightMode(stored);
    ASSERT_GT(id, 0);
    // Rows for a second mode and for another profile let CountLightModes and the (profile, mode)
    // lookup show they filter on both.
    ASSERT_GT(store.AddLightMode(Light(1, 6)), id);
    ASSERT_GT(store.AddLightMode(Light(2, 5)), id);
    EXPECT_EQ(store.CountLightModes(1), 2);
    EXPECT_EQ(store.CountLightModes(3), 0);

    LightRecord read;
    ASSERT_EQ(store.GetLightMode(1, 5, read), RowRead::Found);
    EXPECT_EQ(read.light_id, id);
    EXPECT_EQ(std::tie(read.profile, read.name, read.mode, read.brightness, read.speed, read.direction,
                       read.colorful, read.colorindex, read.color_value, read.config_func, read.reserved,
                       read.status),
              std::tie(stored.profile, stored.name, stored.mode, stored.brightness, stored.speed,
                       stored.direction, stored.colorful, stored.colorindex, stored.color_value,
                       stored.config_func, stored.reserved, stored.status));
    EXPECT_EQ(store.GetLightMode(1, 7, read), RowRead::Missing);

    LightRecord change;
    change.light_id = 999; // the row is chosen by (profile, mode), not by this
    change.name = L"not written";
    change.status = 0;
    change.brightness = 1;
    change.speed = 9;
    change.direction = 2;
    change.colorful = 0;
    change.colorindex = 7;
    change.color_value = 0x123456;
    change.config_func = 3;
    change.reserved = 8;
    // UpdateLightMode writes the display settings of the row matched by profile 1 and mode 5. The
    // checks below show that name and status are not written.
    EXPECT_TRUE(store.UpdateLightMode(1, 5, change));
    ASSERT_EQ(store.GetLightMode(1, 5, read), RowRead::Found);
    EXPECT_EQ(std::tie(read.brightness, read.speed, read.direction, read.colorful, read.colorindex,
                       read.color_value, read.config_func, read.reserved),
              std::tie(change.brightness, change.speed, change.direction, change.colorful, change.colorindex,
                       change.color_value, change.config_func, change.reserved));
    EXPECT_EQ(read.name, L"mode 5");
    EXPECT_EQ(read.status, 1);
    ASSERT_EQ(store.GetLightMode(2, 5, read), RowRead::Found);
    EXPECT_EQ(read.brightness, 4) << "the other profile's row is untouched";

    std::vector<LightRecord> modes;
    // The list follows the order the rows were added, which here is also mode order.
    ASSERT_EQ(store.ListLightModes(1, modes), 2);
    EXPECT_EQ(modes[0].mode, 5);
    EXPECT_EQ(modes[1].mode, 6);
}

TEST_F(StoreTest, ExactlyOneLightModeIsActiveInTheWholeTable) {
    for (int profile : {1, 2}) {
        for (int mode : {1, 2, 3}) {
            // All six rows start with status 1, so SetActiveLightMode has to clear the others
            // itself.
            ASSERT_GT(store.AddLightMode(Light(profile, mode, 1)), 0);
        }
    }
    ASSERT_TRUE(store.SetActiveLightMode(2, 3));
    EXPECT_EQ(Rows("SELECT profile, mode FROM t_light_data WHERE status = 1"),
              std::vector<std::string>{"2|3"});
    // GetActiveLightMode returns the mode number of the active row in the profile, or 0 when none
    // is active there.
    EXPECT_EQ(store.GetActiveLightMode(2), 3);
    EXPECT_EQ(store.GetActiveLightMode(1), 0) << "cleared in the other profile too";
    ASSERT_TRUE(store.SetActiveLightMode(1, 2));
    EXPECT_EQ(Rows("SELECT profile, mode FROM t_light_data WHERE status = 1"),
              std::vector<std::string>{"1|2"});
    // An unknown mode returns false and leaves the current active row in place.
    EXPECT_FALSE(store.SetActiveLightMode(1, 9));
    EXPECT_EQ(store.GetActiveLightMode(1), 2) << "an unknown mode changes nothing";
}

TEST_F(StoreTest, KeyLightsAreStoredWholeListedAndDeleted) {
    std::vector<KeyLightRecord> colours;
    for (int code = 1; code <= 104; ++code) {
        // key_rgb repeats the code in each byte. For example, code 10 gives 0x0A0A0A, which is
        // checked below.
        colours.push_back({.profile = 1, .light_id = 128, .key_code = code, .key_rgb = code * 0x010101});
    }
    // AddKeyLights returns the number of rows it stored.
    EXPECT_EQ(store.AddKeyLights(colours), 104);
    EXPECT_EQ(store.AddKeyLights({{.profile = 1, .light_id = 5, .key_code = 4, .key_rgb = 0xFF}}), 1);

    std::vector<KeyLightRecord> read;
    ASSERT_EQ(store.ListKeyLights(128, read), 104);
    EXPECT_EQ(read[9].key_code, 10);
    EXPECT_EQ(read[9].key_rgb, 0x0A0A0A);
    EXPECT_EQ(read[9].profile, 1);
    // keylight_id rises in the order the colours were added, matching the list order.
    EXPECT_GT(read[9].keylight_id, read[8].keylight_id);

    FailInsertWhen(store, "t_key_light_data", "key_code", 50);
    // The trigger rejects the 50th colour. The count stays 104 rather than 153, so the first 49
    // colours are not kept either.
    EXPECT_EQ(store.AddKeyLights(colours), 0) << "none stored, and the caller is told so";
    EXPECT_EQ(store.ListKeyLights(128, read), 104);

    EXPECT_TRUE(store.DeleteKeyLights(128));
    EXPECT_EQ(store.ListKeyLights(128, read), 0);
    EXPECT_EQ(store.ListKeyLights(5, read), 1);
}

// ---- music layer ----

TEST_F(StoreTest, MusicLayerIsLayerOneOfProfileOne) {
    EXPECT_EQ(store.CountMusicLayers(), 0);
    EXPECT_EQ(store.GetSelectedMusicLayer(), 0);
    EXPECT_FALSE(store.SelectMusicLayer()) << "no layer to select";
    const int id = store.AddMusicLayer(L"Music", 2);
    // The first layer gets id 1 in an empty table, and the later calls address it by that id.
    ASSERT_EQ(id, 1);
    EXPECT_EQ(store.CountMusicLayers(), 1);
    // Besides the values given, AddMusicLayer fills in the other columns with the values checked
    // here, sel included.
    EXPECT_EQ(Value("SELECT profile, name, deviceindex, foremode, fore_amplitude, backmode, backb_right, sel "
                    "FROM t_musiclayer_data"),
              "1|Music|0|2|300|0|100|0");

    MusicLayerRecord change;
    change.layer_id = 0; // layer 1 is written whatever this says
    change.deviceindex = 1;
    change.foremode = 3;
    change.fore_amplitude = 150;
    change.backmode = 2;
    change.backb_right = 40;
    // Writes the device and mode fields. The name and profile come back unchanged below.
    EXPECT_TRUE(store.UpdateMusicLayer(change));
    MusicLayerRecord read;
    ASSERT_EQ(store.GetMusicLayer(1, read), RowRead::Found);
    EXPECT_EQ(std::tie(read.layer_id, read.profile, read.name, read.deviceindex, read.foremode,
                       read.fore_amplitude, read.backmode, read.backb_right),
              std::make_tuple(1, 1, std::wstring(L"Music"), 1, 3, 150, 2, 40));
    EXPECT_EQ(store.GetMusicLayer(2, read), RowRead::Missing);

    // SelectMusicLayer marks the existing layer. With no layer it returned false above.
    EXPECT_TRUE(store.SelectMusicLayer());
    EXPECT_EQ(store.GetSelectedMusicLayer(), 1);
}

// ---- conventions shared by every operation ----

TEST_F(StoreTest, ListsEmptyAReusedVectorFirst) {
    const int profile = store.AddProfile(Profile(L"p"));
    const int macro = store.AddMacro(L"m");
    ASSERT_TRUE(store.AddMacroItems({Item(macro, 2, 0)}));
    ASSERT_GT(store.SetKeyFunction(Key(profile, 0, 4, 2, 5)), 0);
    ASSERT_GT(store.AddLightMode(Light(profile, 1)), 0);
    ASSERT_EQ(store.AddKeyLights({{.profile = profile, .light_id = 128, .key_code = 4, .key_rgb = 1}}), 1);

    // Each list runs twice into the same vector, which starts out holding stale records.
    const std::vector<std::pair<const char*, std::function<std::pair<int, size_t>()>>> lists = {
        {"profiles",
         [&, v = std::vector<ProfileRecord>(3)]() mutable {
             // Each lambda owns its vector through an init-capture. Being mutable, it keeps that
             // vector between the two rounds, so the second call sees the first call's result.
             return std::pair{store.ListProfiles(v), v.size()};
         }},
        {"keys",
         [&, v = std::vector<KeyFunction>(3)]() mutable {
             return std::pair{store.ListKeyFunctions(profile, 0, v), v.size()};
         }},
        {"macros",
         [&, v = std::vector<MacroRecord>(3)]() mutable {
             return std::pair{store.ListMacros(v), v.size()};
         }},
        {"items",
         [&, v = std::vector<MacroItem>(3)]() mutable {
             return std::pair{store.ListMacroItems(macro, v), v.size()};
         }},
        {"lights",
         [&, v = std::vector<LightRecord>(3)]() mutable {
             return std::pair{store.ListLightModes(profile, v), v.size()};
         }},
        {"key lights",
         [&, v = std::vector<KeyLightRecord>(3)]() mutable {
             return std::pair{store.ListKeyLights(128, v), v.size()};
         }},
    };
    for (const auto& [what, list] : lists) {
        SCOPED_TRACE(what);
        for (int round = 0; round < 2; ++round) {
            // The vector starts with three stale records. Appending would give sizes 4 and then 5,
            // so size 1 each round shows the list clears it first.
            const auto [count, size] = list();
            EXPECT_EQ(count, 1);
            EXPECT_EQ(size, 1u);
        }
    }
}

TEST(ConfigStoreClosed, EveryOperationFailsSoftlyWithoutAFile) {
    ConfigStore store; // never opened
    std::vector<ProfileRecord> profiles(2);
    std::vector<KeyFunction> keys(2);
    std::vector<MacroRecord> macros(2);
    std::vector<MacroItem> items(2);
    std::vector<LightRecord> lights(2);
    std::vector<KeyLightRecord> colours(2);
    // Non-empty sentinels, so that any write to them by a failing call would show.
    std::wstring text = L"x", more = L"y";
    int number = 5;
    KeyFunction key = Key(1, 0, 4, 2, 5);
    MacroRecord macro;
    LightRecord light;
    MusicLayerRecord layer;

    EXPECT_EQ(store.AddProfile(Profile(L"p")), 0);
    EXPECT_FALSE(store.DeleteProfile(1));
    EXPECT_FALSE(store.RenameProfile(1, L"n"));
    EXPECT_EQ(store.GetProfileName(1, text), RowRead::Failed);
    EXPECT_EQ(store.ListProfiles(profiles), -1);
    EXPECT_FALSE(store.SetActiveProfile(1));
    // -1 here means the store cannot answer, unlike the 0 of an open store with no active profile.
    EXPECT_EQ(store.GetActiveProfile(), -1);
    EXPECT_EQ(store.SetKeyFunction(key), 0);
    EXPECT_EQ(store.GetKeyFunction(1, 0, 4, key), RowRead::Failed);
    EXPECT_EQ(store.ListKeyFunctions(1, 0, keys), -1);
    EXPECT_FALSE(store.ClearProfileKeys(1));
    EXPECT_EQ(store.AddKeyExtra(L"d", L"p", 8), 0);
    EXPECT_EQ(store.GetKeyExtra(1, text, more, number), RowRead::Failed);
    // Failed leaves the output untouched, as Missing does for GetKeyExtra.
    EXPECT_EQ(number, 5);
    EXPECT_EQ(store.AddMacro(L"m"), 0);
    EXPECT_EQ(store.AddMacroFull(macro), 0);
    EXPECT_FALSE(store.RenameMacro(1, L"m"));
    EXPECT_FALSE(store.UpdateMacroSettings(macro));
    EXPECT_FALSE(store.DeleteMacro(1));
    EXPECT_EQ(store.GetMacroPlayTimes(1, number), RowRead::Failed);
    EXPECT_EQ(store.GetMacro(1, macro), RowRead::Failed);
    EXPECT_EQ(store.ListMacros(macros), -1);
    EXPECT_EQ(store.AddMacroItem(Item(1, 2, 0)), 0);
    EXPECT_FALSE(store.AddMacroItems({Item(1, 2, 0)}));
    EXPECT_FALSE(store.ReplaceMacroItems(1, {Item(1, 2, 0)}));
    EXPECT_EQ(store.ListMacroItems(1, items), -1);
    EXPECT_FALSE(store.DeleteMacroItems(1));
    // Counts report -1 on failure, so that a caller can tell it apart from a real count of 0.
    EXPECT_EQ(store.CountMacroEvents(1), -1);
    EXPECT_EQ(store.CountLightModes(1), -1);
    EXPECT_EQ(store.AddLightMode(light), 0);
    EXPECT_FALSE(store.UpdateLightMode(1, 1, light));
    EXPECT_FALSE(store.SetActiveLightMode(1, 1));
    EXPECT_EQ(store.GetActiveLightMode(1), -1);
    EXPECT_EQ(store.GetLightMode(1, 1, light), RowRead::Failed);
    EXPECT_EQ(store.ListLightModes(1, lights), -1);
    EXPECT_EQ(store.AddKeyLights({{.profile = 1, .light_id = 128, .key_code = 4, .key_rgb = 1}}), 0);
    EXPECT_FALSE(store.DeleteKeyLights(128));
    EXPECT_EQ(store.ListKeyLights(128, colours), -1);
    EXPECT_EQ(store.CountMusicLayers(), -1);
    EXPECT_EQ(store.AddMusicLayer(L"m", 1), 0);
    EXPECT_EQ(store.GetMusicLayer(1, layer), RowRead::Failed);
    EXPECT_FALSE(store.UpdateMusicLayer(layer));
    EXPECT_FALSE(store.SelectMusicLayer());
    EXPECT_EQ(store.GetSelectedMusicLayer(), -1);
    // With no file open, writing the default settings fails as well.
    EXPECT_FALSE(store.WriteDefaultSettings());
    // No model chosen yet: there is no file to give the schema, and a private scratch database
    // that vanishes on close must not pass for one.
    EXPECT_FALSE(store.CreateSchema());
    // IsOpen stays false even after the calls above.
    EXPECT_FALSE(store.IsOpen());

    EXPECT_TRUE(profiles.empty() && keys.empty() && macros.empty() && items.empty() && lights.empty() &&
                colours.empty())
        << "lists clear the caller's vector even when they fail";
}

} // namespace
} // namespace kw::test
