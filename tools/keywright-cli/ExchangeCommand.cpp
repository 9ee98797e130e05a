// keywright-cli macros, export and import: the selected model's macros, and profiles or macros
// written to and read from exchange files.
//   macros list | events ID | add | rename ID NAME | delete ID | copy ID
//   export FILE [--profile NAME | --macro NAME]
//   import FILE

#include "app/exchange/ProfileExchange.h"
#include "app/shell/Language.h"
#include "app/shell/Paths.h"
#include "app/store/ConfigStore.h"
#include "app/store/MacroBook.h"
#include "app/store/ProfileBook.h"
#include "app/store/XmlDocument.h"
#include "base/TextConvert.h"
#include "tools/keywright-cli/Commands.h"

#include <cstdio>
#include <optional>

namespace kw::cli {

namespace {

// Sets the language to Chinese when that is the user's default and to English otherwise, then
// loads text 65. The fixed fallback gives ProfileExchange and ProfileBook a word even when no text
// is loaded.
std::wstring ProfileWord() {
    SetLanguageId(UserDefaultLanguageId() == kLanguageChinese ? kLanguageChinese : kLanguageEnglish);
    const std::wstring word = LoadText(65);
    return word.empty() ? L"Profile" : word;
}

// Prints the problem and the usage line and returns 2, the bad-usage exit code.
int Usage(const char* usage, const char* problem) {
    std::fprintf(stderr, "keywright-cli: %s\nusage: keywright-cli %s\n", problem, usage);
    return 2;
}

// Opens the selected model's store: 0, or the exit code with a message printed.
int OpenStore(CliContext& context, ConfigStore& store) {
    // LoadProduct comes first because the store is opened in the data folder under the current
    // model's name. SetDeviceType follows only after a successful open.
    if (const int status = context.LoadProduct(); status != 0) {
        return status;
    }
    if (!store.OpenStore(DataFolder(), context.Model().name)) {
        std::fprintf(stderr, "keywright-cli: cannot open the store %s\n", store.Path().c_str());
        return 1;
    }
    store.SetDeviceType(context.Catalog().CurrentDeviceType());
    return 0;
}

// Builds a JSON array of escaped UTF-8 strings; an empty list gives "[]".
std::string JsonTexts(const std::vector<std::wstring>& texts) {
    std::string out = "[";
    for (size_t i = 0; i < texts.size(); ++i) {
        if (i > 0) {
            out += ',';
        }
        out += JsonString(Utf8(texts[i]));
    }
    return out + "]";
}

int Report(const CliContext& context, const std::string& action, const std::string& file,
           const ExchangeResult& result) {
    // On failure, prints the action, the file, the error text and the detail, then exits with 1.
    // Nothing is printed to stdout in that case.
    if (!result.Ok()) {
        std::fprintf(stderr, "keywright-cli: cannot %s %s: %s: %s\n", action.c_str(), file.c_str(),
                     ExchangeErrorText(result.error), result.detail.c_str());
        return 1;
    }
    if (context.Options().json) {
        std::printf(
            "{\"action\":%s,\"file\":%s,\"profile\":%d,\"macro\":%d,\"keys\":%d,\"macros_created\":%d,"
            "\"macros_reused\":%d,\"skipped_keys\":%d,\"missing_programs\":%s,\"unresolved_profiles\":%s}\n",
            JsonString(action).c_str(), JsonString(file).c_str(), result.profile, result.macro, result.keys,
            result.macrosCreated, result.macrosReused, result.skippedKeys,
            JsonTexts(result.missingPrograms).c_str(), JsonTexts(result.unresolvedProfiles).c_str());
        return 0;
    }
    std::printf("%s %s: %d keys, %d macros created, %d reused\n", action.c_str(), file.c_str(), result.keys,
                result.macrosCreated, result.macrosReused);
    for (const std::wstring& program : result.missingPrograms) {
        std::printf("warning: the program %s is not on this machine\n", Utf8(program).c_str());
    }
    for (const std::wstring& profile : result.unresolvedProfiles) {
        std::printf("warning: no profile '%s' here: its switch key was left out\n", Utf8(profile).c_str());
    }
    // One skipped key is taken to belong to each unresolved profile, and only the rest are
    // reported; 5 skipped keys with 2 unresolved profiles prints 3.
    if (result.skippedKeys > static_cast<int>(result.unresolvedProfiles.size())) {
        std::printf("warning: %d keys name a program, address or text the file does not hold: left out\n",
                    result.skippedKeys - static_cast<int>(result.unresolvedProfiles.size()));
    }
    return 0;
}

} // namespace

namespace {

constexpr const char* kMacrosUsage = "macros list | events ID | add | rename ID NAME | delete ID | copy ID";

// Works like ProfileWord, but for the default macro name, with text 331.
std::wstring MacroWord() {
    SetLanguageId(UserDefaultLanguageId() == kLanguageChinese ? kLanguageChinese : kLanguageEnglish);
    const std::wstring word = LoadText(331);
    return word.empty() ? L"Macro" : word;
}

// Accepts only a whole number above zero. stoi throws on non-numbers and on values beyond int, and
// the catch turns that into 0. Trailing text such as "3x" leaves used short. 0 is the invalid
// marker, which is why ids must be positive.
int MacroId(const std::string& text) {
    try {
        size_t used = 0;
        const int id = std::stoi(text, &used);
        return used == text.size() && id > 0 ? id : 0;
    } catch (...) {
        return 0;
    }
}

// The macro commands that change or read one macro, by the macro page's rules.
int RunMacroEdit(CliContext& context, ConfigStore& store, const std::vector<std::string>& args) {
    const std::string& verb = args[0];
    const bool takesName = verb == "rename";
    const bool takesId = verb != "add";
    // The expected word count is 1 for add, 2 for events, delete and copy, and 3 for rename.
    if (args.size() != 1u + (takesId ? 1u : 0u) + (takesName ? 1u : 0u)) {
        return Usage(kMacrosUsage, "wrong number of arguments");
    }
    // add takes no id, so macro stays 0 for it.
    const int macro = takesId ? MacroId(args[1]) : 0;
    if (takesId && macro == 0) {
        return Usage(kMacrosUsage, "a macro id is a positive number");
    }
    MacroBook book(store, MacroWord());
    MacroResult result = book.Load();
    int made = 0;
    std::vector<MacroItem> events;
    // The verb runs only after a successful Load; otherwise the Load result is what gets reported.
    if (result == MacroResult::Ok) {
        if (verb == "events") {
            // events checks Find first, so an unknown id reports NotFound.
            result = book.Find(macro) ? book.Events(macro, events) : MacroResult::NotFound;
        } else if (verb == "add") {
            result = book.Add(&made);
        } else if (verb == "rename") {
            result = book.Rename(macro, FromUtf8(args[2]));
        } else if (verb == "delete") {
            result = book.Delete(macro);
        } else {
            // Any other verb reaching this point is copy, since RunMacros passes only the five
            // edit verbs here.
            result = book.Paste(macro, &made);
        }
    }
    // The store is closed before any output, on success and on failure alike.
    store.Close();
    if (result != MacroResult::Ok) {
        std::fprintf(stderr, "keywright-cli: macros %s: %s\n", verb.c_str(), MacroResultText(result));
        return 1;
    }
    if (verb == "events") {
        if (context.Options().json) {
            std::printf("{\"action\":\"events\",\"macro\":%d,\"events\":[", macro);
            for (size_t i = 0; i < events.size(); ++i) {
                const MacroItem& e = events[i];
                std::printf("%s{\"type\":%d,\"vk\":%d,\"delay\":%d,\"name\":%s}", i ? "," : "", e.type,
                            e.value, e.delay_time, JsonString(Utf8(e.desc)).c_str());
            }
            std::printf("]}\n");
        } else {
            for (const MacroItem& e : events) {
                std::printf("%-8s %-16s %5d ms\n",
                            e.type == 2   ? "down"
                            : e.type == 3 ? "up"
                                          : "pause",
                            Utf8(e.desc).c_str(), e.delay_time);
            }
        }
    } else if (context.Options().json) {
        // add and copy set made to the new macro's id; the other verbs leave it 0, so the id they
        // were given is printed instead.
        std::printf("{\"action\":\"%s\",\"macro\":%d}\n", verb.c_str(), made ? made : macro);
    } else {
        std::printf("%s: macro %d\n", verb.c_str(), made ? made : macro);
    }
    return 0;
}

} // namespace

int RunMacros(CliContext& context, const std::vector<std::string>& args) {
    if (args.empty()) {
        return Usage(kMacrosUsage, "macros takes a command");
    }
    ConfigStore& store = ConfigStore::Instance();
    // These five verbs go to RunMacroEdit whatever the word count, because it checks the count
    // itself.
    if (args[0] == "events" || args[0] == "add" || args[0] == "rename" || args[0] == "delete" ||
        args[0] == "copy") {
        if (const int status = OpenStore(context, store); status != 0) {
            return status;
        }
        return RunMacroEdit(context, store, args);
    }
    // list takes no further words.
    if (args.size() != 1 || args[0] != "list") {
        return Usage(kMacrosUsage, "macros takes list, events, add, rename, delete or copy");
    }
    if (const int status = OpenStore(context, store); status != 0) {
        return status;
    }
    std::vector<MacroRecord> macros;
    // Event counts are gathered before Close and line up with macros by index; a negative count is
    // checked only after the store is closed.
    const int count = store.ListMacros(macros);
    std::vector<int> events;
    for (const MacroRecord& macro : macros) {
        events.push_back(store.CountMacroEvents(macro.macro_id));
    }
    store.Close();
    if (count < 0) {
        std::fprintf(stderr, "keywright-cli: cannot read the macros\n");
        return 1;
    }
    if (context.Options().json) {
        std::printf("{\"action\":\"list\",\"macros\":[");
        for (size_t i = 0; i < macros.size(); ++i) {
            const MacroRecord& m = macros[i];
            std::printf("%s{\"macro\":%d,\"name\":%s,\"times\":%d,\"delay_type\":%d,\"delay_time\":%d,"
                        "\"loop_type\":%d,\"events\":%d}",
                        i ? "," : "", m.macro_id, JsonString(Utf8(m.name)).c_str(), m.play_times,
                        m.delay_type, m.delay_time, m.loop_type, events[i]);
        }
        std::printf("]}\n");
        return 0;
    }
    for (size_t i = 0; i < macros.size(); ++i) {
        std::printf("%4d  %-24s %d events, played %d times\n", macros[i].macro_id,
                    Utf8(macros[i].name).c_str(), events[i], macros[i].play_times);
    }
    return 0;
}

int RunExport(CliContext& context, const std::vector<std::string>& args) {
    constexpr const char* kUsage = "export FILE [--profile NAME | --macro NAME]";
    std::optional<std::string> file, profileName, macroName;
    // Options may come before or after FILE. A repeated --profile or --macro overwrites its
    // earlier name.
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--profile" || args[i] == "--macro") {
            if (i + 1 >= args.size()) {
                return Usage(kUsage, (args[i] + " needs a name").c_str());
            }
            (args[i] == "--profile" ? profileName : macroName) = args[i + 1];
            ++i;
        } else if (!file) {
            file = args[i];
        } else {
            return Usage(kUsage, "export takes one file");
        }
    }
    if (!file || (profileName && macroName)) {
        return Usage(kUsage, "export takes a file and at most one of --profile and --macro");
    }
    ConfigStore& store = ConfigStore::Instance();
    if (const int status = OpenStore(context, store); status != 0) {
        return status;
    }
    ProfileExchange exchange(store, ProfileWord());
    ExchangeResult result;
    if (macroName) {
        std::vector<MacroRecord> macros;
        int id = 0;
        // A failed listing sets StoreFailed, and the checks below leave that error in place.
        if (store.ListMacros(macros) < 0) {
            result.error = ExchangeError::StoreFailed;
        }
        for (const MacroRecord& macro : macros) {
            // Keeps the first macro whose name matches exactly and ignores later duplicates; 0 in
            // id means no match yet.
            id = id == 0 && macro.name == FromUtf8(*macroName) ? macro.macro_id : id;
        }
        if (result.Ok() && id == 0) {
            result.error = ExchangeError::NotFound;
            result.detail = "no macro '" + *macroName + "'";
        } else if (result.Ok()) {
            result = exchange.ExportMacro(id, PathFromWide(FromUtf8(*file)));
        }
    } else {
        ProfileBook book(store, ProfileWord());
        if (const ProfileResult loaded = book.Load(); loaded != ProfileResult::Ok) {
            result.error = ExchangeError::StoreFailed;
            result.detail = ProfileResultText(loaded);
        } else {
            // Without --profile the current profile is exported.
            int profile = book.Current();
            if (profileName) {
                // The stored name is tried first. When that gives 0, each profile's name as shown
                // in the current language is compared, so a profile can also be named by its
                // displayed default name.
                profile = book.FindByName(FromUtf8(*profileName));
                for (const ProfileRecord& record : book.Profiles()) {
                    if (profile == 0 && ProfileBook::DisplayName(record.name, LanguageId(), LoadText(65)) ==
                                            FromUtf8(*profileName)) {
                        profile = record.profile;
                    }
                }
            }
            std::wstring shown;
            // shown is the display name of the chosen profile, which is handed to ExportProfile.
            for (const ProfileRecord& record : book.Profiles()) {
                if (record.profile == profile) {
                    shown = ProfileBook::DisplayName(record.name, LanguageId(), LoadText(65));
                }
            }
            if (profile == 0) {
                result.error = ExchangeError::NotFound;
                // value_or also covers a run without --profile and with no current profile; the
                // message then reads "no profile ''".
                result.detail = "no profile '" + profileName.value_or("") + "'";
            } else {
                result = exchange.ExportProfile(profile, shown, PathFromWide(FromUtf8(*file)));
            }
        }
    }
    // The store is closed before the result is printed, whichever branch ran.
    store.Close();
    return Report(context, "export", *file, result);
}

int RunImport(CliContext& context, const std::vector<std::string>& args) {
    if (args.size() != 1) {
        return Usage("import FILE", "import takes one file");
    }
    const std::filesystem::path path = PathFromWide(FromUtf8(args[0]));
    // The file's root element says whether it holds a profile or a macro.
    XmlDocument probe;
    // A file that fails to load or has no macro element goes to ImportProfile, which then reports
    // its errors.
    const bool isMacro = probe.Load(path) && probe.FindElem(L"macro");
    ConfigStore& store = ConfigStore::Instance();
    if (const int status = OpenStore(context, store); status != 0) {
        return status;
    }
    ProfileExchange exchange(store, ProfileWord());
    const ExchangeResult result = isMacro ? exchange.ImportMacro(path) : exchange.ImportProfile(path);
    // The store is closed before Report prints the outcome.
    store.Close();
    return Report(context, "import", args[0], result);
}

} // namespace kw::cli
