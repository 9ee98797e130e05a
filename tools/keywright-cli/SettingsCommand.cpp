// keywright-cli settings: the program-wide settings of the settings page, read and changed by the
// same rules.
//   settings [language 1033|2052] [autostart on|off]

#include "app/shell/Language.h"
#include "app/shell/settings/ProgramSettings.h"
#include "base/TextConvert.h"
#include "tools/keywright-cli/Commands.h"

#include <cstdio>
#include <optional>

namespace kw::cli {

namespace {

int Usage() {
    std::fprintf(stderr, "usage: keywright-cli settings [language 1033|2052] [autostart on|off]\n");
    return 2;
}

} // namespace

int RunSettings(CliContext& context, const std::vector<std::string>& args) {
    std::optional<int> language;
    std::optional<bool> autostart;
    // Words come in key-value pairs. An odd count, an unknown key, a repeated key or an autostart
    // value other than on/off gives usage and exit 2, all before the product files load.
    for (std::size_t i = 0; i < args.size(); i += 2) {
        if (i + 1 >= args.size()) {
            return Usage();
        }
        const std::string& value = args[i + 1];
        if (args[i] == "language" && !language) {
            language = ParseOptionNumber(value, kLanguageEnglish, kLanguageChinese);
            // Whatever ParseOptionNumber yields must be exactly 1033 or 2052, so a number such as
            // 1500 is still refused.
            if (!language || (*language != kLanguageEnglish && *language != kLanguageChinese)) {
                std::fprintf(stderr,
                             "keywright-cli: the language must be 1033 (English) or 2052 (Chinese)\n");
                return 2;
            }
        } else if (args[i] == "autostart" && !autostart && (value == "on" || value == "off")) {
            autostart = value == "on";
        } else {
            return Usage();
        }
    }
    if (const int status = context.LoadProduct(); status != 0) {
        return status;
    }
    // The language in effect as the program settles it at its start.
    const int stored = ReadLanguageId();
    // With no stored language (0), the first-start choice derived from the user's default language
    // is used.
    SetLanguageId(stored != 0 ? stored : FirstStartLanguageId(UserDefaultLanguageId()));

    ProgramSettings settings = ProgramSettings::ForThisUser();
    int status = 0;
    if (language && !ProgramSettings::SelectLanguage(*language)) {
        std::fprintf(stderr, "keywright-cli: cannot store the language\n");
        status = 1;
    }
    // SetStartWithSession returns the resulting state, so a mismatch with the request means the
    // logon entry could not be written or removed.
    if (autostart && settings.SetStartWithSession(*autostart) != *autostart) {
        std::fprintf(stderr, "keywright-cli: cannot %s %s\n", *autostart ? "write" : "remove",
                     settings.Logon().EntryFile().string().c_str());
        status = 1;
    }
    // The current values are read back and printed even when a change failed, and status still
    // returns 1 in that case.
    const int current = ProgramSettings::Language();
    const bool starts = settings.StartsWithSession();
    const std::string entry = settings.Logon().EntryFile().string();
    if (context.Options().json) {
        std::printf("{\"language\":%d,\"autostart\":%s,\"autostart_entry\":%s}\n", current,
                    starts ? "true" : "false", JsonString(entry).c_str());
    } else {
        std::printf("language   %d (%s)\nautostart  %s (%s)\n", current,
                    current == kLanguageChinese ? "Chinese" : "English", starts ? "on" : "off",
                    entry.c_str());
    }
    return status;
}

} // namespace kw::cli
