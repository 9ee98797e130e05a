// Exchange files: what a profile or macro written out reads back as, in another store and in the
// same one, and that every damaged or out-of-range file leaves the store untouched.

#include "app/exchange/ProfileExchange.h"
#include "app/exchange/DesktopFileChooser.h"
#include "base/TextConvert.h"
#include "tests/store/StoreTestHelpers.h"

#include <fstream>
#include <sstream>

namespace kw::test {
namespace {

// Builds a key function from the given fields. macro_value2 defaults to 0, and fn_layer keeps
// KeyFunction's own default.
KeyFunction Key(int profile, int keyCode, int type, int value, const std::wstring& desc, int value2 = 0) {
    KeyFunction key;
    key.profile = profile;
    key.key_code = keyCode;
    key.macro_type = type;
    key.macro_value = value;
    key.macro_value2 = value2;
    key.macro_desc = desc;
    return key;
}

// Builds one macro event. record_index is left for Events to number.
MacroItem Event(int type, int value, int delay, const std::wstring& desc) {
    MacroItem item;
    item.type = type;
    item.value = value;
    item.delay_time = delay;
    item.desc = desc;
    return item;
}

// Events numbered in order, as the macro editor stores them.
std::vector<MacroItem> Events(std::vector<MacroItem> items) {
    // Indices follow the vector order from 0. Describe prints them, so an import must keep both
    // the order and the numbering.
    for (size_t i = 0; i < items.size(); ++i) {
        items[i].record_index = static_cast<int>(i);
    }
    return items;
}

// Binary mode writes the bytes exactly, with no line-ending translation. The temporary stream
// closes at the end of the statement, so the file is complete before the next line runs.
void WriteFile(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Reads the whole file as raw bytes, so checks can see the exact declaration and line ending.
std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// What a profile's keys do, independent of row ids: one line per key with the macro it plays
// (name, settings, events) or the content of its extra row (a profile switch by profile name).
std::vector<std::string> Describe(ConfigStore& store, int profile) {
    // Only layer 0 is listed. A negative return means failure, which the expectation catches.
    std::vector<KeyFunction> keys;
    EXPECT_GE(store.ListKeyFunctions(profile, 0, keys), 0);
    std::vector<std::string> lines;
    for (const KeyFunction& key : keys) {
        // Each line starts with the key code, so a test can pick out a key by a prefix such as "15
        // ".
        std::string line = std::to_string(key.key_code) + " type " + std::to_string(key.macro_type) + " " +
                           ToUtf8(key.macro_desc) + " v2 " + std::to_string(key.macro_value2);
        // Type 3 plays the macro whose id is macro_value. The line holds the macro's name,
        // settings and events instead of its id, so lines from two stores can be compared.
        if (key.macro_type == 3) {
            MacroRecord macro;
            std::vector<MacroItem> items;
            EXPECT_EQ(store.GetMacro(key.macro_value, macro), RowRead::Found);
            store.ListMacroItems(key.macro_value, items);
            line += " macro " + ToUtf8(macro.name) + " " + std::to_string(macro.play_times) + "/" +
                    std::to_string(macro.delay_type) + "/" + std::to_string(macro.delay_time) + ":";
            for (const MacroItem& item : items) {
                line += " " + std::to_string(item.record_index) + "," + std::to_string(item.type) + "," +
                        std::to_string(item.value) + "," + std::to_string(item.delay_time) + "," +
                        ToUtf8(item.desc);
            }
        } else if (key.macro_type >= 8 && key.macro_type <= 11) {
            std::wstring desc, param;
            int type = 0;
            EXPECT_EQ(store.GetKeyExtra(key.macro_value, desc, param, type), RowRead::Found);
            if (key.macro_type == 11) {
                // For a profile switch, param holds the target profile's id as text. It is
                // replaced by that profile's name, because ids differ between stores.
                EXPECT_EQ(store.GetProfileName(std::stoi(ToUtf8(param)), param), RowRead::Found);
            }
            line += " extra " + ToUtf8(desc) + "|" + ToUtf8(param) + "|" + std::to_string(type);
        } else {
            line += " value " + std::to_string(key.macro_value);
        }
        lines.push_back(line);
    }
    // Sorting makes the comparison independent of the order ListKeyFunctions returns.
    std::sort(lines.begin(), lines.end());
    return lines;
}

// store gets three default profiles. otherStore, in its own folder, gets two, one of them named
// like the profile BuildProfile creates, so imports there meet name clashes.
class ProfileExchangeTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        ASSERT_TRUE(store.CreateDefaultProfiles({L"Profile 1", L"Profile 2", L"Profile 3"}));
        ASSERT_TRUE(otherStore.OpenStore(otherDir.path(), L"K1"));
        ASSERT_TRUE(otherStore.CreateDefaultProfiles({L"Profile 1", L"游戏"}));
    }

