#pragma once

// Private font files made available to text drawing through fontconfig, lookups of installed font
// families, and the face names the program's windows ask for ("SourceHanSansCN-Regular", "Arial", ...)
// mapped to the fonts Debian installs: Noto Sans for Latin text, Noto Sans CJK SC for Chinese.

#include <string>

namespace vellum {

class FontRegistry {
public:
    // Adds the font file for this process; returns its first family name, empty on failure.
    static std::wstring AddFontFile(const std::wstring& file);
    // The family name when an installed (or added) font has exactly this family, else empty.
    static std::wstring InstalledFamily(const std::wstring& face);
    // The installed family a face name of the program stands for (the face itself when it is
    // installed); empty when neither is installed.
    static std::wstring MappedFamily(const std::wstring& face);
    // Teaches fontconfig the program's face names as aliases of the Debian families, so that every
    // lookup by those names (Pango's included) finds them. Once per process; later calls do nothing.
    static void InstallAliases();
    // The families the program's face names map to, Latin first.
    static constexpr const char* kLatinFamily = "Noto Sans";
    static constexpr const char* kCjkFamily = "Noto Sans CJK SC";
};

} // namespace vellum
