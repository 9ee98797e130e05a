// The profile rules against a real store in a temporary folder.

#include "app/store/ProfileBook.h"
#include "base/TextConvert.h"
#include "tests/store/StoreTestHelpers.h"

#include <gtest/gtest.h>

namespace kw::test {
namespace {

// Each test gets the store prepared by StoreTest and a book over it. SetUp asserts that the book
// loads, so on an empty store the default profiles exist before the test body runs.
class ProfileBookTest : public StoreTest {
protected:
    // StoreTest::SetUp runs first so the store is open before Load reads it or creates the
    // defaults.
    void SetUp() override {
        StoreTest::SetUp();
        ASSERT_EQ(book.Load(), ProfileResult::Ok);
    }

    // Returns the names in the book's list order, so whole lists can be compared in one
    // expectation, order included.
    std::vector<std::wstring> Names() const {
        std::vector<std::wstring> names;
        for (const ProfileRecord& record : book.Profiles()) {
            names.push_back(record.name);
        }
        return names;
    }

    // The book's current profile, the stored active one and a fresh load of the store agree.
    void ExpectAgreement() {
        EXPECT_EQ(store.GetActiveProfile(), book.Current());
        EXPECT_GE(book.CurrentIndex(), 0);
        // A second book reads only what was written to the store. This catches any state the first
        // book keeps only in memory.
        ProfileBook fresh(store, L"Profile");
        ASSERT_EQ(fresh.Load(), ProfileResult::Ok);
        EXPECT_EQ(fresh.Current(), book.Current());
        // Exactly one row has status 1, so the store never marks two profiles active, or none.
        EXPECT_EQ(Value("SELECT count(*) FROM t_profile_data WHERE status = 1"), "1");
    }