    // A profile with every kind of key function, a macro played by two keys and Chinese texts.
    int BuildProfile() {
        const int profile = store.AddProfile(Profile(L"游戏"));
        const int other = store.AddProfile(Profile(L"Profile 9"));
        MacroRecord record;
        record.name = L"宏 一";
        record.play_times = 3;
        record.delay_type = 3;
        record.delay_time = 25;
        macro = store.AddMacroFull(record);
        const std::vector<MacroItem> events =
            Events({Event(2, 4, 30, L"A ↓"), Event(1, 0, 500, L""), Event(3, 4, 0, L"A \"&<")});
        EXPECT_TRUE(store.ReplaceMacroItems(macro, events));
        const int program = store.AddKeyExtra(L"tool", L"/bin/sh", 8);
        const int address = store.AddKeyExtra(L"https://例子.cn/?a=1&b=2", L"", 9);
        const int text = store.AddKeyExtra(L"你好, world", L"", 10);
        // toSelf switches to the profile being built. After an import, it must point at the new
        // profile, not at the old id.
        const int toOther = store.AddKeyExtra(L"", std::to_wstring(other), 11);
        const int toSelf = store.AddKeyExtra(L"", std::to_wstring(profile), 11);
        // Keys 4 to 16 on layer 0 make the 13 keys counted by export. Keys 6 and 7 play the same
        // macro.
        for (const KeyFunction& key :
             {Key(profile, 4, 2, 5, L"B", 3), Key(profile, 5, 1, 1, L"禁用"),
              Key(profile, 6, 3, macro, L"宏 一"), Key(profile, 7, 3, macro, L"宏 一"),
              Key(profile, 8, 5, 7, L"side"), Key(profile, 9, 6, 3, L"prev"),
              Key(profile, 10, 7, 15, L"Alt+F4"), Key(profile, 11, 8, program, L"sh"),
              Key(profile, 12, 9, address, L"例子"), Key(profile, 13, 10, text, L"你好"),
              Key(profile, 14, 11, toOther, L"Profile 9"), Key(profile, 15, 11, toSelf, L"游戏"),
              Key(profile, 16, 12, 600, L"picker", 2)}) {
            EXPECT_GT(store.SetKeyFunction(key), 0);
        }
        // This key is on layer 1, which export leaves out.
        KeyFunction upper = Key(profile, 20, 2, 6, L"C");
        upper.fn_layer = 1;
        EXPECT_GT(store.SetKeyFunction(upper), 0);
        return profile;
    }

    // Every row of every table the import writes.
    std::vector<std::string> Dump(ConfigStore& target) {
        // The store's lock is held while the raw queries run.
        std::lock_guard lock(target.StoreLock());
        std::vector<std::string> rows;
        // sqlite_sequence is included so that even an insert that was undone but advanced an
        // autoincrement counter shows up as a change.
        for (const char* table : {"t_profile_data", "t_key_macro_data", "t_key_otherdata", "t_macro_data",
                                  "t_macrorecord", "sqlite_sequence"}) {
            for (std::string& row : QueryRows(target, std::string("SELECT * FROM ") + table)) {
                rows.push_back(std::string(table) + ": " + row);
            }
        }
        return rows;
    }

