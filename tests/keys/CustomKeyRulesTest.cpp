// What the custom key dialog stores, on a real store: each category's key row and extra row, the
// checks on the input, the limit, replacing a key that had an extra row, and a write that fails
// leaving nothing behind.

#include "app/keys/CustomKeyRules.h"
#include "app/keys/KeyAssignments.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kw::test {
namespace {

// Drives CustomKeyRules::Store against a ConfigStore opened in a temporary directory, then reads
// the key row and t_key_otherdata back through the store. The fixture opens the store and creates
// two profiles and two macros. Every case writes key kA or kB of `profile` on layer 0 through one
// rules object bound to that store. Store returns a CustomKeyResult, and only Stored leaves rows.
// The helpers Rows and ExtraRows let each case check both the key rows and how many extra rows
// were left behind.
constexpr int kA = 4;
constexpr int kB = 5;
// The captured virtual key for the combination case must be non-zero, yet the stored row holds the
// key code kA, not this value.
constexpr int kVkA = 65;

class CustomKeyRulesTest : public ::testing::Test {
protected:
    // The store must be opened first, since every Add call below writes into it.
    void SetUp() override {
        ASSERT_TRUE(store.OpenStore(dir.path(), L"K1"));
        ProfileRecord record;
        record.name = L"P";
        profile = store.AddProfile(record);
        // The same record is reused with a new name; `other` is the target of the profile case and
        // the second owner of a shared extra row.
        record.name = L"游戏";
        other = store.AddProfile(record);
        ASSERT_GT(other, 0);
        macro = store.AddMacro(L"M1");
        ASSERT_GT(macro, 0);
        // One event makes `macro` acceptable to Store; `emptyMacro` below gets none, so it is
        // refused as EmptyMacro.
        ASSERT_GT(store.AddMacroItem(MacroItem{0, macro, 2, 0, 65, 10, L"A"}), 0);
        emptyMacro = store.AddMacro(L"M2");
        ASSERT_GT(emptyMacro, 0);
    }

    // Lists `profile`'s rows on one layer: 0 is the layer the dialog writes, 1 the Fn layer.
    // EXPECT is used because a fatal assertion cannot return from a helper that yields a value.
    std::vector<KeyFunction> Rows(int layer = 0) {
        std::vector<KeyFunction> rows;
        EXPECT_GE(store.ListKeyFunctions(profile, layer, rows), 0);
        return rows;
    }
    // Counts the extra rows of every profile, so a row left over by any replaced or refused
    // assignment shows up.
    int ExtraRows() {
        SQLiteStatement count;
        EXPECT_EQ(store.Prepare(count, "SELECT COUNT(*) FROM t_key_otherdata"), 0);
        EXPECT_EQ(count.Step(), SQLiteStatement::kRow);
        return count.ColumnInt(0);
    }
    // A picked entry: for categories without an extra row, `choice` becomes the row's value and
    // `choiceText` its description.
    static CustomKeyInput Choice(int category, int value, const std::wstring& text) {
        CustomKeyInput input;
        input.category = category;
        input.chosen = true;
        input.choice = value;
        input.choiceText = text;
        return input;
    }
    // A typed entry; with the default empty path, a program was never chosen and is refused as
    // NoProgram.
    static CustomKeyInput Text(int category, const std::wstring& text, const std::wstring& path = L"") {
        CustomKeyInput input;
        input.category = category;
        input.text = text;
        input.programPath = path;
        return input;
    }

