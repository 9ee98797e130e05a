// The face names the program's windows use are drawn with the fonts Debian installs: Noto Sans for
// Latin text and Noto Sans CJK SC for Chinese, found through fontconfig (and so through Pango).

#include "base/TextConvert.h"
#include "ui/framework/FontRegistry.h"
#include "ui/framework/PrivateFonts.h"
#include "ui/framework/TextLayouts.h"

#include <gtest/gtest.h>

#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <set>
#include <string>

namespace vellum::test {
namespace {

// Face names the program asks for; each one must map to Noto Sans, both through FontRegistry and
// through fontconfig's own matching.
const wchar_t* const kProgramFaces[] = {L"SourceHanSansCN-Regular", L"Arial", L"Arail", L"Microsoft YaHei"};

class FontMapping : public ::testing::Test {
protected:
    void SetUp() override {
        // Both families must be installed, or the test is skipped rather than failed. The aliases
        // are installed only after that check passes.
        if (FontRegistry::InstalledFamily(L"Noto Sans").empty() ||
            FontRegistry::InstalledFamily(L"Noto Sans CJK SC").empty()) {
            GTEST_SKIP() << "fonts-noto-core or fonts-noto-cjk is not installed";
        }
        FontRegistry::InstallAliases();
    }
};

// What fontconfig picks for `face` when the text needs the character `ch`: family and file.
std::pair<std::string, std::string> Match(const std::wstring& face, FcChar32 ch) {
    // Builds a pattern that asks for the family and also requires coverage of `ch`, so fontconfig
    // may fall back to another family when the requested one lacks the character. The config
    // substitutions run before the default ones, then the best match is picked.
    const std::string name = kw::ToUtf8(face);
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
    FcCharSet* chars = FcCharSetCreate();
    FcCharSetAddChar(chars, ch);
    FcPatternAddCharSet(pattern, FC_CHARSET, chars);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    std::pair<std::string, std::string> found;
    FcChar8* value = nullptr;
    // `value` points into `match`, so it is copied into `found` before `match` is destroyed. A
    // missing family or file stays an empty string, which makes the comparisons below fail instead
    // of reading a null pointer.
    if (match && FcPatternGetString(match, FC_FAMILY, 0, &value) == FcResultMatch) {
        found.first = reinterpret_cast<const char*>(value);
    }
    if (match && FcPatternGetString(match, FC_FILE, 0, &value) == FcResultMatch) {
        found.second = reinterpret_cast<const char*>(value);
    }
    if (match) {
        FcPatternDestroy(match);
    }
    FcCharSetDestroy(chars);
    FcPatternDestroy(pattern);
    return found;
}

TEST_F(FontMapping, ProgramFaceNamesResolveToTheNotoFamiliesThroughFontconfig) {
    for (const wchar_t* face : kProgramFaces) {
        SCOPED_TRACE(kw::ToUtf8(face));
        EXPECT_EQ(FontRegistry::MappedFamily(face), L"Noto Sans");
        const auto latin = Match(face, 'A');
        EXPECT_EQ(latin.first, "Noto Sans");
        // The file must come from the system font tree, not from some other copy of the font.
        EXPECT_NE(latin.second.find("/usr/share/fonts/"), std::string::npos) << latin.second;
        const auto chinese = Match(face, 0x952E); // 键
        EXPECT_EQ(chinese.first, "Noto Sans CJK SC");
        EXPECT_NE(chinese.second.find("NotoSansCJK"), std::string::npos) << chinese.second;
    }
    // Installed families stay themselves; unknown names map to nothing.
    EXPECT_EQ(FontRegistry::MappedFamily(L"Noto Sans CJK SC"), L"Noto Sans CJK SC");
    EXPECT_EQ(FontRegistry::MappedFamily(L"No Such Face 17"), L"");
    // PrivateFonts gives the same answers as MappedFamily for a mapped name and for an unknown
    // one.
    PrivateFonts fonts;
    EXPECT_EQ(fonts.Find(L"SourceHanSansCN-Regular"), L"Noto Sans");
    EXPECT_EQ(fonts.Find(L"No Such Face 17"), L"");
}

TEST_F(FontMapping, TextSetInTheDefaultFaceUsesNotoSansForLatinAndNotoSansCjkForChinese) {
    // Mixed Latin and Chinese text, so Pango has to split the line into runs with different fonts.
    PangoLayout* layout = TextLayouts::Get(TextStyle{L"SourceHanSansCN-Regular", 14, 0}, L"Keyboard 键盘");
    ASSERT_NE(layout, nullptr);
    std::set<std::string> families;
    PangoLayoutIter* iter = pango_layout_get_iter(layout);
    do {
        // The iterator also stops at the end of each line, where there is no run, so a null run is
        // skipped.
        if (PangoLayoutRun* run = pango_layout_iter_get_run_readonly(iter)) {
            PangoFontDescription* desc = pango_font_describe(run->item->analysis.font);
            // The family is copied into the set before the description is freed.
            families.insert(pango_font_description_get_family(desc));
            pango_font_description_free(desc);
        }
    } while (pango_layout_iter_next_run(iter));
    pango_layout_iter_free(iter);
    // Exactly two families are allowed: any third fallback font fails the test.
    EXPECT_EQ(families, (std::set<std::string>{"Noto Sans", "Noto Sans CJK SC"}));
}

} // namespace
} // namespace vellum::test
