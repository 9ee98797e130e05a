#include "app/shell/Language.h"

#include "app/shell/IniFile.h"
#include "app/shell/Paths.h"
#include "app/shell/UserSetting.h"

#include <atomic>
#include <cstdlib>
#include <cwchar>
#include <string>

namespace kw {

namespace {

std::atomic<int> g_languageId{kLanguageEnglish};

constexpr size_t kMaxTextLength = 259;

// The stored language's decimal value: leading digits after optional blanks, as the settings have
// always been read. 0 (absent) when there are none, or when the number does not fit a language id.
int ParseLanguageId(const std::wstring& value) {
    size_t i = 0;
    while (i < value.size() && (value[i] == L' ' || value[i] == L'\t')) {
        ++i;
    }
    long long id = 0;
    for (; i < value.size() && value[i] >= L'0' && value[i] <= L'9'; ++i) {
        id = id * 10 + (value[i] - L'0');
        if (id > kMaxLanguageId) {
            return 0;
        }
    }
    return static_cast<int>(id);
}

} // namespace

int LanguageId() {
    return g_languageId.load();
}
void SetLanguageId(int id) {
    g_languageId.store(id);
}

std::wstring LoadText(std::wstring_view section, int id) {
    IniFile file;
    if (!file.Load(ProgramFolder() / "language" / (std::to_string(LanguageId()) + ".lan"))) {
        return {};
    }
    std::wstring text = file.Get(section, std::to_wstring(id)).value_or(L"");
    if (text.size() > kMaxTextLength) {
        text.resize(kMaxTextLength);
    }
    return text;
}

int ReadLanguageId() {
    const std::optional<std::wstring> text = ReadUserSettingText(L"LCID");
    return text ? ParseLanguageId(*text) : kLanguageEnglish;
}

void WriteLanguageId(int id) {
    WriteUserSetting(L"LCID", std::to_wstring(id));
}

int UserDefaultLanguageId() {
    const char* locale = nullptr;
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        if (const char* value = std::getenv(variable); value && *value) {
            locale = value;
            break;
        }
    }
    const std::string name = locale ? locale : "C";
    if (name == "C" || name == "POSIX" || name.rfind("C.", 0) == 0 || name.rfind("en", 0) == 0) {
        return kLanguageEnglish;
    }
    if (name.rfind("zh", 0) == 0) {
        return kLanguageChinese;
    }
    // Any other language: a number that is neither of the two the program has texts for.
    return 0x0400;
}

int FirstStartLanguageId(int userDefault) {
    return userDefault == kLanguageEnglish ? kLanguageEnglish : kLanguageChinese;
}

} // namespace kw
