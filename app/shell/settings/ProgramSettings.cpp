/*
 * Keeps the program-wide choices: the language through the process language and the "LCID" user
 * setting, starting with the session through the StartWithLogon entry given at construction. Only
 * the English and Chinese ids are accepted.
 */
#include "app/shell/settings/ProgramSettings.h"

#include "app/shell/Language.h"
#include "app/shell/Paths.h"
#include "app/shell/UserSetting.h"
#include "ui/framework/Manager.h"

namespace kw {

namespace {

constexpr const wchar_t* kLanguageSetting = L"LCID";

std::filesystem::path InstalledProgram() {
    std::error_code ec;
    // When /proc/self/exe cannot be read, the working directory is used instead, so the entry then
    // names "keywright" in the current folder.
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return (ec ? std::filesystem::current_path(ec) : exe.parent_path()) / "keywright";
}

} // namespace

ProgramSettings::ProgramSettings(StartWithLogon logon) : logon_(std::move(logon)) {}

ProgramSettings ProgramSettings::ForThisUser() {
    return ProgramSettings(
        StartWithLogon(AutostartFile(), InstalledProgram(), vellum::Manager::GetDeviceName()));
}

int ProgramSettings::Language() {
    // Any id other than kLanguageChinese counts as English.
    return LanguageId() == kLanguageChinese ? kLanguageChinese : kLanguageEnglish;
}

bool ProgramSettings::SelectLanguage(int id) {
    if (id != kLanguageEnglish && id != kLanguageChinese) {
        return false;
    }
    SetLanguageId(id);
    // Reading creates the settings when they are missing; writing needs them.
    if (!ReadUserSettingText(kLanguageSetting)) {
        return false;
    }
    return WriteUserSetting(kLanguageSetting, std::to_wstring(id));
}

void ProgramSettings::RestoreDefaults() {
    ReadUserSettingText(kExitModeSetting);
    WriteUserSetting(kExitModeSetting, std::to_wstring(kExitModeAsk));
    SelectLanguage(LanguageId() == kLanguageEnglish ? kLanguageEnglish : kLanguageChinese);
    logon_.Set(false);
}

} // namespace kw