    // The third argument is the word used to build default names such as "Profile 1".
    ProfileBook book{store, L"Profile"};
};

// A stored name that starts with the other language's default word is shown with that word
// replaced by the caller's word; the rest of the name is kept. Names that start with the caller's
// own word, that only differ in case, or that are shorter than the word come back unchanged.
TEST(ProfileBookNames, DefaultNamesOfTheOtherLanguageAreShownInTheUsersWord) {
    const struct {
        std::wstring stored;
        int language;
        std::wstring shown;
    } cases[] = {
        {L"Profile 1", 2052, L"配置方案 1"},
        {L"Profiles", 2052, L"配置方案s"},  // any name beginning with the English word
        {L"profile 1", 2052, L"profile 1"}, // compared exactly
        {L"Profile 1", 1033, L"Profile 1"},
        {L"配置方案 2", 1033, L"Profile 2"},
        {L"配置方案 2", 2052, L"配置方案 2"},
        {L"配置", 1033, L"配置"}, // shorter than the word
        {L"游戏", 1033, L"游戏"},
    };
    for (const auto& c : cases) {
        // Language 2052 gets the Chinese word and any other language gets the English one, as a
        // caller passes them.
        const std::wstring word = c.language == 2052 ? L"配置方案" : L"Profile";
        // The stored name is streamed as UTF-8 so a failure names its case.
        EXPECT_EQ(ProfileBook::DisplayName(c.stored, c.language, word), c.shown) << ToUtf8(c.stored);
    }
}

TEST_F(ProfileBookTest, FirstLoadCreatesThreeDefaultsWithTheFirstActive) {
    EXPECT_EQ(Names(), (std::vector<std::wstring>{L"Profile 1", L"Profile 2", L"Profile 3"}));
    EXPECT_EQ(book.Current(), book.Profiles().front().profile);
    ExpectAgreement();
    // A second load creates nothing.
    ProfileBook again(store, L"配置方案");
    ASSERT_EQ(again.Load(), ProfileResult::Ok);
    EXPECT_EQ(again.Profiles().size(), 3u);
}

// Add takes the lowest unused number. With 1 and 3 taken after the delete, it gives "Profile 2".
// With 1, 2 and 3 taken, the next one is "Profile 4". Each new profile goes to the end of the list
// and becomes current.
TEST_F(ProfileBookTest, AddTakesTheFirstFreeDefaultNameAndBecomesCurrent) {
    ASSERT_EQ(book.Delete(book.FindByName(L"Profile 2")), ProfileResult::Ok);
    int added = 0;
    // The optional out parameter receives the new profile's id, which must match Current.
    ASSERT_EQ(book.Add(&added), ProfileResult::Ok);
    EXPECT_EQ(book.Profiles().back().name, L"Profile 2");
    EXPECT_EQ(book.Current(), added);
    ExpectAgreement();
    ASSERT_EQ(book.Add(), ProfileResult::Ok);
    EXPECT_EQ(book.Profiles().back().name, L"Profile 4");
    ExpectAgreement();
}

// Each refused name returns its own result. The row count of 3 shows that no refused call wrote a
// row.
TEST_F(ProfileBookTest, AddNamedChecksTheNameAndStoresNothingWhenRefused) {
    EXPECT_EQ(book.AddNamed(L"Profile 3"), ProfileResult::DuplicateName);
    EXPECT_EQ(book.AddNamed(L"shitty"), ProfileResult::ForbiddenWord);
    EXPECT_EQ(book.AddNamed(L""), ProfileResult::EmptyName);
    EXPECT_EQ(Value("SELECT count(*) FROM t_profile_data"), "3");
    int added = 0;
    ASSERT_EQ(book.AddNamed(L"游戏", &added), ProfileResult::Ok);
    EXPECT_EQ(book.Current(), added);
    // The accepted name is the row with status 1, so AddNamed also stores the new profile as
    // active.
    EXPECT_EQ(Value("SELECT name FROM t_profile_data WHERE status = 1"), "游戏");
    ExpectAgreement();
}

// Adding up to kMaxProfiles succeeds. The call after that returns TooMany, writes no row (200
// stay) and leaves the current profile alone.
TEST_F(ProfileBookTest, AddStopsAtTwoHundredProfiles) {
    while (book.Profiles().size() < ProfileBook::kMaxProfiles) {
        ASSERT_EQ(book.Add(), ProfileResult::Ok);
    }
    const int before = book.Current();
    EXPECT_EQ(book.Add(), ProfileResult::TooMany);
    EXPECT_EQ(Value("SELECT count(*) FROM t_profile_data"), "200");
    EXPECT_EQ(book.Current(), before);
    ExpectAgreement();
}

// The cases run in order on one profile, so each successful rename changes the name that the next
// case starts from. Blanks-only names count as empty. The 32-character limit counts characters,
// not bytes. Listed words are refused whatever their case and wherever they appear in the name. A
// duplicate is a name held by another profile, compared case-sensitively.
TEST_F(ProfileBookTest, RenameChecksTheName) {
    const struct {
        std::wstring name;
        ProfileResult expected;
    } cases[] = {
        {L"", ProfileResult::EmptyName},
        {L"   ", ProfileResult::EmptyName},
        {std::wstring(33, L'x'), ProfileResult::NameTooLong},
        {std::wstring(32, L'x'), ProfileResult::Ok},
        // 32 Chinese characters are 96 bytes of UTF-8 and still fit.
        {std::wstring(32, L'游'), ProfileResult::Ok},
        {std::wstring(33, L'游'), ProfileResult::NameTooLong},
        {L"My SHIT keys", ProfileResult::ForbiddenWord},
        {L"Fuck", ProfileResult::ForbiddenWord},
        {L"游戏傻逼", ProfileResult::ForbiddenWord},
        {L"Profile 2", ProfileResult::DuplicateName},
        {L"profile 2", ProfileResult::Ok}, // names compare case-sensitively
        {L"游戏配置", ProfileResult::Ok},
        {L"Profile 1", ProfileResult::Ok}, // its own name
    };
    const int first = book.FindByName(L"Profile 1");
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << ToUtf8(c.name));
        std::wstring before;
        // The stored name is read again on every pass because earlier accepted cases have changed
        // it.
        ASSERT_EQ(store.GetProfileName(first, before), RowRead::Found);
        EXPECT_EQ(book.Rename(first, c.name), c.expected);
        std::wstring after;
        ASSERT_EQ(store.GetProfileName(first, after), RowRead::Found);
        // A refused rename must leave the stored name exactly as it was.
        EXPECT_EQ(after, c.expected == ProfileResult::Ok ? c.name : before);
        ExpectAgreement();
    }
    // An unknown id returns NotFound rather than a store failure.
    EXPECT_EQ(book.Rename(9999, L"Nobody"), ProfileResult::NotFound);
}

