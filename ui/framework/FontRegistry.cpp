/*
 * Maps the face names the program asks for onto fonts that fontconfig can find, and registers
 * extra font files. InstallAliases loads, once per process, fontconfig aliases that point every
 * program face at kLatinFamily and then kCjkFamily. MappedFamily and InstalledFamily query
 * fontconfig for an installed family name. AddFontFile adds a file and reports its family. Every
 * fontconfig call made here runs under one mutex.
 */
#include "ui/framework/FontRegistry.h"

#include "base/TextConvert.h"
#include "ui/framework/TextLayouts.h"

#include <cwchar>
#include <fontconfig/fontconfig.h>
#include <mutex>
#include <string>

namespace vellum {

using kw::FromUtf8;
using kw::ToUtf8;

namespace {

// Serialises every fontconfig call made from this file.
std::mutex& FcLock() {
    static std::mutex lock;
    return lock;
}

// Must be called with FcLock held. It lists fonts that match `pattern`, fetching only the family
// property, and returns the first family name it finds, or an empty string when nothing matches.
std::wstring FirstFamily(FcPattern* pattern) {
    std::wstring family;
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
    FcFontSet* set = FcFontList(nullptr, pattern, objects);
    if (set) {
        for (int i = 0; i < set->nfont && family.empty(); ++i) {
            FcChar8* name = nullptr;
            if (FcPatternGetString(set->fonts[i], FC_FAMILY, 0, &name) == FcResultMatch && name) {
                family = FromUtf8(reinterpret_cast<const char*>(name));
            }
        }
        FcFontSetDestroy(set);
    }
    FcObjectSetDestroy(objects);
    return family;
}

// The face names the program's windows and controls use, all drawn with the Debian families.
constexpr const char* kProgramFaces[] = {
    "SourceHanSansCN-Regular",
    "Source Han Sans CN",
    "Source Han Sans SC",
    "Microsoft YaHei",
    "\xE5\xBE\xAE\xE8\xBD\xAF\xE9\x9B\x85\xE9\xBB\x91", // the same in Chinese
    "SimSun",
    "\xE5\xAE\x8B\xE4\xBD\x93", // the same in Chinese
    "Arial",
    "Arail",
    "Tahoma",
    "Segoe UI",
    "Verdana",
};

// Exact, case-sensitive comparison against the table.
bool IsProgramFace(const std::string& face) {
    for (const char* name : kProgramFaces) {
        if (face == name) {
            return true;
        }
    }
    return false;
}

std::string AliasConfig() {
    std::string xml = "<?xml version=\"1.0\"?><!DOCTYPE fontconfig SYSTEM \"fonts.dtd\"><fontconfig>";
    for (const char* name : kProgramFaces) {
        // Each alias has binding "same" and prefers kLatinFamily, then kCjkFamily, in that order.
        xml += std::string("<alias binding=\"same\"><family>") + name + "</family><prefer><family>" +
               FontRegistry::kLatinFamily + "</family><family>" + FontRegistry::kCjkFamily +
               "</family></prefer></alias>";
    }
    return xml + "</fontconfig>";
}

} // namespace

void FontRegistry::InstallAliases() {
    static std::once_flag once;
    // call_once counts a normal return as done, so when FcInit fails here the aliases are not
    // tried again.
    std::call_once(once, [] {
        std::lock_guard guard(FcLock());
        if (!FcInit()) {
            return;
        }
        const std::string xml = AliasConfig();
        // With FcTrue, fontconfig reports errors it finds while parsing the generated XML.
        FcConfigParseAndLoadFromMemory(FcConfigGetCurrent(), reinterpret_cast<const FcChar8*>(xml.c_str()),
                                       FcTrue);
    });
}

std::wstring FontRegistry::MappedFamily(const std::wstring& face) {
    // FcFontList applies no alias substitution, so a program face that exists only as an alias
    // comes back empty here and falls through to the checks below.
    if (std::wstring installed = InstalledFamily(face); !installed.empty()) {
        return installed;
    }
    if (!IsProgramFace(ToUtf8(face))) {
        return {};
    }
    // Any program face without an installed font of its own resolves to the installed
    // kLatinFamily, or to empty when that family is not installed either.
    return InstalledFamily(FromUtf8(kLatinFamily));
}

std::wstring FontRegistry::AddFontFile(const std::wstring& file) {
    const std::string path = ToUtf8(file);
    std::lock_guard guard(FcLock());
    // Returns empty without touching the font set when fontconfig cannot start or refuses the
    // file.
    if (!FcInit() || !FcConfigAppFontAddFile(nullptr, reinterpret_cast<const FcChar8*>(path.c_str()))) {
        return {};
    }
    FcPattern* pattern = FcPatternCreate();
    // Matching on FC_FILE restricts the listing to faces that come from the file just added.
    FcPatternAddString(pattern, FC_FILE, reinterpret_cast<const FcChar8*>(path.c_str()));
    std::wstring family = FirstFamily(pattern);
    FcPatternDestroy(pattern);
    // Runs after any successful add, even when no family was found, and while FcLock is still
    // held.
    TextLayouts::FontsChanged();
    return family;
}

std::wstring FontRegistry::InstalledFamily(const std::wstring& face) {
    // An empty face returns at once without starting fontconfig.
    if (face.empty()) {
        return {};
    }
    const std::string name = ToUtf8(face);
    std::lock_guard guard(FcLock());
    if (!FcInit()) {
        return {};
    }
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
    std::wstring family = FirstFamily(pattern);
    FcPatternDestroy(pattern);
    return family;
}

} // namespace vellum
