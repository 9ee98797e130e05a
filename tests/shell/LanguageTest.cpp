/*
 * Tests the language setting functions against files in the fixture's temporary folder: how
 * ReadLanguageId parses the stored LCID value and falls back, that WriteLanguageId only amends
 * settings that already exist, the language chosen from the locale on first start, and LoadText
 * reading the current language's file. Each case starts from a freshly removed config folder or a
 * file written just before the call, so no case depends on another.
 */
#include "app/shell/Language.h"

#include "app/shell/SettingsKey.h"
#include "tests/shell/ShellFixture.h"

namespace kw {
namespace {

using test::ReadFile;
using test::ScopedEnv;
using test::WriteFile;

class LanguageTest : public test::ShellFixture {};

TEST_F(LanguageTest, ReadLanguageIdFollowsTheKeyRules) {
    struct Case {
        const char* name;
        std::optional<std::string> file; // nullopt: no settings yet
        int expected;
    };
    // Parsing takes leading digits after a space and ignores trailing text ("= 2052x" gives 2052).
    // Any value above 1048575, negative, empty or non-numeric reads as 0.
    const Case cases[] = {
        {"stored 1033", "[settings]\nLCID=1033\n", 1033},
        {"stored 2052", "[settings]\nLCID=2052\n", 2052},
        {"empty value counts as absent", "[settings]\nLCID=\n", 0},
        {"text counts as absent", "[settings]\nLCID=chinese\n", 0},
        {"leading digits count", "[settings]\nLCID= 2052x\n", 2052},
        {"largest language id", "[settings]\nLCID=1048575\n", 1048575},
        {"above any language id counts as absent", "[settings]\nLCID=1048576\n", 0},
        {"beyond 32 bits counts as absent", "[settings]\nLCID=99999999999\n", 0},
        {"beyond 64 bits counts as absent", "[settings]\nLCID=99999999999999999999999\n", 0},
        {"negative counts as absent", "[settings]\nLCID=-2052\n", 0},
        {"no value", "[settings]\nexit_mode=1\n", 0},
        {"missing: created, 0", std::nullopt, 0},
    };
    for (const Case& c : cases) {
        // Removing the whole config folder makes the nullopt case start with no settings at all;
        // the check after the call shows that every read leaves a settings file in place.
        std::filesystem::remove_all(dir / "config");
        if (c.file) {
            WriteFile(Settings(), *c.file);
        }
        EXPECT_EQ(ReadLanguageId(), c.expected) << c.name;
        EXPECT_TRUE(std::filesystem::is_regular_file(Settings())) << c.name;
    }
}

// Unlike a readable file without LCID, which gives 0, settings that can neither be read nor
// created give kLanguageEnglish.
TEST_F(LanguageTest, SettingsThatCanBeNeitherReadNorCreatedGiveEnglish) {
    // The settings path is a folder: it exists but cannot be read as settings.
    std::filesystem::create_directories(Settings());
    EXPECT_EQ(ReadLanguageId(), kLanguageEnglish);

    // The settings folder cannot be created because a file stands in the way.
    std::filesystem::remove_all(dir / "config");
    WriteFile(dir / "config", "a file, not a folder");
    EXPECT_EQ(ReadLanguageId(), kLanguageEnglish);
}

// Without a settings file the write does nothing; with one, LCID is appended after the keys
// already there.
TEST_F(LanguageTest, WriteLanguageIdNeverCreatesTheSettings) {
    WriteLanguageId(2052);
    EXPECT_FALSE(std::filesystem::exists(Settings()));
    WriteFile(Settings(), "[settings]\nexit_mode=1\n");
    WriteLanguageId(2052);
    EXPECT_EQ(ReadFile(Settings()), "[settings]\nexit_mode=1\nLCID=2052\n");
    EXPECT_EQ(ReadLanguageId(), 2052);
}

TEST_F(LanguageTest, FirstStartLanguageIsEnglishOnlyForEnglishUsers) {
    struct Case {
        const char* lang;
        int userDefault;
        int firstStart;
    };
    // Only English, C and empty locales give 1033 and Chinese locales give 2052; any other locale
    // gives 0x0400, which FirstStartLanguageId turns into 2052.
    const Case cases[] = {
        {"en_US.UTF-8", 1033, 1033},
        {"en_GB.UTF-8", 1033, 1033},
        {"C", 1033, 1033},
        {"C.UTF-8", 1033, 1033},
        {"zh_CN.UTF-8", 2052, 2052},
        {"zh_TW.UTF-8", 2052, 2052},
        {"de_DE.UTF-8", 0x0400, 2052},
        {"", 1033, 1033},
    };
    for (const Case& c : cases) {
        ScopedEnv lang("LANG", std::string(c.lang));
        EXPECT_EQ(UserDefaultLanguageId(), c.userDefault) << c.lang;
        EXPECT_EQ(FirstStartLanguageId(UserDefaultLanguageId()), c.firstStart) << c.lang;
    }
    // ScopedEnv in the loop restored LANG on each pass; LC_ALL set here overrides it.
    ScopedEnv all("LC_ALL", std::string("zh_CN.UTF-8"));
    EXPECT_EQ(UserDefaultLanguageId(), 2052) << "LC_ALL wins over LANG";
}

// 151 holds 300 characters and comes back cut to 259; rewriting 2052.lan between two lookups shows
// LoadText keeps no cached texts.
TEST_F(LanguageTest, LoadTextReadsTheCurrentLanguageFileAfresh) {
    WriteFile(dir / "product" / "language" / "1033.lan",
              "[KB.DIALOG]\n150=Apply\n151=" + std::string(300, 'x') + "\n");
    WriteFile(dir / "product" / "language" / "2052.lan", "[KB.DIALOG]\n150=\xE5\xBA\x94\xE7\x94\xA8\n");
    SetLanguageId(1033);
    EXPECT_EQ(LoadText(150), L"Apply");
    EXPECT_EQ(LoadText(151).size(), 259u);
    EXPECT_EQ(LoadText(999), L"");
    EXPECT_EQ(LoadText(L"OTHER", 150), L"");
    SetLanguageId(2052);
    EXPECT_EQ(LoadText(150), L"\u5E94\u7528");
    WriteFile(dir / "product" / "language" / "2052.lan", "[KB.DIALOG]\n150=changed\n");
    EXPECT_EQ(LoadText(150), L"changed");
    SetLanguageId(3082);
    EXPECT_EQ(LoadText(150), L"") << "no file for the language";
}

} // namespace
} // namespace kw