// Deleting the active profile makes the next profile in the list active. The out flag reports
// true, so the caller must send the new profile's keys.
TEST_F(ProfileBookTest, DeletingTheActiveProfileMakesTheNextOneActive) {
    // A copy is taken because Delete changes the list that Profiles returns.
    const std::vector<ProfileRecord> profiles = book.Profiles();
    ASSERT_EQ(book.Select(profiles[1].profile), ProfileResult::Ok);
    bool sendKeys = false;
    ASSERT_EQ(book.Delete(profiles[1].profile, &sendKeys), ProfileResult::Ok);
    EXPECT_TRUE(sendKeys);
    EXPECT_EQ(book.Current(), profiles[2].profile);
    // After index 1 is removed, the profile that followed it moves to index 1.
    EXPECT_EQ(book.CurrentIndex(), 1);
    ExpectAgreement();
    // The last one in the list: the one before it, never none.
    ASSERT_EQ(book.Delete(profiles[2].profile), ProfileResult::Ok);
    EXPECT_EQ(book.Current(), profiles[0].profile);
    ExpectAgreement();
    // Only one profile is left, so Delete returns LastProfile and the row stays.
    EXPECT_EQ(book.Delete(profiles[0].profile), ProfileResult::LastProfile);
    EXPECT_EQ(Value("SELECT count(*) FROM t_profile_data"), "1");
    ExpectAgreement();
}

// Deleting a profile that is not active leaves the current one in place and reports that no keys
// need sending.
TEST_F(ProfileBookTest, DeletingAnotherProfileKeepsTheActiveOne) {
    const std::vector<ProfileRecord> profiles = book.Profiles();
    ASSERT_EQ(book.Select(profiles[2].profile), ProfileResult::Ok);
    // The flag starts true so the test shows that Delete writes false instead of leaving the flag
    // untouched.
    bool sendKeys = true;
    ASSERT_EQ(book.Delete(profiles[0].profile, &sendKeys), ProfileResult::Ok);
    EXPECT_FALSE(sendKeys);
    EXPECT_EQ(book.Current(), profiles[2].profile);
    ExpectAgreement();
    // Deleting the same id a second time returns NotFound.
    EXPECT_EQ(book.Delete(profiles[0].profile), ProfileResult::NotFound);
}

// Select persists the choice, which ExpectAgreement checks through a fresh load. An unknown id
// returns NotFound and leaves the current profile as it was.
TEST_F(ProfileBookTest, SelectStoresTheActiveProfile) {
    const int last = book.Profiles().back().profile;
    ASSERT_EQ(book.Select(last), ProfileResult::Ok);
    EXPECT_EQ(book.Current(), last);
    ExpectAgreement();
    EXPECT_EQ(book.Select(12345), ProfileResult::NotFound);
    EXPECT_EQ(book.Current(), last);
    ExpectAgreement();
}

TEST_F(ProfileBookTest, LoadWithNoActiveProfileActivatesTheFirst) {
    // With no row marked active, Load must pick the first profile and write that choice back to
    // the store.
    ASSERT_EQ(store.Exec("UPDATE t_profile_data SET status = 0"), 0);
    ProfileBook fresh(store, L"Profile");
    ASSERT_EQ(fresh.Load(), ProfileResult::Ok);
    EXPECT_EQ(fresh.Current(), fresh.Profiles().front().profile);
    EXPECT_EQ(store.GetActiveProfile(), fresh.Current());
}

// After Close, every operation reports StoreFailed instead of acting on an empty list. The
// in-memory list keeps its names.
TEST_F(ProfileBookTest, AClosedStoreIsAFailureNotAnEmptyList) {
    const std::vector<std::wstring> before = Names();
    store.Close();
    EXPECT_EQ(book.Add(), ProfileResult::StoreFailed);
    EXPECT_EQ(book.Select(book.Current()), ProfileResult::StoreFailed);
    EXPECT_EQ(book.Delete(book.Current()), ProfileResult::StoreFailed);
    EXPECT_EQ(book.Rename(book.Current(), L"New"), ProfileResult::StoreFailed);
    ProfileBook fresh(store, L"Profile");
    EXPECT_EQ(fresh.Load(), ProfileResult::StoreFailed);
    EXPECT_EQ(Names(), before);
}

} // namespace
} // namespace kw::test
