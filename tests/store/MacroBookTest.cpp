// The macro rules against a real store in a temporary folder.

#include "app/store/MacroBook.h"
#include "base/TextConvert.h"
#include "tests/store/StoreTestHelpers.h"

#include <gtest/gtest.h>

namespace kw::test {
namespace {

// Sets only the type, virtual key, delay and description; SaveEvents assigns the index.
MacroItem Event(int type, int vk, int delay, const std::wstring& desc = L"A") {
    MacroItem item;
    item.type = type;
    item.value = vk;
    item.delay_time = delay;
    item.desc = desc;
    return item;
}

class MacroBookTest : public StoreTest {
protected:
    // Each test starts with the book loaded from the base fixture's fresh store. A failing ASSERT
    // here stops the test before its body runs.
    void SetUp() override {
        StoreTest::SetUp();
        ASSERT_EQ(book.Load(), MacroResult::Ok);
    }

    // Names in the book's in-memory list order, which the tests compare with the order of adding.
    std::vector<std::wstring> Names() const {
        std::vector<std::wstring> names;
        for (const MacroRecord& record : book.Macros()) {
            names.push_back(record.name);
        }
        return names;
    }

    // Adds a macro under the default name and then renames it. EXPECT lets a failing test go on
    // with whatever id it got, 0 if Add failed.
    int AddNamed(const std::wstring& name) {
        int id = 0;
        EXPECT_EQ(book.Add(&id), MacroResult::Ok);
        EXPECT_EQ(book.Rename(id, name), MacroResult::Ok);
        return id;
    }

    // "index:type:vk:delay:desc" per stored event.
    std::vector<std::string> Stored(int macro) {
        // Rows come back joined with '|', so an event reads like "0|2|65|12|A".
        return Rows(
            "SELECT record_index, type, value, delay_time, desc FROM t_macrorecord WHERE macro_id = " +
            std::to_string(macro) + " ORDER BY record_index");
    }

    // The trigger aborts every insert into the table. It is always named refuse, so a test must
    // drop it before creating another.
    void FailInserts(const std::string& table) {
        const std::string sql =
            "CREATE TRIGGER refuse BEFORE INSERT ON " + table + " BEGIN SELECT RAISE(ABORT, 'injected'); END";
        ASSERT_EQ(store.Exec(sql.c_str()), 0);
    }