    TempDir otherDir;
    ConfigStore otherStore;
    int macro = 0;
};

TEST_F(ProfileExchangeTest, ExportedProfileImportsIntoAnotherStoreWithTheSameFunctions) {
    const int profile = BuildProfile();
    const std::filesystem::path file = dir / "游戏 keys.v2.xml";
    // The file name carries a ".v2.xml" ending, which plays a part in the imported profile's name.
    const ExchangeResult exported = ProfileExchange(store, L"Profile").ExportProfile(profile, L"游戏", file);
    ASSERT_TRUE(exported.Ok()) << exported.detail;
    EXPECT_EQ(exported.keys, 13); // layer 1 stays out
    // rfind with position 0 tests for a prefix. The file must begin with the UTF-8 declaration
    // followed by CRLF.
    EXPECT_EQ(ReadFile(file).rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n", 0), 0u);

    // otherStore now has a "Profile 9", so key 14's switch resolves by name to that profile.
    ASSERT_GT(otherStore.AddProfile(Profile(L"Profile 9")), 0);
    const ExchangeResult imported = ProfileExchange(otherStore, L"Profile").ImportProfile(file);
    ASSERT_TRUE(imported.Ok()) << imported.detail;
    EXPECT_EQ(imported.macrosCreated, 2); // the macro is played by two keys and so written twice
    EXPECT_TRUE(imported.missingPrograms.empty());
    EXPECT_TRUE(imported.unresolvedProfiles.empty());
    EXPECT_EQ(imported.skippedKeys, 0);

    std::wstring name;
    ASSERT_EQ(otherStore.GetProfileName(imported.profile, name), RowRead::Found);
    EXPECT_EQ(name, L"游戏 keys");
    // The imported profile becomes the active one in the target store.
    EXPECT_EQ(otherStore.GetActiveProfile(), imported.profile);

    // The self-switch now points at the new profile, whose name comes from the file name.
    std::vector<std::string> expected = Describe(store, profile);
    for (std::string& line : expected) {
        // Only key 15's line changes: the self-switch now names the imported profile.
        if (line.rfind("15 ", 0) == 0) {
            line.replace(line.find("|游戏|"), std::string("|游戏|").size(), "|游戏 keys|");
        }
    }
    EXPECT_EQ(Describe(otherStore, imported.profile), expected);
    std::vector<KeyFunction> upper;
    // Layer 1 stays empty in the target because the layer 1 key was never exported.
    EXPECT_EQ(otherStore.ListKeyFunctions(imported.profile, 1, upper), 0);
}

// In the source store, macros whose name, id and content all match the file are used again instead
// of copied.
TEST_F(ProfileExchangeTest, ImportIntoTheSameStoreReusesUnchangedMacros) {
    const int profile = BuildProfile();
    const std::filesystem::path file = dir / "again.xml";
    ASSERT_TRUE(ProfileExchange(store, L"Profile").ExportProfile(profile, L"游戏", file).Ok());
    const std::string macrosBefore = Value("SELECT count(*) FROM t_macro_data");

    const ExchangeResult imported = ProfileExchange(store, L"Profile").ImportProfile(file);
    ASSERT_TRUE(imported.Ok()) << imported.detail;
    EXPECT_EQ(imported.macrosCreated, 0);
    EXPECT_EQ(imported.macrosReused, 2);
    EXPECT_EQ(Value("SELECT count(*) FROM t_macro_data"), macrosBefore);
    KeyFunction key;
    // The arguments are profile, layer 0 and key 6. The key plays the original macro id.
    ASSERT_EQ(store.GetKeyFunction(imported.profile, 0, 6, key), RowRead::Found);
    EXPECT_EQ(key.macro_value, macro);

    // The same file again: the name is taken, the next free variant of it is used.
    const ExchangeResult again = ProfileExchange(store, L"Profile").ImportProfile(file);
    ASSERT_TRUE(again.Ok()) << again.detail;
    std::wstring first, second;
    store.GetProfileName(imported.profile, first);
    store.GetProfileName(again.profile, second);
    EXPECT_EQ(first, L"again");
    EXPECT_EQ(second, L"again 2");
}

// Each round changes the stored macro a little more, since the store is not reset between rounds.
// After any change, the file's macro no longer matches, so each import creates two macros.
TEST_F(ProfileExchangeTest, AMacroWithTheSameNameAndIdButOtherContentIsNotReused) {
    const int profile = BuildProfile();
    const std::filesystem::path file = dir / "changed.xml";
    ASSERT_TRUE(ProfileExchange(store, L"Profile").ExportProfile(profile, L"游戏", file).Ok());
    const std::vector<std::string> exportedKeys = Describe(store, profile);

    struct Change {
        const char* what;
        std::function<void()> apply;
    };
    const std::vector<Change> changes = {
        {"an event's delay",
         [&] {
             ASSERT_TRUE(store.ReplaceMacroItems(
                 macro, Events({Event(2, 4, 31, L"A ↓"), Event(1, 0, 500, L""), Event(3, 4, 0, L"A \"&<")})));
         }},
        {"one event fewer",
         [&] {
             ASSERT_TRUE(
                 store.ReplaceMacroItems(macro, Events({Event(2, 4, 30, L"A ↓"), Event(1, 0, 500, L"")})));
         }},
        {"the play times",
         [&] {
             MacroRecord record;
             ASSERT_EQ(store.GetMacro(macro, record), RowRead::Found);
             record.play_times = 4;
             ASSERT_TRUE(store.UpdateMacroSettings(record));
         }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        change.apply();
        const ExchangeResult imported = ProfileExchange(store, L"Profile").ImportProfile(file);
        ASSERT_TRUE(imported.Ok()) << imported.detail;
        EXPECT_EQ(imported.macrosReused, 0);
        EXPECT_EQ(imported.macrosCreated, 2);
        KeyFunction key;
        ASSERT_EQ(store.GetKeyFunction(imported.profile, 0, 6, key), RowRead::Found);
        EXPECT_NE(key.macro_value, macro);
        // The new profile plays what the file holds, not the changed macro.
        std::vector<std::string> keys = Describe(store, imported.profile);
        std::vector<std::string> want = exportedKeys;
        // Switch lines are dropped from both sides because the self-switch names the imported
        // profile, which differs from round to round.
        for (std::vector<std::string>* lines : {&keys, &want}) {
            std::erase_if(
                *lines, [](const std::string& line) { return line.find(" type 11 ") != std::string::npos; });
        }
        EXPECT_EQ(keys, want);
    }
}

// A profile file in the format without key extras, written by hand.
std::string ProfileFileText(const std::string& keys, const std::string& macros = "") {
    // The name in profileinfo is not what the imported profile is called; the tests show the name
    // comes from the file name.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<profile><profileinfo name=\"x\"/><keyitems>" +
           keys + "</keyitems>" + macros + "</profile>";
}

// The file has no extras section. A missing fn_layer is read as layer 0, and the unknown element
// is ignored. The key's macro_value 77 is matched to macro_id 77 in the file and pointed at the
// newly created macro.
TEST_F(ProfileExchangeTest, FilesWithoutKeyExtrasStillImport) {
    const std::filesystem::path file = dir / "My keys.v2.xml";
    WriteFile(file, ProfileFileText(
                        "<item fn_layer=\"0\" key_code=\"4\" macro_type=\"2\" macro_value=\"5\" "
                        "macro_desc=\"B\"/>"
                        "<item key_code=\"5\" macro_type=\"8\" macro_value=\"3\" macro_desc=\"prog\"/>"
                        "<item key_code=\"0\" macro_type=\"2\" macro_value=\"6\"/>"
                        "<item key_code=\"6\" macro_type=\"3\" macro_value=\"77\" macro_desc=\"m\"/>",
                        "<macroinfo name=\"m\" macro_id=\"77\" times=\"1\" type=\"1\" delaytime=\"0\">"
                        "<macroitems><item desc=\"a\" type=\"2\" value=\"4\" delay_time=\"5\"/></macroitems>"
                        "</macroinfo><unknown/>"));
    const ExchangeResult imported = ProfileExchange(store, L"Profile").ImportProfile(file);
    ASSERT_TRUE(imported.Ok()) << imported.detail;
    EXPECT_EQ(imported.skippedKeys, 1); // the program key: its row id means nothing here
    std::wstring name;
    ASSERT_EQ(store.GetProfileName(imported.profile, name), RowRead::Found);
    EXPECT_EQ(name, L"My keys");
    EXPECT_EQ(
        Describe(store, imported.profile),
        (std::vector<std::string>{"4 type 2 B v2 0 value 5", "6 type 3 m v2 0 macro m 1/1/0: 0,2,4,5,a"}));
}

// The program's path is kept even though it does not exist here, and the path is reported. The
// switch to a profile the target lacks is reported and the key is left out. The switch to a name
// the target has resolves to that profile.
TEST_F(ProfileExchangeTest, MissingProgramsAndProfilesAreReported) {
    const int profile = store.AddProfile(Profile(L"source"));
    const int gone = store.AddProfile(Profile(L"only here"));
    const int kept = store.AddProfile(Profile(L"游戏"));
    ASSERT_GT(store.SetKeyFunction(Key(profile, 4, 8, store.AddKeyExtra(L"x", L"/no/such/program", 8), L"x")),
              0);
    ASSERT_GT(
        store.SetKeyFunction(Key(profile, 5, 11, store.AddKeyExtra(L"", std::to_wstring(gone), 11), L"g")),
        0);
    ASSERT_GT(
        store.SetKeyFunction(Key(profile, 6, 11, store.AddKeyExtra(L"", std::to_wstring(kept), 11), L"k")),
        0);
    const std::filesystem::path file = dir / "switches.xml";
    ASSERT_TRUE(ProfileExchange(store, L"Profile").ExportProfile(profile, L"source", file).Ok());

    const ExchangeResult imported = ProfileExchange(otherStore, L"Profile").ImportProfile(file);
    ASSERT_TRUE(imported.Ok()) << imported.detail;
    EXPECT_EQ(imported.missingPrograms, std::vector<std::wstring>{L"/no/such/program"});
    EXPECT_EQ(imported.unresolvedProfiles, std::vector<std::wstring>{L"only here"});
    EXPECT_EQ(Describe(otherStore, imported.profile),
              (std::vector<std::string>{"4 type 8 x v2 0 extra x|/no/such/program|8",
                                        "6 type 11 k v2 0 extra |游戏|11"}));
}

// Each case must give its error and a non-empty detail, and leave every table, counters included,
// byte for byte as before. The cases mark the ranges the import enforces: key codes from 0 to 255,
// known types only, digits-only numbers that fit, macro keys backed by a macro in the file, and
// bounded play times, delay types and event fields.
TEST_F(ProfileExchangeTest, RefusedFilesLeaveTheStoreAsItWas) {
    const std::string key = "<item key_code=\"4\" macro_type=\"2\" macro_value=\"5\"/>";
    const std::string macroInfo =
        "<macroinfo name=\"m\" macro_id=\"7\" times=\"1\" type=\"1\" delaytime=\"0\">"
        "<macroitems><item desc=\"a\" type=\"2\" value=\"4\" delay_time=\"5\"/>"
        "</macroitems></macroinfo>";
    const std::string macroKey = "<item key_code=\"6\" macro_type=\"3\" macro_value=\"7\"/>";
    // Builds a file whose macro key plays macro 7, which holds the single given event.
    auto withEvent = [&](const std::string& event) {
        return ProfileFileText(key + macroKey, "<macroinfo name=\"m\" macro_id=\"7\"><macroitems>" + event +
                                                   "</macroitems></macroinfo>");
    };
    struct Case {
        const char* what;
        std::optional<std::string> text; // nullopt: no file at all
        ExchangeError error;
    };
    const std::vector<Case> cases = {
        {"no file", std::nullopt, ExchangeError::CannotRead},
        {"not XML", "just some words", ExchangeError::NotExchange},
        {"unclosed element", "<profile><keyitems>", ExchangeError::NotExchange},
        {"a macro file", "<macro><macroinfo name=\"m\"/></macro>", ExchangeError::NotExchange},
        {"key code above 255", ProfileFileText("<item key_code=\"300\" macro_type=\"2\" macro_value=\"5\"/>"),
         ExchangeError::OutOfRange},
        {"negative key code", ProfileFileText("<item key_code=\"-4\" macro_type=\"2\" macro_value=\"5\"/>"),
         ExchangeError::OutOfRange},
        {"Fn layer 7",
         ProfileFileText("<item fn_layer=\"7\" key_code=\"4\" macro_type=\"2\" macro_value=\"5\"/>"),
         ExchangeError::OutOfRange},
        {"type 4", ProfileFileText("<item key_code=\"4\" macro_type=\"4\" macro_value=\"5\"/>"),
         ExchangeError::OutOfRange},
        {"type 13", ProfileFileText("<item key_code=\"4\" macro_type=\"13\" macro_value=\"5\"/>"),
         ExchangeError::OutOfRange},
        {"mouse button 9", ProfileFileText("<item key_code=\"4\" macro_type=\"5\" macro_value=\"9\"/>"),
         ExchangeError::OutOfRange},
        {"modifier bits 16",
         ProfileFileText("<item key_code=\"4\" macro_type=\"2\" macro_value=\"5\" macro_value2=\"16\"/>"),
         ExchangeError::OutOfRange},
        {"a number with letters",
         ProfileFileText("<item key_code=\"4x\" macro_type=\"2\" macro_value=\"5\"/>"),
         ExchangeError::OutOfRange},
        {"a huge number",
         ProfileFileText("<item key_code=\"4\" macro_type=\"12\" macro_value=\"99999999999999\"/>"),
         ExchangeError::OutOfRange},
        {"a key playing a macro the file lacks", ProfileFileText(key + macroKey), ExchangeError::OutOfRange},
        {"play times 100",
         ProfileFileText(key + macroKey, "<macroinfo name=\"m\" macro_id=\"7\" times=\"100\"/>"),
         ExchangeError::OutOfRange},
        {"delay type 4", ProfileFileText(key + macroKey, "<macroinfo name=\"m\" macro_id=\"7\" type=\"4\"/>"),
         ExchangeError::OutOfRange},
        {"event type 9", withEvent("<item type=\"9\" value=\"4\"/>"), ExchangeError::OutOfRange},
        {"event type missing", withEvent("<item value=\"4\"/>"), ExchangeError::OutOfRange},
        {"negative delay", withEvent("<item type=\"2\" value=\"4\" delay_time=\"-1\"/>"),
         ExchangeError::OutOfRange},
        {"event key code 256", withEvent("<item type=\"2\" value=\"256\"/>"), ExchangeError::OutOfRange},
        {"a bad value after good macros",
         ProfileFileText(key + macroKey + "<item key_code=\"999\"/>", macroInfo), ExchangeError::OutOfRange},
    };
    // Built first so the store holds macros and extras that a partly applied import could add to.
    BuildProfile();
    const std::vector<std::string> before = Dump(store);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::filesystem::path file = dir / "refused.xml";
        // The file is removed each round so the "no file" case really finds none.
        std::filesystem::remove(file);
        if (c.text) {
            WriteFile(file, *c.text);
        }
        const ExchangeResult result = ProfileExchange(store, L"Profile").ImportProfile(file);
        EXPECT_EQ(result.error, c.error) << result.detail;
        EXPECT_FALSE(result.detail.empty());
        EXPECT_EQ(Dump(store), before);
    }
}

TEST_F(ProfileExchangeTest, AFailedStoreUndoesTheWholeImport) {
    const int profile = BuildProfile();
    const std::filesystem::path file = dir / "half.xml";
    ASSERT_TRUE(ProfileExchange(store, L"Profile").ExportProfile(profile, L"游戏", file).Ok());
    // The last key cannot be stored; the macros and keys before it were.
    ASSERT_EQ(
        otherStore.Exec("CREATE TRIGGER refuse BEFORE INSERT ON t_key_macro_data WHEN NEW.key_code = 16 "
                        "BEGIN SELECT RAISE(ABORT, 'refused'); END"),
        0);
    const std::vector<std::string> before = Dump(otherStore);
    const ExchangeResult imported = ProfileExchange(otherStore, L"Profile").ImportProfile(file);
    EXPECT_EQ(imported.error, ExchangeError::StoreFailed);
    EXPECT_EQ(Dump(otherStore), before);
}

// A good export replaces the old content. A failed export, to a missing folder or for an unknown
// profile, must leave no file, partial or temporary, behind.
TEST_F(ProfileExchangeTest, ExportReplacesTheFileWholeOrLeavesNothing) {
    const int profile = BuildProfile();
    const std::filesystem::path file = dir / "out.xml";
    WriteFile(file, "old content");
    ASSERT_TRUE(ProfileExchange(store, L"Profile").ExportProfile(profile, L"游戏", file).Ok());
    EXPECT_NE(ReadFile(file).find("<profileinfo name=\"游戏\""), std::string::npos);

    const std::filesystem::path missingFolder = dir / "no" / "out.xml";
    EXPECT_EQ(ProfileExchange(store, L"Profile").ExportProfile(profile, L"游戏", missingFolder).error,
              ExchangeError::CannotWrite);
    EXPECT_EQ(ProfileExchange(store, L"Profile").ExportProfile(9999, L"x", dir / "none.xml").error,
              ExchangeError::NotFound);
    std::vector<std::string> left;
    // Any extra directory entry, such as a leftover temporary file, would fail the comparison.
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        left.push_back(entry.path().filename().string());
    }
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"db", "out.xml"}));
}

