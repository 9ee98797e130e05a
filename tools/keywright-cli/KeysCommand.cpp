// keywright-cli keys: the functions of the keys of the selected model's profiles, by the same rules
// as the key page.
//   keys list [--profile NAME] [--layer N] | set KEY FUNCTION [--profile NAME] [--layer N]
//   | reset KEY|--all [--profile NAME] [--layer N] | functions

#include "app/keys/FunctionNames.h"
#include "app/keys/KeyAssignments.h"
#include "app/keys/KeyFunctionText.h"
#include "app/keys/KeyNames.h"
#include "app/shell/Language.h"
#include "app/shell/Paths.h"
#include "app/store/ConfigStore.h"
#include "app/store/ProfileBook.h"
#include "base/TextConvert.h"
#include "tools/keywright-cli/Commands.h"
#include "ui/controls/KeyFuncControl.h"

#include <algorithm>
#include <cstdio>
#include <optional>

namespace kw::cli {

namespace {

// Printed after every usage error; the layer defaults it states are the ones RunKeys applies when
// it builds its layer list.
constexpr const char* kUsage =
    "usage: keywright-cli keys list [--profile NAME] [--layer N]\n"
    "       keywright-cli keys set KEY FUNCTION [--profile NAME] [--layer N]\n"
    "       keywright-cli keys reset KEY|--all [--profile NAME] [--layer N]\n"
    "       keywright-cli keys functions\n"
    "The active profile unless --profile names another; layer 0 (normal) or 1 (Fn). Without --layer,\n"
    "list and reset --all cover both layers, set and reset KEY layer 0.\n";

constexpr const char* kSeeFunctions = "run 'keywright-cli keys functions' for the accepted names";

// Prints the optional problem, then the general line and the usage, and returns 2, the exit code
// of every usage error in this file.
int Usage(const char* problem = nullptr) {
    if (problem != nullptr) {
        std::fprintf(stderr, "keywright-cli: %s\n", problem);
    }
    std::fprintf(stderr, "keywright-cli: keys takes list, set KEY FUNCTION, reset KEY|--all or functions\n%s",
                 kUsage);
    return 2;
}

// The command line split up: the first argument is the verb, --profile and --layer values are
// taken out wherever they stand, and the remaining arguments are the verb's words.
struct KeysArgs {
    std::string verb;
    std::vector<std::string> words; // after the verb, options removed
    std::optional<std::string> profile;
    std::optional<int> layer;
    // Set only by --all after the verb reset.
    bool all = false;
};

// 0, or the exit code of bad usage (with the message printed).
int ParseArgs(const std::vector<std::string>& args, KeysArgs& parsed) {
    if (args.empty()) {
        return Usage();
    }
    parsed.verb = args[0];
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // An option that takes a value consumes the next argument whatever it is, so '--profile
        // --layer' makes '--layer' the profile name.
        if (arg == "--profile" || arg == "--layer") {
            if (i + 1 >= args.size()) {
                return Usage((arg + " needs a value").c_str());
            }
            const std::string& value = args[++i];
            if (arg == "--profile") {
                parsed.profile = value;
                continue;
            }
            // Layers run from 0 to kLayerCount - 1; a value outside that range, or not a number,
            // ends parsing with RangeError's exit code.
            parsed.layer = ParseOptionNumber(value, 0, KeyAssignments::kLayerCount - 1);
            if (!parsed.layer) {
                return RangeError("layer", 0, KeyAssignments::kLayerCount - 1);
            }
        } else if (arg == "--all" && parsed.verb == "reset") {
            parsed.all = true;
        } else {
            parsed.words.push_back(arg);
        }
    }
    const std::string& verb = parsed.verb;
    const size_t count = parsed.words.size();
    // Each verb needs an exact number of words: set two (KEY FUNCTION), reset one, or none with
    // --all, list and functions none, and functions also refuses --profile and --layer. E.g.
    // 'reset --all Esc' has one word with all set, so it is a usage error.
    const bool wellFormed = (verb == "list" && count == 0) || (verb == "set" && count == 2) ||
                            (verb == "reset" && count == (parsed.all ? 0u : 1u)) ||
                            (verb == "functions" && count == 0 && !parsed.profile && !parsed.layer);
    return wellFormed ? 0 : Usage();
}

// Falls back to the English word when text 65 is empty, so the profile book never gets an empty
// word.
std::wstring ProfileWord() {
    const std::wstring word = LoadText(65);
    return word.empty() ? L"Profile" : word;
}

// The texts of the user's language.
KeyFunctionText UserTexts() {
    // The callbacks look up the text and the language when they are invoked rather than capturing
    // them now.
    return KeyFunctionText([](int id) { return LoadText(id); }, [] { return LanguageId(); });
}

// A key of the model by its name, a text drawn on it, or the layout's name for it; 0 when the
// model has no such key.
int FindModelKey(const DeviceDefinition& layout, const std::string& text) {
    // A standard key name is tried first; only when the text is none does the search fall back to
    // the layout's own key names, compared exactly in UTF-8.
    int code = KeyCodeFromName(text);
    if (code == 0) {
        for (const KeyItem& key : layout.keys) {
            if (ToUtf8(key.name) == text) {
                code = key.code;
                break;
            }
        }
    }
    // However the code was found, the model's layout must contain it; e.g. a standard name whose
    // code the layout lacks gives 0, and the layout names are then not tried.
    const bool present = std::any_of(layout.keys.begin(), layout.keys.end(),
                                     [code](const KeyItem& key) { return key.code == code; });
    return code != 0 && present ? code : 0;
}

std::string KeyLabel(int code) {
    const std::string name = KeyCodeToName(code);
    // Keys with no standard name print as key:CODE, e.g. key:213.
    return name.empty() ? "key:" + std::to_string(code) : name;
}

std::string RowJson(const KeyFunction& row, const FunctionNames& names, const KeyFunctionText& text) {
    const KeyTip tip = text.Tip(row);
    // Room for the six numeric fields; the text fields are appended after it as escaped JSON
    // strings.
    char numbers[160];
    std::snprintf(numbers, sizeof numbers,
                  "\"layer\":%d,\"key_code\":%d,\"type\":%d,\"value\":%d,\"value2\":%d,\"value3\":%d",
                  row.fn_layer, row.key_code, row.macro_type, row.macro_value, row.macro_value2,
                  row.macro_value3);
    return std::string("{") + numbers + ",\"key\":" + JsonString(KeyLabel(row.key_code)) +
           ",\"function\":" + JsonString(names.Name(row)) +
           ",\"stored_desc\":" + JsonString(Utf8(row.macro_desc)) +
           ",\"description\":" + JsonString(Utf8(text.Description(row))) +
           ",\"tip_title\":" + JsonString(Utf8(tip.title)) + "}";
}

// Lists the function names that set accepts, with their meanings, then every named key code with
// its standard name and the text drawn on it.
int RunFunctions(const CliContext& context) {
    // Only macro:NAME reads the store, and Help does not parse.
    const KeyFunctionText text = UserTexts();
    const std::vector<FunctionNameHelp> help = FunctionNames(ConfigStore::Instance(), text).Help();
    const std::vector<int> codes = NamedKeyCodes();
    if (context.Options().json) {
        std::printf("{\"functions\":[");
        // Every entry but the first is preceded by a comma.
        for (size_t i = 0; i < help.size(); ++i) {
            std::printf("%s{\"name\":%s,\"meaning\":%s}", i ? "," : "", JsonString(help[i].name).c_str(),
                        JsonString(help[i].meaning).c_str());
        }
        std::printf("],\"keys\":[");
        for (size_t i = 0; i < codes.size(); ++i) {
            std::printf("%s{\"code\":%d,\"name\":%s,\"drawn\":%s}", i ? "," : "", codes[i],
                        JsonString(KeyCodeToName(codes[i])).c_str(),
                        JsonString(Utf8(KeyCodeName(codes[i]))).c_str());
        }
        std::printf("]}\n");
        return 0;
    }
    std::printf("FUNCTION is one of:\n");
    for (const FunctionNameHelp& line : help) {
        std::printf("  %-24s %s\n", line.name.c_str(), line.meaning.c_str());
    }
    std::printf("\nKey names (any letter case; the text drawn on a key is taken too), with their codes:\n");
    for (const int code : codes) {
        const std::string drawn = Utf8(KeyCodeName(code));
        std::printf("  %3d  %-18s %s\n", code, KeyCodeToName(code).c_str(), drawn.c_str());
    }
    return 0;
}

// The profile named `name` (stored or shown name), or the active one.
int ChooseProfile(const ProfileBook& book, const std::optional<std::string>& name) {
    // Without --profile the book's current profile is used.
    if (!name) {
        return book.Current();
    }
    const std::wstring wanted = FromUtf8(*name);
    // A stored name is matched first; otherwise each profile's name as shown in the user's
    // language is compared, so a translated default name is found too. 0 means no profile matched.
    if (const int profile = book.FindByName(wanted); profile != 0) {
        return profile;
    }
    for (const ProfileRecord& record : book.Profiles()) {
        if (ProfileBook::DisplayName(record.name, LanguageId(), LoadText(65)) == wanted) {
            return record.profile;
        }
    }
    return 0;
}

// Empty when no record has that profile number.
std::wstring ProfileName(const ProfileBook& book, int profile) {
    for (const ProfileRecord& record : book.Profiles()) {
        if (record.profile == profile) {
            return record.name;
        }
    }
    return {};
}

// What a command did, for its output.
struct Outcome {
    std::string verb;
    int profile = 0;
    std::wstring profileName;
    std::vector<int> layers;
    int key = 0; // the key set or reset, 0 for none
    bool all = false;
    KeyResult result = KeyResult::Stored;
    // True once KeyAssignments has called its change callback during the command.
    bool changed = false;
    std::vector<KeyFunction> rows; // what the layers hold now
};

void PrintKeys(const CliContext& context, const Outcome& outcome, const FunctionNames& names,
               const KeyFunctionText& text) {
    if (context.Options().json) {
        std::printf("{\"action\":%s,\"profile\":%d,\"profile_name\":%s,\"layers\":[",
                    JsonString(outcome.verb).c_str(), outcome.profile,
                    JsonString(Utf8(outcome.profileName)).c_str());
        for (size_t i = 0; i < outcome.layers.size(); ++i) {
            std::printf("%s%d", i ? "," : "", outcome.layers[i]);
        }
        std::printf("],");
        // key_code and key appear only when one key was set or reset.
        if (outcome.key != 0) {
            std::printf("\"key_code\":%d,\"key\":%s,", outcome.key,
                        JsonString(KeyLabel(outcome.key)).c_str());
        }
        // list changes nothing, so it reports no result or change.
        if (outcome.verb != "list") {
            std::printf("\"result\":%s,\"changed\":%s,", JsonString(KeyResultText(outcome.result)).c_str(),
                        outcome.changed ? "true" : "false");
        }
        std::printf("\"keys\":[");
        for (size_t i = 0; i < outcome.rows.size(); ++i) {
            std::printf("%s%s", i ? "," : "", RowJson(outcome.rows[i], names, text).c_str());
        }
        std::printf("]}\n");
        return;
    }
    if (outcome.verb != "list") {
        // A reset of all keys prints one summary line instead of a key and its result.
        const std::string done = outcome.all ? std::string("every key has its own function")
                                             : KeyLabel(outcome.key) + ": " + KeyResultText(outcome.result);
        std::printf("%s%s\n", done.c_str(), outcome.changed ? "" : " (nothing changed)");
    }
    std::printf("profile %d (%s)\n", outcome.profile, Utf8(outcome.profileName).c_str());
    for (const KeyFunction& row : outcome.rows) {
        std::printf("  layer %d  %-16s %-28s %s\n", row.fn_layer, KeyLabel(row.key_code).c_str(),
                    names.Name(row).c_str(), Utf8(text.Description(row)).c_str());
    }
}

// Refusals by the store or by the key rules exit 1, unlike usage errors and unknown names, which
// exit 2.
int Refused(const std::string& what, const char* why) {
    std::fprintf(stderr, "keywright-cli: %s: %s\n", what.c_str(), why);
    return 1;
}

} // namespace

