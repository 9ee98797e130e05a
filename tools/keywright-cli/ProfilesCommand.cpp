// keywright-cli profiles: the selected model's profiles, by the same rules as the profile list.
//   profiles list | add [NAME] | rename OLD NEW | delete NAME | select NAME

#include "app/shell/Language.h"
#include "app/shell/Paths.h"
#include "app/store/ConfigStore.h"
#include "app/store/ProfileBook.h"
#include "base/TextConvert.h"
#include "tools/keywright-cli/Commands.h"

#include <cstdio>

namespace kw::cli {

namespace {

constexpr const char* kUsage =
    "usage: keywright-cli profiles list | add [NAME] | rename OLD NEW | delete NAME | select NAME\n";

// Exit code 2 marks a malformed command line, which is checked before any product file or store is
// touched.
int Usage() {
    std::fprintf(
        stderr,
        "keywright-cli: profiles takes list, add [NAME], rename OLD NEW, delete NAME or select NAME\n%s",
        kUsage);
    return 2;
}

// The words each verb takes after it.
bool WellFormed(const std::vector<std::string>& args) {
    if (args.empty()) {
        return false;
    }
    const std::string& verb = args[0];
    if (verb == "list") {
        return args.size() == 1;
    }
    if (verb == "add") {
        return args.size() <= 2;
    }
    if (verb == "rename") {
        return args.size() == 3;
    }
    if (verb == "delete" || verb == "select") {
        return args.size() == 2;
    }
    return false;
}

// The user's word for "profile", which default names begin with.
std::wstring ProfileWord() {
    // Only Chinese or English is used for the word; any other user language falls back to English,
    // and an empty text gives "Profile".
    SetLanguageId(UserDefaultLanguageId() == kLanguageChinese ? kLanguageChinese : kLanguageEnglish);
    const std::wstring word = LoadText(65);
    return word.empty() ? L"Profile" : word;
}

// Prints the refused action with the text for the result, and gives exit code 1.
int Refused(const std::string& what, ProfileResult result) {
    std::fprintf(stderr, "keywright-cli: %s: %s\n", what.c_str(), ProfileResultText(result));
    return 1;
}

void PrintList(const CliContext& context, const ProfileBook& book, const std::string& action, int profile,
               bool sendKeys) {
    const std::vector<ProfileRecord>& profiles = book.Profiles();
    // In JSON, action is the verb and profile is the one acted on (the current one for list). Each
    // entry carries both the stored name and the display name that DisplayName derives in the
    // current language.
    if (context.Options().json) {
        std::printf("{\"action\":%s,\"profile\":%d,\"active\":%d,\"download_keys\":%s,\"profiles\":[",
                    JsonString(action).c_str(), profile, book.Current(), sendKeys ? "true" : "false");
        for (size_t i = 0; i < profiles.size(); ++i) {
            const std::wstring shown = ProfileBook::DisplayName(profiles[i].name, LanguageId(), LoadText(65));
            std::printf("%s{\"profile\":%d,\"name\":%s,\"shown\":%s,\"active\":%s}", i ? "," : "",
                        profiles[i].profile, JsonString(Utf8(profiles[i].name)).c_str(),
                        JsonString(Utf8(shown)).c_str(),
                        profiles[i].profile == book.Current() ? "true" : "false");
        }
        std::printf("]}\n");
        return;
    }
    // Plain output marks the active profile with '*' and prints stored names, not display names.
    for (const ProfileRecord& record : profiles) {
        std::printf("%c %3d  %s\n", record.profile == book.Current() ? '*' : ' ', record.profile,
                    Utf8(record.name).c_str());
    }
    if (sendKeys) {
        // The keyboard's own storage still holds the keys of the profile that was active before.
        std::printf("the active profile changed: run 'keywright-cli download' to send its keys\n");
    }
}

} // namespace

int RunProfiles(CliContext& context, const std::vector<std::string>& args) {
    if (!WellFormed(args)) {
        return Usage();
    }
    if (const int status = context.LoadProduct(); status != 0) {
        return status;
    }
    ConfigStore& store = ConfigStore::Instance();
    // The store is named after the product's model rather than a connected keyboard, and no
    // keyboard link is opened here.
    if (!store.OpenStore(DataFolder(), context.Model().name)) {
        std::fprintf(stderr, "keywright-cli: cannot open the store %s\n", store.Path().c_str());
        return 1;
    }
    store.SetDeviceType(context.Catalog().CurrentDeviceType());

    ProfileBook book(store, ProfileWord());
    const std::string& verb = args[0];
    int exitCode = 0;
    int profile = 0;
    bool sendKeys = false;
    // A failed load leaves exitCode non-zero, so no verb runs, but the store is still closed
    // below.
    if (const ProfileResult loaded = book.Load(); loaded != ProfileResult::Ok) {
        exitCode = Refused("cannot read the profiles", loaded);
    } else if (verb == "list") {
        profile = book.Current();
    } else if (verb == "add") {
        const ProfileResult result =
            args.size() == 2 ? book.AddNamed(FromUtf8(args[1]), &profile) : book.Add(&profile);
        if (result != ProfileResult::Ok) {
            exitCode = Refused("cannot add a profile", result);
        }
    } else {
        const std::wstring name = FromUtf8(args[1]);
        // FindByName gives 0 when no profile has that name, which leaves the result NotFound for
        // rename, delete and select alike.
        profile = book.FindByName(name);
        ProfileResult result = ProfileResult::NotFound;
        if (profile != 0 && verb == "rename") {
            result = book.Rename(profile, FromUtf8(args[2]));
        } else if (profile != 0 && verb == "delete") {
            // Only delete can set sendKeys, which makes the list end with the reminder to download
            // keys.
            result = book.Delete(profile, &sendKeys);
        } else if (profile != 0) {
            result = book.Select(profile);
        }
        if (result != ProfileResult::Ok) {
            exitCode = Refused("cannot " + verb + " '" + args[1] + "'", result);
        }
    }
    // The list is printed only on success, so a refused command prints just its error.
    if (exitCode == 0) {
        PrintList(context, book, verb, profile, sendKeys);
    }
    store.Close();
    return exitCode;
}

} // namespace kw::cli
