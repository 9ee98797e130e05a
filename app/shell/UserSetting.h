#pragma once

// Single values of the user's settings (SettingsKey on SettingsFile()): decimal text, read with the
// key created when it is missing, written only to a key that exists.

#include <optional>
#include <string>
#include <string_view>

namespace kw {

// The value's text: empty when the value is absent or the settings had to be created; nullopt when
// the settings can be neither read nor created.
std::optional<std::wstring> ReadUserSettingText(std::wstring_view name);

// The value as a decimal number (leading blanks, an optional sign, then digits; what follows is
// ignored): 0 when absent, not a number, out of range, or on any failure. Creates the settings when
// they are missing.
int ReadUserSetting(std::wstring_view name);

// Stores `text` as the value when the settings exist; does nothing otherwise. False when nothing
// was stored.
bool WriteUserSetting(std::wstring_view name, std::wstring_view text);

// The close button's stored behaviour: 0 ask, 1 hide to the tray, 2 end the program.
inline constexpr const wchar_t* kExitModeSetting = L"exit_mode";
inline constexpr int kExitModeAsk = 0;
inline constexpr int kExitModeHide = 1;
inline constexpr int kExitModeEnd = 2;

} // namespace kw