int RunKeys(CliContext& context, const std::vector<std::string>& args) {
    KeysArgs parsed;
    if (const int status = ParseArgs(args, parsed); status != 0) {
        return status;
    }
    // Texts come in Chinese when the user's default language is Chinese, otherwise in English.
    SetLanguageId(UserDefaultLanguageId() == kLanguageChinese ? kLanguageChinese : kLanguageEnglish);
    // The product folder's language files describe the functions too.
    if (const int status = context.LoadProduct(); status != 0) {
        return status;
    }
    // functions needs the product's texts but not the store, so it returns before the store is
    // opened.
    if (parsed.verb == "functions") {
        return RunFunctions(context);
    }
    ConfigStore& store = ConfigStore::Instance();
    // The store is opened in the data folder for the selected model's name.
    if (!store.OpenStore(DataFolder(), context.Model().name)) {
        std::fprintf(stderr, "keywright-cli: cannot open the store %s\n", store.Path().c_str());
        return 1;
    }
    // The store is given the catalog's current device type before any profile is read.
    store.SetDeviceType(context.Catalog().CurrentDeviceType());
    // The work runs in a lambda so that every return inside it, success or refusal, still reaches
    // store.Close below.
    const int status = [&]() -> int {
        ProfileBook book(store, ProfileWord());
        if (const ProfileResult loaded = book.Load(); loaded != ProfileResult::Ok) {
            return Refused("cannot read the profiles", ProfileResultText(loaded));
        }
        const int profile = ChooseProfile(book, parsed.profile);
        if (profile == 0) {
            std::string names;
            // The known profile names are listed quoted and comma-separated so the user can pick
            // one.
            for (const ProfileRecord& record : book.Profiles()) {
                names += (names.empty() ? "'" : ", '") + Utf8(record.name) + "'";
            }
            std::fprintf(stderr, "keywright-cli: no profile '%s': the profiles are %s\n",
                         parsed.profile->c_str(), names.c_str());
            return 2;
        }
        const KeyFunctionText text = UserTexts();
        // Keys are described as picking them in the key page's picker describes them.
        const FunctionNames names(
            store, text, [](int code) { return std::wstring(vellum::KeyFuncControl::KeyLabel(code)); });
        bool changed = false;
        // The callback only raises `changed`; the outcome reports it as whether the store was
        // altered.
        KeyAssignments keys(store, [&changed] { changed = true; });
        // The profile is set before any key is selected, listed or changed.
        keys.SetProfile(profile);

        int key = 0;
        // Only set and a single-key reset name a key; it must be a key of the selected model.
        if (parsed.verb == "set" || (parsed.verb == "reset" && !parsed.all)) {
            const std::string& keyName = parsed.words[0];
            key = FindModelKey(context.Catalog().Definition(), keyName);
            if (key == 0) {
                std::fprintf(stderr, "keywright-cli: '%s' is no key of %s: %s\n", keyName.c_str(),
                             Utf8(context.Model().name).c_str(), kSeeFunctions);
                return 2;
            }
        }
        ParsedFunction function;
        if (parsed.verb == "set") {
            function = names.Parse(parsed.words[1]);
            // An empty macro or a store failure is a refusal (exit 1); any other parse error means
            // an unknown name and exits 2 with the hint to the functions verb.
            switch (function.error) {
            case FunctionNameError::None:
                break;
            case FunctionNameError::MacroEmpty:
            case FunctionNameError::StoreFailed:
                return Refused("cannot use '" + parsed.words[1] + "'", FunctionNameErrorText(function.error));
            default:
                std::fprintf(stderr, "keywright-cli: '%s': %s; %s\n", parsed.words[1].c_str(),
                             FunctionNameErrorText(function.error), kSeeFunctions);
                return 2;
            }
        }

        // The layers the verb works on.
        std::vector<int> layers;
        // --layer wins; without it list and reset --all cover every layer, set and a single reset
        // only layer 0.
        if (parsed.layer) {
            layers.push_back(*parsed.layer);
        } else if (parsed.verb == "list" || (parsed.verb == "reset" && parsed.all)) {
            for (int layer = 0; layer < KeyAssignments::kLayerCount; ++layer) {
                layers.push_back(layer);
            }
        } else {
            layers.push_back(0);
        }
        // Editing works on the first chosen layer, which is the only one except for list and reset
        // --all without --layer.
        keys.SetLayer(layers.front());

        KeyResult result = KeyResult::Stored;
        if (parsed.verb == "set" || parsed.verb == "reset") {
            if (parsed.all) {
                // --all with --layer resets that layer; without --layer it resets the whole
                // profile.
                result = parsed.layer ? keys.ResetLayer() : keys.ResetProfile();
            } else if ((result = keys.SelectKey(key)) != KeyResult::StoreFailed &&
                       result != KeyResult::NoKey && result != KeyResult::FnKey) {
                result = parsed.verb == "reset" || function.restore ? keys.Restore()
                                                                    : keys.Apply(function.function);
            }
            // Only Stored and Restored count as success; any other result exits 1 with its text.
            if (result != KeyResult::Stored && result != KeyResult::Restored) {
                const std::string what = parsed.all ? std::string("cannot reset the keys")
                                                    : "cannot " + parsed.verb + " " + parsed.words[0];
                return Refused(what, KeyResultText(result));
            }
        }

        // What the layers hold now.
        std::vector<KeyFunction> rows;
        // Each layer is selected before it is listed; a negative count means the store could not
        // be read.
        for (const int layer : layers) {
            std::vector<KeyFunction> layerRows;
            keys.SetLayer(layer);
            if (keys.List(layerRows) < 0) {
                return Refused("cannot read the keys", KeyResultText(KeyResult::StoreFailed));
            }
            rows.insert(rows.end(), layerRows.begin(), layerRows.end());
        }
        // Rows sort by layer, then key code, so output order does not depend on the order List
        // returns.
        std::sort(rows.begin(), rows.end(), [](const KeyFunction& a, const KeyFunction& b) {
            return a.fn_layer != b.fn_layer ? a.fn_layer < b.fn_layer : a.key_code < b.key_code;
        });
        PrintKeys(context,
                  Outcome{parsed.verb, profile, ProfileName(book, profile), layers, key, parsed.all, result,
                          changed, rows},
                  names, text);
        return 0;
    }();
    store.Close();
    return status;
}

} // namespace kw::cli