TEST_F(ProfileExchangeTest, MacroFilesRoundTripUnderTheFileName) {
    BuildProfile();
    const std::filesystem::path file = dir / "宏 二.copy.xml";
    ASSERT_TRUE(ProfileExchange(store, L"Profile").ExportMacro(macro, file).Ok());
    const std::string text = ReadFile(file);
    // The macro's settings must come before its events. If the file has a closing macroinfo tag,
    // that tag must come before macroitems; otherwise the opening tag must.
    EXPECT_LT(text.find("</macroinfo>") == std::string::npos ? text.find("<macroinfo")
                                                             : text.find("</macroinfo>"),
              text.find("<macroitems"));

    const ExchangeResult imported = ProfileExchange(otherStore, L"Profile").ImportMacro(file);
    ASSERT_TRUE(imported.Ok()) << imported.detail;
    MacroRecord record;
    ASSERT_EQ(otherStore.GetMacro(imported.macro, record), RowRead::Found);
    // The name comes from the file name up to its first dot, not from the macro stored in the
    // file.
    EXPECT_EQ(record.name, L"宏 二");
    EXPECT_EQ(record.play_times, 3);
    EXPECT_EQ(record.delay_type, 3);
    EXPECT_EQ(record.delay_time, 25);
    std::vector<MacroItem> items;
    ASSERT_EQ(otherStore.ListMacroItems(imported.macro, items), 3);
    EXPECT_EQ(items[2].desc, L"A \"&<");
    EXPECT_EQ(items[1].delay_time, 500);

    // Neither refused macro import, one with an event value of 300 and one given a profile file,
    // may change otherStore.
    const std::vector<std::string> before = Dump(otherStore);
    WriteFile(file, "<macro><macroinfo name=\"m\" times=\"1\"/><macroitems><item type=\"2\" value=\"300\"/>"
                    "</macroitems></macro>");
    EXPECT_EQ(ProfileExchange(otherStore, L"Profile").ImportMacro(file).error, ExchangeError::OutOfRange);
    WriteFile(file, ProfileFileText(""));
    EXPECT_EQ(ProfileExchange(otherStore, L"Profile").ImportMacro(file).error, ExchangeError::NotExchange);
    EXPECT_EQ(Dump(otherStore), before);
}

// Only file URIs with an empty host give a path. Percent escapes are decoded, with multi-byte
// sequences forming one character and %25 giving a percent sign, while a malformed escape is kept
// as written. A host, another scheme or an empty string all give an empty path.
TEST(DesktopFileChooserUris, OnlyLocalFileAddressesGiveAPath) {
    const struct {
        const char* uri;
        const char* path;
    } cases[] = {
        {"file:///home/u/keys.xml", "/home/u/keys.xml"},
        {"file:///home/u/My%20keys.v2.xml", "/home/u/My keys.v2.xml"},
        {"file:///tmp/%E6%B8%B8%E6%88%8F.xml", "/tmp/游戏.xml"},
        {"file:///tmp/100%25.xml", "/tmp/100%.xml"},
        {"file:///tmp/bad%zz.xml", "/tmp/bad%zz.xml"},
        {"file://server/share/a.xml", ""},
        {"https://example.org/a.xml", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DesktopFileChooser::PathFromUri(c.uri).string(), c.path) << c.uri;
    }
}

} // namespace
} // namespace kw::test
