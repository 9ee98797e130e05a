/*
 * Reads and writes named text values in the user's settings file through SettingsKey, opening it
 * anew for each call.
 */
#include "app/shell/UserSetting.h"

#include "app/shell/Paths.h"
#include "app/shell/SettingsKey.h"

#include <climits>

namespace kw {

std::optional<std::wstring> ReadUserSettingText(std::wstring_view name) {
    SettingsKey key(SettingsFile());
    switch (key.Open()) {
    case SettingsKey::Status::kOpened:
        return key.GetString(name).value_or(L"");
    // A missing settings file is created so that a later write, which only opens, finds it; a
    // failed creation gives nullopt.
    case SettingsKey::Status::kNotFound:
        if (key.Create()) {
            return std::wstring();
        }
        break;
    case SettingsKey::Status::kError:
        break;
    }
    return std::nullopt;
}

int ReadUserSetting(std::wstring_view name) {
    const std::optional<std::wstring> text = ReadUserSettingText(name);
    if (!text) {
        return 0;
    }
    size_t i = 0;
    while (i < text->size() && ((*text)[i] == L' ' || (*text)[i] == L'\t')) {
        ++i;
    }
    bool negative = false;
    if (i < text->size() && ((*text)[i] == L'-' || (*text)[i] == L'+')) {
        negative = (*text)[i] == L'-';
        ++i;
    }
    long long value = 0;
    for (; i < text->size() && (*text)[i] >= L'0' && (*text)[i] <= L'9'; ++i) {
        value = value * 10 + ((*text)[i] - L'0');
        // Checked on the magnitude before the sign, so the accepted range is -INT_MAX..INT_MAX: "
        // -42x" gives -42, "2147483648" gives 0.
        if (value > INT_MAX) {
            return 0;
        }
    }
    return static_cast<int>(negative ? -value : value);
}

bool WriteUserSetting(std::wstring_view name, std::wstring_view text) {
    SettingsKey key(SettingsFile());
    return key.Open() == SettingsKey::Status::kOpened && key.SetString(name, text);
}

} // namespace kw