    TempDir dir;
    ConfigStore store;
    // Declared after `store`, so the store is constructed before the rules object that refers to
    // it.
    CustomKeyRules rules{store};
    int profile = 0;
    int other = 0;
    int macro = 0;
    int emptyMacro = 0;
};

// Modifiers are written Shift, Ctrl, Win, Alt whichever bits are set. Each but the last is
// followed by "+ ", and the last by " + " before the key, so Ctrl|Alt with A gives "Ctrl+ Alt +
// A".
TEST(CustomKeyCombination, TheDescriptionNamesTheModifiersInTheirFixedOrderThenTheKey) {
    using R = CustomKeyRules;
    const struct {
        int modifiers;
        std::wstring key;
        std::wstring expected;
    } cases[] = {
        {R::kModifierCtrl | R::kModifierAlt, L"A", L"Ctrl+ Alt + A"},
        {0, L"A", L"A"},
        {R::kModifierShift | R::kModifierCtrl | R::kModifierWin | R::kModifierAlt, L"F1",
         L"Shift+ Ctrl+ Win+ Alt + F1"},
        {R::kModifierAlt | R::kModifierShift, L"Tab", L"Shift+ Alt + Tab"},
        // Only modifiers: their names, never an empty description.
        {R::kModifierWin, L"", L"Win"},
        {0, L"", L""},
    };
    for (const auto& c : cases) {
        // The modifier bits are streamed so that a failing case can be told apart.
        EXPECT_EQ(R::CombinationText(c.modifiers, c.key), c.expected) << c.modifiers;
    }
}

// Every case stores onto the same key A, so each Store replaces the previous one and exactly one
// row must remain.
TEST_F(CustomKeyRulesTest, EachCategoryStoresItsRowAndExtraRow) {
    CustomKeyInput combination;
    combination.category = kCategoryCombination;
    combination.capturedVk = kVkA;
    combination.keyText = L"A";
    // Ctrl and Alt give value2 5 in the table below; the captured key becomes value 4, the key
    // code of A.
    combination.modifiers = CustomKeyRules::kModifierCtrl | CustomKeyRules::kModifierAlt;
    CustomKeyInput modifiersOnly = combination;
    modifiersOnly.capturedVk = 0;
    modifiersOnly.keyText.clear();
    // With no key, value is 0 and value2 holds only the Shift bit, 2.
    modifiersOnly.modifiers = CustomKeyRules::kModifierShift;

    const struct {
        const char* name;
        CustomKeyInput input;
        int value;
        int value2;
        std::wstring desc;
        // The extra row: its text, param and type (empty desc: none expected).
        std::wstring extraDesc;
        // The program path, or the target profile's id as text; empty where the category keeps no
        // parameter.
        std::wstring extraParam;
    } cases[] = {
        {"combination", combination, 4, 5, L"Ctrl+ Alt + A", L"", L""},
        {"modifiers only", modifiersOnly, 0, 2, L"Shift", L"", L""},
        {"macro", Choice(kCategoryMacro, macro, L"M1"), macro, 0, L"M1", L"", L""},
        {"mouse", Choice(kCategoryMouse, 7, L"Back"), 7, 0, L"Back", L"", L""},
        {"media", Choice(kCategoryMedia, 5, L"Volume up"), 5, 0, L"Volume up", L"", L""},
        {"shortcut", Choice(kCategoryShortcut, 15, L"Close window (Alt+F4)"), 15, 0, L"Close window (Alt+F4)",
         L"", L""},
        {"program", Text(kCategoryProgram, L"编辑器", L"/usr/bin/编辑器"), -1, 0, L"编辑器", L"编辑器",
         L"/usr/bin/编辑器"},
        {"address", Text(kCategoryWebAddress, L"https://example.org/"), -1, 0, L"https://example.org/",
         L"https://example.org/", L""},
        {"text", Text(kCategoryText, L"你好, world"), -1, 0, L"你好, world", L"你好, world", L""},
        {"profile", Choice(kCategoryProfile, other, L"游戏"), -1, 0, L"游戏", L"游戏",
         std::to_wstring(other)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        KeyFunction stored;
        // `stored` receives the row written, so its value must match what the store reads back.
        ASSERT_EQ(rules.Store(kA, profile, c.input, &stored), CustomKeyResult::Stored);
        const std::vector<KeyFunction> rows = Rows();
        ASSERT_EQ(rows.size(), 1u);
        const KeyFunction& row = rows[0];
        EXPECT_EQ(row.macro_type, c.input.category);
        EXPECT_EQ(row.key_code, kA);
        EXPECT_EQ(row.fn_layer, 0);
        EXPECT_EQ(row.macro_value2, c.value2);
        EXPECT_EQ(row.macro_value3, 0);
        EXPECT_EQ(row.macro_desc, c.desc);
        EXPECT_EQ(stored.macro_value, row.macro_value);
        // Categories without an extra row keep the chosen value or key code in macro_value; the
        // table's value is compared only on this branch.
        if (c.extraDesc.empty()) {
            EXPECT_EQ(row.macro_value, c.value);
            EXPECT_EQ(ExtraRows(), 0);
            continue;
        }
        std::wstring desc;
        std::wstring param;
        int type = 0;
        // For program, address, text and profile, the row's macro_value is the id of the extra row
        // rather than a chosen value.
        ASSERT_EQ(store.GetKeyExtra(row.macro_value, desc, param, type), RowRead::Found);
        EXPECT_EQ(desc, c.extraDesc);
        EXPECT_EQ(param, c.extraParam);
        EXPECT_EQ(type, c.input.category);
        // The key's earlier extra row went when it was re-assigned: only this one is left.
        EXPECT_EQ(ExtraRows(), 1);
    }
    // Re-assigned to a function without an extra row: the last extra row goes as well.
    ASSERT_EQ(rules.Store(kA, profile, Choice(kCategoryMedia, 1, L"Play"), nullptr), CustomKeyResult::Stored);
    // Media keeps no extra row, so replacing the profile assignment with it leaves none at all.
    EXPECT_EQ(ExtraRows(), 0);
}

TEST_F(CustomKeyRulesTest, RefusedInputsStoreNothing) {
    CustomKeyInput nothingCaptured;
    nothingCaptured.category = kCategoryCombination;
    CustomKeyInput unnamedKey = nothingCaptured;
    unnamedKey.capturedVk = 16; // the generic Shift has no key code
    CustomKeyInput noMacro;
    noMacro.category = kCategoryMacro;
    CustomKeyInput noProfile;
    noProfile.category = kCategoryProfile;
    // One character over the limit; the length counts wide characters, so each 字 is one.
    const std::wstring tooLong(CustomKeyRules::kMaxTextLength + 1, L'字');

    const struct {
        const char* name;
        CustomKeyInput input;
        CustomKeyResult expected;
    } cases[] = {
        {"no key, no modifier", nothingCaptured, CustomKeyResult::EmptyInput},
        {"a key without a code", unnamedKey, CustomKeyResult::EmptyInput},
        {"macro without events", Choice(kCategoryMacro, emptyMacro, L"M2"), CustomKeyResult::EmptyMacro},
        {"no macro at all", noMacro, CustomKeyResult::EmptyMacro},
        {"no profile to switch to", noProfile, CustomKeyResult::EmptyInput},
        {"empty program", Text(kCategoryProgram, L"", L"/bin/true"), CustomKeyResult::EmptyInput},
        {"program typed, never chosen", Text(kCategoryProgram, L"true"), CustomKeyResult::NoProgram},
        {"empty address", Text(kCategoryWebAddress, L""), CustomKeyResult::EmptyInput},
        {"empty text", Text(kCategoryText, L""), CustomKeyResult::EmptyInput},
        {"text too long", Text(kCategoryText, tooLong), CustomKeyResult::TooLong},
        {"path too long", Text(kCategoryProgram, L"a", L"/" + tooLong), CustomKeyResult::TooLong},
        {"unused type 4", Choice(4, 1, L"x"), CustomKeyResult::UnknownCategory},
        {"type 1", Choice(1, 1, L"x"), CustomKeyResult::UnknownCategory},
        {"type 12", Choice(12, 600, L"x"), CustomKeyResult::UnknownCategory},
    };
    for (const auto& c : cases) {
        // Store is called without the out parameter; each refusal must come back before anything
        // is written.
        EXPECT_EQ(rules.Store(kA, profile, c.input), c.expected) << c.name;
    }
    // Fourteen refusals left neither a key row nor an extra row.
    EXPECT_TRUE(Rows().empty());
    EXPECT_EQ(ExtraRows(), 0);

    // The Fn key and no key at all.
    for (const int key : {KeyAssignments::kFnKey, 0, KeyAssignments::kNoKey}) {
        // Input that would otherwise be stored is still refused with NoKey, so the key itself is
        // checked.
        EXPECT_EQ(rules.Store(key, profile, Text(kCategoryText, L"x")), CustomKeyResult::NoKey) << key;
    }
    EXPECT_EQ(ExtraRows(), 0);
}

TEST_F(CustomKeyRulesTest, TheLimitCountsLayerZeroAndReplacingAnAssignmentIsAllowed) {
    // The Fn layer is full; the dialog writes layer 0, which is not.
    for (int code = 100; code < 100 + KeyAssignments::kMaxAssignments; ++code) {
        // The fields are id, profile, layer and key, then type and value. Layer 1 here fills the
        // Fn layer with kMaxAssignments rows on codes 100 upward.
        ASSERT_GT(store.SetKeyFunction({0, profile, 1, code, 0, L"", 2, 30, 0, 0, L"1"}), 0);
    }
    ASSERT_EQ(rules.Store(kA, profile, Choice(kCategoryShortcut, 1, L"All")), CustomKeyResult::Stored);
    // The Fn layer holds the maximum while layer 0 holds only A, so only layer 0 counts toward the
    // limit.
    EXPECT_TRUE(Rows(1).size() == KeyAssignments::kMaxAssignments && Rows().size() == 1u);

    for (int code = 100; code < 100 + KeyAssignments::kMaxAssignments - 1; ++code) {
        // kMaxAssignments - 1 rows plus A make layer 0 exactly full.
        ASSERT_GT(store.SetKeyFunction({0, profile, 0, code, 0, L"", 2, 30, 0, 0, L"1"}), 0);
    }
    // Full now: a new macro or preset is refused, a program (not counted) is not, and key A may change.
    EXPECT_EQ(rules.Store(kB, profile, Choice(kCategoryMacro, macro, L"M1")), CustomKeyResult::LimitReached);
    EXPECT_EQ(rules.Store(kB, profile, Choice(kCategoryShortcut, 2, L"Copy")), CustomKeyResult::LimitReached);
    // The refused stores left no extra row behind.
    EXPECT_EQ(ExtraRows(), 0);
    // An address keeps an extra row and is stored on the new key B even though layer 0 is full.
    EXPECT_EQ(rules.Store(kB, profile, Text(kCategoryWebAddress, L"a.org")), CustomKeyResult::Stored);
    // A is already counted, so changing its function does not raise the count.
    EXPECT_EQ(rules.Store(kA, profile, Choice(kCategoryMacro, macro, L"M1")), CustomKeyResult::Stored);
    KeyFunction a;
    ASSERT_EQ(store.GetKeyFunction(profile, 0, kA, a), RowRead::Found);
    EXPECT_EQ(a.macro_type, kCategoryMacro);
}

TEST_F(CustomKeyRulesTest, AFailedWriteKeepsTheOldRowAndLeavesNoExtraRow) {
    ASSERT_EQ(rules.Store(kA, profile, Text(kCategoryText, L"old")), CustomKeyResult::Stored);
    KeyFunction before;
    ASSERT_EQ(store.GetKeyFunction(profile, 0, kA, before), RowRead::Found);
    // The trigger makes every insert into t_key_macro_data abort, so writing the key row fails.
    ASSERT_EQ(store.Exec("CREATE TRIGGER refuse BEFORE INSERT ON t_key_macro_data "
                         "BEGIN SELECT RAISE(ABORT, 'refused'); END"),
              0);

    // The write is undone as a whole: the old row keeps its value and description.
    EXPECT_EQ(rules.Store(kA, profile, Text(kCategoryWebAddress, L"new.org")), CustomKeyResult::StoreFailed);
    KeyFunction after;
    ASSERT_EQ(store.GetKeyFunction(profile, 0, kA, after), RowRead::Found);
    EXPECT_EQ(after.macro_value, before.macro_value);
    EXPECT_EQ(after.macro_desc, L"old");
    // Only the old text's extra row exists: none for the new address was kept, and the old one was
    // not deleted.
    EXPECT_EQ(ExtraRows(), 1);
    std::wstring desc;
    std::wstring param;
    int type = 0;
    ASSERT_EQ(store.GetKeyExtra(after.macro_value, desc, param, type), RowRead::Found);
    EXPECT_EQ(desc, L"old");
}

TEST_F(CustomKeyRulesTest, AnExtraRowAnotherKeyStillUsesStays) {
    // An imported profile may have two keys sharing one extra row.
    const int shared = store.AddKeyExtra(L"x.org", L"", kCategoryWebAddress);
    ASSERT_GT(shared, 0);
    // Both profiles' key A point at the same extra row id.
    ASSERT_GT(store.SetKeyFunction({0, profile, 0, kA, 0, L"", kCategoryWebAddress, shared, 0, 0, L"x.org"}),
              0);
    ASSERT_GT(store.SetKeyFunction({0, other, 0, kA, 0, L"", kCategoryWebAddress, shared, 0, 0, L"x.org"}),
              0);
    // Re-assigning `profile`'s key A to a mouse button drops its use of the extra row, but `other`
    // still refers to it, so the row must still be Found.
    ASSERT_EQ(rules.Store(kA, profile, Choice(kCategoryMouse, 1, L"Left")), CustomKeyResult::Stored);
    std::wstring desc;
    std::wstring param;
    int type = 0;
    EXPECT_EQ(store.GetKeyExtra(shared, desc, param, type), RowRead::Found);
}

} // namespace
} // namespace kw::test
