// The key page's rules on a real store: the selection, picking, disabling and restoring, the limit
// of 64 counted assignments per profile and layer, the layers, resets, and stores that fail.

#include "app/keys/KeyAssignments.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace kw::test {
namespace {

// Key codes under test; kA and kB are below 500, so Pick stores them as type 2.
constexpr int kA = 4;
constexpr int kB = 5;
constexpr int kVolumeUp = 234;

class KeyAssignmentsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Each test gets a fresh store in its own temporary folder with two profiles; keys starts
        // on the first profile, layer 0.
        ASSERT_TRUE(store.OpenStore(dir.path(), L"K1"));
        ProfileRecord record;
        record.name = L"P";
        profile = store.AddProfile(record);
        record.name = L"Other";
        other = store.AddProfile(record);
        ASSERT_GT(profile, 0);
        keys.SetProfile(profile);
    }

    // Stores a row directly, as an import or the custom key dialog would.
    void Row(int code, int type, int layer = 0, int forProfile = 0) {
        // Bypasses KeyAssignments, so there is no limit check and no apply; every such row reads
        // back through Stored as "type:1:0:row".
        KeyFunction function;
        function.profile = forProfile != 0 ? forProfile : profile;
        function.fn_layer = layer;
        function.key_code = code;
        function.macro_type = type;
        function.macro_value = 1;
        function.macro_desc = L"row";
        ASSERT_NE(store.SetKeyFunction(function), 0);
    }

    // The stored row of `code` as "type:value:value2:desc", "" when there is none.
    std::string Stored(int code, int layer = 0, int forProfile = 0) {
        // Descriptions are narrowed one char per wchar_t, which fits the ASCII texts used here; a
        // Failed read is reported and still returns "", like a missing row.
        KeyFunction function;
        const RowRead read =
            store.GetKeyFunction(forProfile != 0 ? forProfile : profile, layer, code, function);
        EXPECT_NE(read, RowRead::Failed);
        if (read != RowRead::Found) {
            return "";
        }
        std::string desc;
        for (const wchar_t c : function.macro_desc) {
            desc += static_cast<char>(c);
        }
        return std::to_string(function.macro_type) + ":" + std::to_string(function.macro_value) + ":" +
               std::to_string(function.macro_value2) + ":" + desc;
    }

    int Rows(int layer) {
        std::vector<KeyFunction> rows;
        return store.ListKeyFunctions(profile, layer, rows);
    }

    TempDir dir;
    ConfigStore store;
    int profile = 0;
    int other = 0;
    int applied = 0;
    // Counts each call of the apply callback; built after store, which is declared first.
    KeyAssignments keys{store, [this] { ++applied; }};
};

TEST_F(KeyAssignmentsTest, PickingVolumeUpForAStoresTheConsumerFunctionAndSelectingAShowsIt) {
    // A key without a row selects as Restored; Pick stores type 2 with the code in macro_value and
    // applies once.
    ASSERT_EQ(keys.SelectKey(kA), KeyResult::Restored);
    EXPECT_EQ(keys.Pick(kVolumeUp, 0, 0, L"Volume up"), KeyResult::Stored);
    EXPECT_EQ(Stored(kA), "2:234:0:Volume up");
    EXPECT_EQ(applied, 1);

    KeyFunction shown;
    // Selecting with a record fills it from the stored row; the layout fields stay 0 and empty
    // because Pick never set them.
    EXPECT_EQ(keys.SelectKey(kA, &shown), KeyResult::Stored);
    EXPECT_EQ(shown.macro_type, 2);
    EXPECT_EQ(shown.macro_value, kVolumeUp);
    EXPECT_EQ(shown.key_code, kA);
    EXPECT_EQ(shown.fn_layer, 0);
    EXPECT_EQ(shown.profile, profile);
    EXPECT_EQ(shown.layout_value, 0);
    EXPECT_EQ(shown.layout_desc, L"");
}