    // Base members are constructed before this one, so the store exists when the book is built.
    // The second argument is the default name word.
    MacroBook book{store, L"Macro"};
};

TEST(MacroBookNames, NameChecksAndDisplayNames) {
    const struct {
        std::wstring name;
        MacroResult result;
    } checks[] = {
        {L"", MacroResult::EmptyName},
        {L"  \t", MacroResult::EmptyName},
        {L"Copy text", MacroResult::Ok},
        {L"宏 复制", MacroResult::Ok},
        {L"no SHIT", MacroResult::ForbiddenWord},
        {L"你这傻逼", MacroResult::ForbiddenWord},
    };
    for (const auto& c : checks) {
        // Names made only of whitespace count as empty.
        EXPECT_EQ(MacroBook::CheckName(c.name), c.result) << ToUtf8(c.name);
    }
    const struct {
        std::wstring stored;
        int language;
        std::wstring shown;
    } shown[] = {
        {L"Macro 1", 2052, L"宏 1"}, {L"Macro 1", 1033, L"Macro 1"}, {L"macro 1", 2052, L"macro 1"},
        {L"宏 2", 1033, L"Macro 2"}, {L"宏 2", 2052, L"宏 2"},       {L"游戏", 1033, L"游戏"},
    };
    for (const auto& c : shown) {
        const std::wstring word = c.language == 2052 ? L"宏" : L"Macro";
        // A stored name made of either default word, a space and a number is shown with the word
        // passed in; "宏 2" with 1033 becomes "Macro 2". The match is case-sensitive, so "macro 1"
        // stays, and any other name is shown as stored.
        EXPECT_EQ(MacroBook::DisplayName(c.stored, c.language, word), c.shown) << ToUtf8(c.stored);
    }
}

TEST(MacroBookNames, SettingsAreCorrectedAsTheEditorStoresThem) {
    const struct {
        MacroRecord in;
        int playTimes, delayType, delayTime, loopType;
    } cases[] = {
        {{0, L"", 0, 0, 1, 500, 0}, 1, 1, 10, 0},       // play times below 1; measured keeps 10
        {{0, L"", 0, 150, 3, 500, 16}, 99, 3, 500, 16}, // above 99; fixed keeps its delay
        {{0, L"", 0, 5, 3, 20000, 32}, 5, 3, 9999, 32}, // fixed delay above four digits
        {{0, L"", 0, 5, 3, -4, 0}, 5, 3, 0, 0},
        {{0, L"", 0, 5, 2, 77, 8}, 5, 2, 10, 0}, // unknown loop type
        {{0, L"", 0, 5, 9, 77, 0}, 5, 1, 10, 0}, // unknown delay type
    };
    // Play times are clamped to 1..99, and delay type 3 keeps its delay, clamped to 0..9999. Types
    // 1 and 2 end with a delay of 10, and any other type becomes 1. Loop types 0, 16 and 32 stay,
    // while 8 becomes 0.
    for (const auto& c : cases) {
        const MacroRecord out = MacroBook::Corrected(c.in);
        EXPECT_EQ(out.play_times, c.playTimes);
        EXPECT_EQ(out.delay_type, c.delayType);
        EXPECT_EQ(out.delay_time, c.delayTime);
        EXPECT_EQ(out.loop_type, c.loopType);
    }
}

TEST_F(MacroBookTest, AddTakesTheFirstFreeDefaultNameWithTheDefaults) {
    int first = 0;
    // The first Add takes "Macro 1" and the second "Macro 2". Renaming the first frees its name,
    // and the list keeps the order of adding.
    ASSERT_EQ(book.Add(&first), MacroResult::Ok);
    ASSERT_EQ(book.Add(), MacroResult::Ok);
    ASSERT_EQ(book.Rename(first, L"Mine"), MacroResult::Ok);
    ASSERT_EQ(book.Add(), MacroResult::Ok); // "Macro 1" is free again
    EXPECT_EQ(Names(), (std::vector<std::wstring>{L"Mine", L"Macro 2", L"Macro 1"}));
    // A new macro gets play times 1, delay type 1 and loop type 0.
    const MacroRecord* added = book.Find(first);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->play_times, 1);
    EXPECT_EQ(added->delay_type, 1);
    EXPECT_EQ(added->loop_type, 0);
}

TEST_F(MacroBookTest, RenameRefusesBadNamesAndKeepsTheStoredOne) {
    const int a = AddNamed(L"A");
    AddNamed(L"B");
    EXPECT_EQ(book.Rename(a, L""), MacroResult::EmptyName);
    EXPECT_EQ(book.Rename(a, L"fuck"), MacroResult::ForbiddenWord);
    EXPECT_EQ(book.Rename(a, L"B"), MacroResult::DuplicateName);
    // A macro's own name does not count as a duplicate.
    EXPECT_EQ(book.Rename(a, L"A"), MacroResult::Ok); // its own name
    EXPECT_EQ(book.Rename(9999, L"C"), MacroResult::NotFound);
    EXPECT_EQ(book.Rename(a, L"复制文本"), MacroResult::Ok);
    // Reading the table shows the new name reached the store, not only the list.
    EXPECT_EQ(Value("SELECT name FROM t_macro_data WHERE macro_id = " + std::to_string(a)), "复制文本");
}

TEST_F(MacroBookTest, PasteCopiesSettingsAndEventsUnderANewName) {
    const int a = AddNamed(L"A");
    MacroRecord settings = *book.Find(a);
    settings.play_times = 7;
    settings.delay_type = 3;
    settings.delay_time = 40;
    settings.loop_type = 16;
    ASSERT_EQ(book.SaveSettings(settings), MacroResult::Ok);
    ASSERT_EQ(book.SaveEvents(a, {Event(2, 65, 40), Event(3, 65, 0)}), MacroResult::Ok);

    int copy = 0, second = 0;
    // Successive pastes append " - 1" and then " - 2" to the source name.
    ASSERT_EQ(book.Paste(a, &copy), MacroResult::Ok);
    ASSERT_EQ(book.Paste(a, &second), MacroResult::Ok);
    EXPECT_EQ(Names(), (std::vector<std::wstring>{L"A", L"A - 1", L"A - 2"}));
    const MacroRecord* pasted = book.Find(copy);
    ASSERT_NE(pasted, nullptr);
    EXPECT_EQ(pasted->play_times, 7);
    EXPECT_EQ(pasted->delay_type, 3);
    EXPECT_EQ(pasted->delay_time, 40);
    EXPECT_EQ(pasted->loop_type, 16);
    // The copied events match the source's row for row, indexes included.
    EXPECT_EQ(Stored(copy), Stored(a));
    EXPECT_EQ(book.Paste(9999), MacroResult::NotFound);
}

TEST_F(MacroBookTest, AFailedPasteStoresNothing) {
    const int a = AddNamed(L"A");
    ASSERT_EQ(book.SaveEvents(a, {Event(2, 65, 40), Event(3, 65, 0)}), MacroResult::Ok);
    // Inserts fail first into the macro table and then into the event table, covering both halves
    // of a paste.
    const struct { const char* table; } cases[] = {{"t_macro_data"}, {"t_macrorecord"}};
    for (const auto& c : cases) {
        FailInserts(c.table);
        EXPECT_EQ(book.Paste(a), MacroResult::StoreFailed) << c.table;
        // The trigger must be dropped before the counts are read and before the next round creates
        // it again.
        ASSERT_EQ(store.Exec("DROP TRIGGER refuse"), 0);
        // Counts match the state before the paste: one macro, its two events and none under id 0,
        // with only A in the list.
        EXPECT_EQ(Value("SELECT count(*) FROM t_macro_data"), "1") << c.table;
        EXPECT_EQ(Value("SELECT count(*) FROM t_macrorecord"), "2") << c.table;
        EXPECT_EQ(Value("SELECT count(*) FROM t_macrorecord WHERE macro_id = 0"), "0") << c.table;
        EXPECT_EQ(Names(), (std::vector<std::wstring>{L"A"})) << c.table;
    }
}

TEST_F(MacroBookTest, SaveEventsRewritesTheIndexesAndChecksEachEvent) {
    const int a = AddNamed(L"A");
    std::vector<MacroItem> events = {Event(2, 65, 12, L"A"), Event(1, 0, 500, L""), Event(3, 65, 0, L"A")};
    // The caller's index is ignored; each event is stored at its position, 0, 1 and 2.
    events[0].record_index = 9; // whatever the caller had
    ASSERT_EQ(book.SaveEvents(a, events), MacroResult::Ok);
    // A type 1 event with key 0 and an empty description is accepted, unlike a type 2 event
    // without a key.
    EXPECT_EQ(Stored(a), (std::vector<std::string>{"0|2|65|12|A", "1|1|0|500|", "2|3|65|0|A"}));

    const struct {
        const char* what;
        MacroItem bad;
    } cases[] = {
        {"unknown type", Event(4, 65, 0)},           {"key event without a key", Event(2, 0, 0)},
        {"virtual key above 255", Event(3, 256, 0)}, {"negative delay", Event(2, 65, -1)},
        {"delay above 31000", Event(2, 65, 31001)},
    };
    for (const auto& c : cases) {
        // Each list starts with a valid event and ends with the bad one. The three stored events
        // remain, so one bad event refuses the whole list.
        EXPECT_EQ(book.SaveEvents(a, {Event(2, 66, 0), c.bad}), MacroResult::BadEvent) << c.what;
        EXPECT_EQ(Stored(a).size(), 3u) << c.what;
    }
    EXPECT_EQ(book.SaveEvents(9999, {}), MacroResult::NotFound);
}

TEST_F(MacroBookTest, StoreFailuresAreReportedAndChangeNothing) {
    const int a = AddNamed(L"A");
    ASSERT_EQ(book.SaveEvents(a, {Event(2, 65, 40), Event(3, 65, 0)}), MacroResult::Ok);
    const std::vector<std::string> before = Stored(a);

    // An insert failing half-way through a save: the old events stay whole.
    ASSERT_EQ(store.Exec("CREATE TRIGGER refuse BEFORE INSERT ON t_macrorecord WHEN NEW.value = 67 "
                         "BEGIN SELECT RAISE(ABORT, 'injected'); END"),
              0);
    EXPECT_EQ(book.SaveEvents(a, {Event(2, 66, 1), Event(3, 66, 1), Event(2, 67, 1)}),
              MacroResult::StoreFailed);
    EXPECT_EQ(Stored(a), before);
    ASSERT_EQ(store.Exec("DROP TRIGGER refuse"), 0);

    // The list never gains an entry the store does not hold.
    FailInserts("t_macro_data");
    EXPECT_EQ(book.Add(), MacroResult::StoreFailed);
    EXPECT_EQ(Names(), (std::vector<std::wstring>{L"A"}));
    ASSERT_EQ(store.Exec("DROP TRIGGER refuse"), 0);

    // With the store closed, every call that touches it reports StoreFailed. Find still answers
    // from the in-memory list.
    store.Close();
    EXPECT_EQ(book.Add(), MacroResult::StoreFailed);
    EXPECT_EQ(book.Rename(a, L"B"), MacroResult::StoreFailed);
    EXPECT_EQ(book.Delete(a), MacroResult::StoreFailed);
    EXPECT_EQ(book.SaveEvents(a, {}), MacroResult::StoreFailed);
    EXPECT_EQ(book.SaveSettings(*book.Find(a)), MacroResult::StoreFailed);
    std::vector<MacroItem> events;
    EXPECT_EQ(book.Events(a, events), MacroResult::StoreFailed);
    // A new book over the closed store cannot load, and the first book's list is untouched.
    MacroBook fresh(store, L"Macro");
    EXPECT_EQ(fresh.Load(), MacroResult::StoreFailed);
    EXPECT_EQ(Names(), (std::vector<std::wstring>{L"A"}));
}

TEST_F(MacroBookTest, DeleteRemovesEventsAndTheKeysThatPlayIt) {
    const int a = AddNamed(L"A");
    const int b = AddNamed(L"B");
    ASSERT_EQ(book.SaveEvents(a, {Event(2, 65, 0), Event(3, 65, 0)}), MacroResult::Ok);
    // A key in profile 1 with macro type 3 and macro a as its value; deleting a must remove this
    // key as well.
    const std::string key = "INSERT INTO t_key_macro_data(profile, key_code, macro_type, macro_value) "
                            "VALUES (1, 4, 3, " +
                            std::to_string(a) + ")";
    ASSERT_EQ(store.Exec(key.c_str()), 0);
    ASSERT_EQ(book.Delete(a), MacroResult::Ok);
    EXPECT_EQ(Names(), (std::vector<std::wstring>{L"B"}));
    EXPECT_EQ(Value("SELECT count(*) FROM t_macrorecord"), "0");
    EXPECT_EQ(Value("SELECT count(*) FROM t_key_macro_data WHERE macro_type = 3"), "0");
    // A second delete finds nothing, and the other macro is left in place.
    EXPECT_EQ(book.Delete(a), MacroResult::NotFound);
    EXPECT_NE(book.Find(b), nullptr);
}

} // namespace
} // namespace kw::test
