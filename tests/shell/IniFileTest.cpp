/*
 * Checks the INI reader and writer: lookups with sections and keys matched regardless of case,
 * edits that keep the rest of the text and append what is new, saving through a temporary file
 * that keeps the file's mode, and loading UTF-8 and UTF-16 files that start with a byte-order
 * mark.
 */
#include "app/shell/IniFile.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace kw {
namespace {

// Traced: "101 = Apply " yields "Apply" with the blanks trimmed, the quoted value keeps its inner
// blanks without the quotes, "empty=" gives empty text rather than nullopt, and "not a pair" is
// skipped.
TEST(IniFile, LooksUpLikeTheProfileReader) {
    IniFile ini;
    ini.Parse(L"; comment\r\n[KB.DIALOG]\r\n101 = Apply \r\n102=\"  quoted  \"\r\nempty=\r\n"
              L"[Other]\r\n101=Elsewhere\r\nnot a pair\r\n");
    struct Case {
        const wchar_t* section;
        const wchar_t* key;
        std::optional<std::wstring> value;
    };
    const Case cases[] = {
        {L"KB.DIALOG", L"101", L"Apply"},      {L"kb.dialog", L"101", L"Apply"},
        {L"KB.DIALOG", L"102", L"  quoted  "}, {L"KB.DIALOG", L"empty", L""},
        {L"Other", L"101", L"Elsewhere"},      {L"KB.DIALOG", L"103", std::nullopt},
        {L"Missing", L"101", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ini.Get(c.section, c.key), c.value) << c.section << "/" << c.key;
    }
}

TEST(IniFile, SetReplacesOrAppendsAndKeepsEverythingElse) {
    test::TempDir dir;
    IniFile ini;
    ini.Parse(L"; keep me\n[a]\nx=1\n[b]\ny=2\n");
    // "x" is matched regardless of case and the key takes the new spelling "X"; the new key z goes
    // at the end of [a], before [b], and the new section [c] at the file's end.
    ini.Set(L"A", L"X", L"10");
    ini.Set(L"a", L"z", L"3");
    ini.Set(L"c", L"w", L"4");
    ASSERT_TRUE(ini.Save(dir / "s.ini"));
    EXPECT_EQ(test::ReadFile(dir / "s.ini"), "; keep me\n[a]\nX=10\nz=3\n[b]\ny=2\n[c]\nw=4\n");

    IniFile back;
    ASSERT_TRUE(back.Load(dir / "s.ini"));
    EXPECT_EQ(back.Get(L"a", L"x"), L"10");
    EXPECT_EQ(back.Get(L"c", L"w"), L"4");
}

// Saving replaces the file through a temporary one: the file keeps its permission bits, and nothing
// standing at a temporary name stops the save or is left behind by it.
TEST(IniFile, SaveKeepsTheModeAndNeedsNoFixedTemporaryName) {
    test::TempDir dir;
    const auto file = dir / "settings.ini";
    std::filesystem::create_directory(dir / "settings.ini.tmp");
    IniFile ini;
    ini.Parse(L"[settings]\nLCID=1033\n");
    ASSERT_TRUE(ini.Save(file)) << "a folder named like the old temporary file";
    // Read-only for everyone; the save below still succeeds and keeps these bits.
    ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
    ini.Set(L"settings", L"LCID", L"2052");
    ASSERT_TRUE(ini.Save(file));
    EXPECT_EQ(test::ReadFile(file), "[settings]\nLCID=2052\n");
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0444u);

    size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        ++entries;
    }
    EXPECT_EQ(entries, 2u) << "only the file and the folder that stood there before";
}

TEST(IniFile, ReadsUtf16AndUtf8WithMark) {
    test::TempDir dir;
    test::WriteFile(dir / "8.lan", "\xEF\xBB\xBF[S]\n1=\xE4\xB8\xAD\n");
    // The literal holds NUL bytes, so its length of 18 is given; without it std::string would stop
    // at the first NUL.
    test::WriteFile(dir / "16.lan", std::string("\xFF\xFE[\0S\0]\0\n\0"
                                                "1\0=\0\x2D\x4E\n\0",
                                                18));
    for (const char* name : {"8.lan", "16.lan"}) {
        IniFile ini;
        ASSERT_TRUE(ini.Load(dir / name)) << name;
        EXPECT_EQ(ini.Get(L"S", L"1"), L"\u4E2D") << name;
    }
    IniFile missing;
    // A missing file fails to load.
    EXPECT_FALSE(missing.Load(dir / "none.lan"));
}

} // namespace
} // namespace kw