TEST_F(KeyAssignmentsTest, EveryOperationStoresItsEncoding) {
    // Codes below 500 store type 2 with the code in macro_value, and 500 and above store type 12
    // with the second argument in macro_value2. Disable stores 1:1, and Apply keeps other types as
    // given. An Apply whose two values are both 0 removes the row instead.
    struct Case {
        const char* what;
        std::function<KeyResult(KeyAssignments&)> run;
        KeyResult result;
        std::string stored;
    };
    const Case cases[] = {
        {"picker key", [](KeyAssignments& k) { return k.Pick(5, 0, 0, L"B"); }, KeyResult::Stored, "2:5:0:B"},
        {"picker item from 500", [](KeyAssignments& k) { return k.Pick(500, 7, 0, L"x"); }, KeyResult::Stored,
         "12:500:7:x"},
        {"picker item 499", [](KeyAssignments& k) { return k.Pick(499, 0, 0, L"y"); }, KeyResult::Stored,
         "2:499:0:y"},
        {"disable", [](KeyAssignments& k) { return k.Disable(L"Disable key"); }, KeyResult::Stored,
         "1:1:0:Disable key"},
        {"mouse button",
         [](KeyAssignments& k) {
             KeyFunction f;
             f.macro_type = 5;
             f.macro_value = 7;
             f.macro_desc = L"Back";
             return k.Apply(f);
         },
         KeyResult::Stored, "5:7:0:Back"},
        {"combination without a key",
         [](KeyAssignments& k) {
             KeyFunction f;
             f.macro_type = 2;
             f.macro_value2 = 5;
             return k.Apply(f);
         },
         KeyResult::Stored, "2:0:5:"},
        {"values 0 and 0 restore",
         [](KeyAssignments& k) {
             KeyFunction f;
             f.macro_type = 3;
             f.macro_desc = L"nothing";
             return k.Apply(f);
         },
         KeyResult::Restored, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A type 6 row on B before every case makes each one a replacement rather than a first
        // store.
        Row(kB, 6); // something to replace
        ASSERT_EQ(keys.SelectKey(kB), KeyResult::Stored);
        EXPECT_EQ(c.run(keys), c.result);
        EXPECT_EQ(Stored(kB), c.stored);
    }
}

TEST_F(KeyAssignmentsTest, ApplyTakesKeyProfileAndLayerFromTheSelectionNotTheRecord) {
    // The record's key_id, profile, layer, code and layout fields are ignored: the row lands on
    // the selected A in profile, layer 0, with the layout cleared, and nothing appears on B in
    // other's layer 1.
    ASSERT_EQ(keys.SelectKey(kA), KeyResult::Restored);
    KeyFunction function;
    function.key_id = 77;
    function.profile = other;
    function.fn_layer = 1;
    function.key_code = kB;
    function.layout_value = 9;
    function.layout_desc = L"layout";
    function.macro_type = 2;
    function.macro_value = 6;
    EXPECT_EQ(keys.Apply(function), KeyResult::Stored);
    std::vector<KeyFunction> rows;
    ASSERT_EQ(store.ListKeyFunctions(profile, 0, rows), 1);
    EXPECT_EQ(rows[0].key_code, kA);
    EXPECT_EQ(rows[0].layout_value, 0);
    EXPECT_EQ(rows[0].layout_desc, L"");
    EXPECT_EQ(Stored(kB, 1, other), "");
}

TEST_F(KeyAssignmentsTest, NoKeyAndTheFnKeyClearTheSelectionAndStoreNothing) {
    // 300 lies outside the codes SelectKey accepts and 175 is answered as FnKey; after each one,
    // Pick, Disable and Restore answer NoKey, so no row and no apply follow.
    const std::pair<int, KeyResult> cases[] = {
        {0, KeyResult::NoKey},   {-3, KeyResult::NoKey},  {KeyAssignments::kNoKey, KeyResult::NoKey},
        {300, KeyResult::NoKey}, {175, KeyResult::FnKey},
    };
    for (const auto& [code, result] : cases) {
        SCOPED_TRACE(code);
        ASSERT_EQ(keys.SelectKey(kA), KeyResult::Restored);
        EXPECT_EQ(keys.SelectKey(code), result);
        // The key selected before must not keep receiving functions.
        EXPECT_EQ(keys.SelectedKey(), KeyAssignments::kNoKey);
        EXPECT_EQ(keys.Pick(kVolumeUp, 0, 0, L"Volume up"), KeyResult::NoKey);
        EXPECT_EQ(keys.Disable(L"off"), KeyResult::NoKey);
        EXPECT_EQ(keys.Restore(), KeyResult::NoKey);
    }
    EXPECT_EQ(Rows(0), 0);
    EXPECT_EQ(Stored(175), "");
    EXPECT_EQ(applied, 0);
}

TEST_F(KeyAssignmentsTest, RestoringRemovesTheRowAndClearsTheSelection) {
    // Restore answers Restored both when it deletes a row and when there is none; only the
    // deletion calls apply.
    Row(kA, 2);
    ASSERT_EQ(keys.SelectKey(kA), KeyResult::Stored);
    EXPECT_EQ(keys.Restore(), KeyResult::Restored);
    EXPECT_EQ(Stored(kA), "");
    EXPECT_EQ(applied, 1);
    EXPECT_EQ(keys.SelectedKey(), KeyAssignments::kNoKey);

    // A key without a row: nothing changes, nothing is applied, the key stays unmarked.
    ASSERT_EQ(keys.SelectKey(kB), KeyResult::Restored);
    EXPECT_EQ(keys.Restore(), KeyResult::Restored);
    EXPECT_EQ(Rows(0), 0);
    EXPECT_EQ(applied, 1);
}

TEST_F(KeyAssignmentsTest, LayersAreSeparate) {
    // SetLayer accepts only 0 and 1, and a refused value leaves the layer as it was; rows, List
    // and SelectKey all follow the current layer.
    EXPECT_FALSE(keys.SetLayer(2));
    EXPECT_FALSE(keys.SetLayer(-1));
    EXPECT_EQ(keys.Layer(), 0);
    ASSERT_TRUE(keys.SetLayer(1));
    ASSERT_EQ(keys.SelectKey(kA), KeyResult::Restored);
    ASSERT_EQ(keys.Pick(kVolumeUp, 0, 0, L"Volume up"), KeyResult::Stored);
    EXPECT_EQ(Stored(kA, 1), "2:234:0:Volume up");
    EXPECT_EQ(Stored(kA, 0), "");

    std::vector<KeyFunction> rows;
    EXPECT_EQ(keys.List(rows), 1);
    ASSERT_TRUE(keys.SetLayer(0));
    EXPECT_EQ(keys.List(rows), 0);
    EXPECT_EQ(keys.SelectKey(kA), KeyResult::Restored);
}

// Fills the current layer with `count` rows of the given types, on keys from 10 on.
class LimitTest : public KeyAssignmentsTest {
protected:
    // Types repeat in list order: a count of 64 with {1, 2, 3, 7, 12} gives 13 rows each of types
    // 1, 2, 3 and 7 and 12 rows of type 12, on codes 10 to 73.
    void Fill(int count, std::initializer_list<int> types, int layer = 0, int firstCode = 10) {
        const std::vector<int> cycle(types);
        for (int i = 0; i < count; ++i) {
            Row(firstCode + i, cycle[static_cast<size_t>(i) % cycle.size()], layer);
        }
    }
};

TEST_F(LimitTest, SixtyFourCountedAssignmentsRefuseAnotherOne) {
    Fill(KeyAssignments::kMaxAssignments, {1, 2, 3, 7, 12});
    // Types 1, 2, 3, 7 and 12 are the counted ones, so all 64 rows count.
    EXPECT_EQ(keys.CountAssignments(), 64);
    EXPECT_EQ(keys.CheckLimit(), KeyResult::LimitReached);

    const std::pair<const char*, std::function<KeyResult(KeyAssignments&)>> counted[] = {
        {"pick", [](KeyAssignments& k) { return k.Pick(kVolumeUp, 0, 0, L"v"); }},
        {"pick from 500", [](KeyAssignments& k) { return k.Pick(600, 0, 0, L"v"); }},
        {"disable", [](KeyAssignments& k) { return k.Disable(L"off"); }},
        {"macro",
         [](KeyAssignments& k) {
             KeyFunction f;
             f.macro_type = 3;
             f.macro_value = 1;
             return k.Apply(f);
         }},
        {"shortcut",
         [](KeyAssignments& k) {
             KeyFunction f;
             f.macro_type = 7;
             f.macro_value = 2;
             return k.Apply(f);
         }},
    };
    for (const auto& [what, run] : counted) {
        SCOPED_TRACE(what);
        // Each refused case leaves A without a row, so SelectKey keeps answering Restored.
        ASSERT_EQ(keys.SelectKey(kA), KeyResult::Restored);
        EXPECT_EQ(run(keys), KeyResult::LimitReached);
        EXPECT_EQ(Stored(kA), "");
    }
    // A key with a function that does not count gets no counted one either.
    Row(kB, 6);
    ASSERT_EQ(keys.SelectKey(kB), KeyResult::Stored);
    EXPECT_EQ(keys.Pick(kVolumeUp, 0, 0, L"v"), KeyResult::LimitReached);
    EXPECT_EQ(Stored(kB), "6:1:0:row");
    EXPECT_EQ(applied, 0);

    // Functions that do not count, replacing a counted assignment and restoring are still allowed.
    ASSERT_EQ(keys.SelectKey(kA), KeyResult::Restored);
    KeyFunction mouse;
    mouse.macro_type = 5;
    mouse.macro_value = 1;
    EXPECT_EQ(keys.Apply(mouse), KeyResult::Stored);
    // Code 10 holds a counted type 1 row, so replacing it with another counted function keeps the
    // total at 64 and is allowed; code 11 likewise goes from type 2 to type 1.
    ASSERT_EQ(keys.SelectKey(10), KeyResult::Stored);
    EXPECT_EQ(keys.Pick(kVolumeUp, 0, 0, L"v"), KeyResult::Stored);
    EXPECT_EQ(Stored(10), "2:234:0:v");
    ASSERT_EQ(keys.SelectKey(11), KeyResult::Stored);
    EXPECT_EQ(keys.Disable(L"off"), KeyResult::Stored);
    EXPECT_EQ(keys.CountAssignments(), 64);
    // Restoring code 12 frees one place, which the next pick on A takes, bringing the total back
    // to 64.
    ASSERT_EQ(keys.SelectKey(12), KeyResult::Stored);
    EXPECT_EQ(keys.Restore(), KeyResult::Restored);
    EXPECT_EQ(keys.CheckLimit(), KeyResult::Stored);
    ASSERT_EQ(keys.SelectKey(kA), KeyResult::Stored);
    EXPECT_EQ(keys.Pick(kVolumeUp, 0, 0, L"v"), KeyResult::Stored);
    EXPECT_EQ(keys.CheckLimit(), KeyResult::LimitReached);
}

TEST_F(LimitTest, FunctionsThatDoNotCountLeaveRoom) {
    // 63 counted rows plus 40 rows of types 4, 5, 6, 8, 9, 10 and 11 on codes 100 to 139 still
    // count as 63, so exactly one more counted pick fits.
    Fill(KeyAssignments::kMaxAssignments - 1, {1, 2, 3, 7, 12});
    Fill(40, {4, 5, 6, 8, 9, 10, 11}, 0, 100);
    EXPECT_EQ(keys.CountAssignments(), 63);
    ASSERT_EQ(keys.SelectKey(kA), KeyResult::Restored);
    EXPECT_EQ(keys.Pick(kVolumeUp, 0, 0, L"v"), KeyResult::Stored);
    ASSERT_EQ(keys.SelectKey(kB), KeyResult::Restored);
    EXPECT_EQ(keys.Pick(kVolumeUp, 0, 0, L"v"), KeyResult::LimitReached);
}

TEST_F(LimitTest, TheLimitIsPerProfileAndLayer) {
    // Layer 0 of profile is full. Layer 1 of the same profile and layer 0 of other each still take
    // a pick, while layer 0 of profile refuses again.
    Fill(KeyAssignments::kMaxAssignments, {2});
    ASSERT_TRUE(keys.SetLayer(1));
    ASSERT_EQ(keys.SelectKey(kA), KeyResult::Restored);
    EXPECT_EQ(keys.Pick(kVolumeUp, 0, 0, L"v"), KeyResult::Stored);
    ASSERT_TRUE(keys.SetLayer(0));
    keys.SetProfile(other);
    ASSERT_EQ(keys.SelectKey(kA), KeyResult::Restored);
    EXPECT_EQ(keys.Pick(kVolumeUp, 0, 0, L"v"), KeyResult::Stored);
    keys.SetProfile(profile);
    ASSERT_EQ(keys.SelectKey(kA), KeyResult::Restored);
    EXPECT_EQ(keys.Pick(kVolumeUp, 0, 0, L"v"), KeyResult::LimitReached);
}

TEST_F(LimitTest, AnotherProgramsAssignmentWhileWaitingForTheStoreIsCounted) {
    Fill(KeyAssignments::kMaxAssignments - 1, {2});
    ASSERT_EQ(keys.SelectKey(kA), KeyResult::Restored);
    // Another program (keywright-cli) takes the 64th place and holds the write lock a while.
    ConfigStore otherProgram;
    ASSERT_TRUE(otherProgram.OpenStore(dir.path(), L"K1"));
    // BEGIN IMMEDIATE takes SQLite's write lock for the other connection, which then inserts the
    // 64th row. The test expects Pick to count after that commit, 300 ms later, and not before its
    // wait, so it finds 64 and refuses.
    ASSERT_EQ(otherProgram.Exec("BEGIN IMMEDIATE"), 0);
    ASSERT_EQ(otherProgram.Exec(("INSERT INTO t_key_macro_data(profile, fn_layer, key_code, macro_type, "
                                 "macro_value, macro_value2, macro_value3) VALUES (" +
                                 std::to_string(profile) + ", 0, 200, 2, 5, 0, 0)")
                                    .c_str()),
              0);
    KeyResult result = KeyResult::Stored;
    // Pick runs on a second thread so the test thread can commit while it waits; result is read
    // only after join.
    std::thread page([&] { result = keys.Pick(kVolumeUp, 0, 0, L"v"); });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_EQ(otherProgram.Exec("COMMIT"), 0);
    page.join();
    EXPECT_EQ(result, KeyResult::LimitReached);
    EXPECT_EQ(Stored(kA), "");
    EXPECT_EQ(keys.CountAssignments(), 64);
}

TEST_F(KeyAssignmentsTest, ResetsOfTheLayerAndOfTheProfile) {
    // ResetLayer clears only the current layer of the current profile, and ResetProfile clears
    // both of its layers. Each answers Restored even with nothing to remove, but applies only when
    // rows went away.
    Row(kA, 2, 0);
    Row(kB, 3, 0);
    Row(kA, 1, 1);
    Row(kA, 2, 0, other);

    ASSERT_TRUE(keys.SetLayer(1));
    EXPECT_EQ(keys.ResetLayer(), KeyResult::Restored);
    EXPECT_EQ(Rows(1), 0);
    EXPECT_EQ(Rows(0), 2);
    EXPECT_EQ(applied, 1);
    EXPECT_EQ(keys.ResetLayer(), KeyResult::Restored); // nothing left: nothing applied
    EXPECT_EQ(applied, 1);

    Row(kA, 1, 1);
    EXPECT_EQ(keys.ResetProfile(), KeyResult::Restored);
    EXPECT_EQ(Rows(0), 0);
    EXPECT_EQ(Rows(1), 0);
    EXPECT_EQ(applied, 2);
    EXPECT_EQ(Stored(kA, 0, other), "2:1:0:row");
    EXPECT_EQ(keys.ResetProfile(), KeyResult::Restored);
    EXPECT_EQ(applied, 2);
}

TEST_F(KeyAssignmentsTest, AnUnreadableKeyTableIsAFailureNeverAnEmptyOne) {
    Row(kA, 2);
    ASSERT_EQ(keys.SelectKey(kA), KeyResult::Stored);
    // Renaming the table makes every read of key rows fail while leaving the row itself intact, as
    // the rename back shows.
    ASSERT_EQ(store.Exec("ALTER TABLE t_key_macro_data RENAME TO t_hidden"), 0);

    // On an empty table this selection would be Restored; here every operation reports StoreFailed
    // or -1 and none applies.
    EXPECT_EQ(keys.SelectKey(kB), KeyResult::StoreFailed);
    std::vector<KeyFunction> rows;
    EXPECT_EQ(keys.List(rows), -1);
    EXPECT_EQ(keys.CountAssignments(), -1);
    EXPECT_EQ(keys.CheckLimit(), KeyResult::StoreFailed);
    EXPECT_EQ(keys.Pick(kVolumeUp, 0, 0, L"v"), KeyResult::StoreFailed);
    EXPECT_EQ(keys.Disable(L"off"), KeyResult::StoreFailed);
    EXPECT_EQ(keys.Restore(), KeyResult::StoreFailed);
    EXPECT_EQ(keys.ResetLayer(), KeyResult::StoreFailed);
    EXPECT_EQ(keys.ResetProfile(), KeyResult::StoreFailed);
    EXPECT_EQ(applied, 0);

    ASSERT_EQ(store.Exec("ALTER TABLE t_hidden RENAME TO t_key_macro_data"), 0);
    EXPECT_EQ(Stored(kA), "2:1:0:row");
}

TEST_F(KeyAssignmentsTest, AFailedWriteKeepsTheKeysOldFunction) {
    Row(kA, 3);
    // The trigger aborts every insert, so Pick's new row is refused; the old type 3 row survives
    // and the selection stays on A, so a failed replace does not leave the key empty.
    ASSERT_EQ(store.Exec("CREATE TRIGGER refuse BEFORE INSERT ON t_key_macro_data "
                         "BEGIN SELECT RAISE(ABORT, 'full'); END"),
              0);
    ASSERT_EQ(keys.SelectKey(kA), KeyResult::Stored);
    EXPECT_EQ(keys.Pick(kVolumeUp, 0, 0, L"v"), KeyResult::StoreFailed);
    EXPECT_EQ(Stored(kA), "3:1:0:row");
    EXPECT_EQ(keys.SelectedKey(), kA);
    EXPECT_EQ(applied, 0);

    // A restore that cannot delete is no restore either.
    ASSERT_EQ(store.Exec("CREATE TRIGGER keep BEFORE DELETE ON t_key_macro_data "
                         "BEGIN SELECT RAISE(ABORT, 'kept'); END"),
              0);
    EXPECT_EQ(keys.Restore(), KeyResult::StoreFailed);
    // Both resets delete rows as well, so they fail the same way and keep A's row.
    EXPECT_EQ(keys.ResetLayer(), KeyResult::StoreFailed);
    EXPECT_EQ(keys.ResetProfile(), KeyResult::StoreFailed);
    EXPECT_EQ(Stored(kA), "3:1:0:row");
    EXPECT_EQ(applied, 0);
}

// A key that started a program, opened an address, typed a text or switched profile keeps that
// content in an extra row; whatever replaces its function removes the row with it, unless another
// key still uses it, and a write that fails keeps both.
TEST_F(KeyAssignmentsTest, ReplacingAKeysProgramTextOrSwitchRemovesItsExtraRow) {
    // Pick, Disable and Restore each replace A's function; types 8 to 11 keep the id of their
    // extra row in macro_value.
    const struct {
        const char* name;
        std::function<KeyResult(KeyAssignments&)> replace;
    } replacements[] = {
        {"pick", [](KeyAssignments& k) { return k.Pick(kVolumeUp, 0, 0, L"v"); }},
        {"disable", [](KeyAssignments& k) { return k.Disable(L"off"); }},
        {"restore", [](KeyAssignments& k) { return k.Restore(); }},
    };
    // Counts extra rows straight through SQL, independent of any KeyAssignments call.
    auto extraRows = [&] {
        SQLiteStatement count;
        EXPECT_EQ(store.Prepare(count, "SELECT COUNT(*) FROM t_key_otherdata"), 0);
        EXPECT_EQ(count.Step(), SQLiteStatement::kRow);
        return count.ColumnInt(0);
    };
    auto withExtra = [&](int code, int type, int extra) {
        KeyFunction function;
        function.profile = profile;
        function.key_code = code;
        function.macro_type = type;
        function.macro_value = extra;
        function.macro_desc = L"x";
        ASSERT_NE(store.SetKeyFunction(function), 0);
    };
    for (const auto& replacement : replacements) {
        for (int type = 8; type <= 11; ++type) {
            SCOPED_TRACE(std::string(replacement.name) + " of type " + std::to_string(type));
            // Each round starts with no extra rows and no keys in profile, then gives A its own
            // extra and gives B and B + 1 one shared extra.
            ASSERT_EQ(store.Exec("DELETE FROM t_key_otherdata"), 0);
            ASSERT_TRUE(store.ClearProfileKeys(profile));
            const int own = store.AddKeyExtra(L"/usr/bin/true", L"", type);
            const int shared = store.AddKeyExtra(L"shared", L"", type);
            withExtra(kA, type, own);
            withExtra(kB, type, shared);
            withExtra(kB + 1, type, shared);

            ASSERT_EQ(keys.SelectKey(kA), KeyResult::Stored);
            EXPECT_NE(replacement.replace(keys), KeyResult::StoreFailed);
            std::wstring desc, param;
            int kind = 0;
            EXPECT_EQ(store.GetKeyExtra(own, desc, param, kind), RowRead::Missing);
            // Only the shared row remains, so A's replacement removed its own extra and nothing
            // else.
            EXPECT_EQ(extraRows(), 1);

            // B's row is still C's.
            ASSERT_EQ(keys.SelectKey(kB), KeyResult::Stored);
            EXPECT_NE(replacement.replace(keys), KeyResult::StoreFailed);
            EXPECT_EQ(store.GetKeyExtra(shared, desc, param, kind), RowRead::Found);
        }
    }

    // A failed delete of the extra row undoes the whole change.
    ASSERT_EQ(store.Exec("DELETE FROM t_key_otherdata"), 0);
    ASSERT_TRUE(store.ClearProfileKeys(profile));
    const int kept = store.AddKeyExtra(L"kept", L"", 9);
    withExtra(kA, 9, kept);
    ASSERT_EQ(store.Exec("CREATE TRIGGER keepextra BEFORE DELETE ON t_key_otherdata "
                         "BEGIN SELECT RAISE(ABORT, 'kept'); END"),
              0);
    ASSERT_EQ(keys.SelectKey(kA), KeyResult::Stored);
    EXPECT_EQ(keys.Pick(kVolumeUp, 0, 0, L"v"), KeyResult::StoreFailed);
    // Stored(kA) still reads "9:<kept>:0:x", so the key row is kept together with the extra row.
    EXPECT_EQ(Stored(kA), "9:" + std::to_string(kept) + ":0:x");
    EXPECT_EQ(extraRows(), 1);
}

} // namespace
} // namespace kw::test
