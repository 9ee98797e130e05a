/*
 * Declares the command table keywright-cli works from. Each Command pairs the word typed after the
 * program name with its usage line, a one-line summary and the function that runs it. All Run
 * functions share one signature, so the table can hold plain function pointers, and each gets the
 * words after the command name. kCommands is an inline variable, so every file that includes this
 * header shares the one array, and its order is the order help lists them in.
 */
#pragma once

// The commands of keywright-cli. Each takes the context and its own words (after the command name)
// and returns the process exit code: 0 success, 1 failure, 2 bad usage.

#include "tools/keywright-cli/CliContext.h"

#include <string>
#include <vector>

namespace kw::cli {

// Holds only pointers to string literals and a function pointer, so kCommands is a constant array
// with nothing to construct or free.
struct Command {
    const char* name;
    const char* usage;
    const char* summary;
    // Returns 0, 1 or 2 as described above. args holds the command's own words only: RunMacros,
    // for one, reads args[0] as its verb.
    int (*run)(CliContext& context, const std::vector<std::string>& args);
};

int RunInfo(CliContext& context, const std::vector<std::string>& args);
int RunDevices(CliContext& context, const std::vector<std::string>& args);
int RunFirmwareVersion(CliContext& context, const std::vector<std::string>& args);
int RunSlots(CliContext& context, const std::vector<std::string>& args);
int RunFactoryReset(CliContext& context, const std::vector<std::string>& args);
int RunStore(CliContext& context, const std::vector<std::string>& args);
// Takes no words at all and returns 2 for any.
int RunDownload(CliContext& context, const std::vector<std::string>& args);
int RunLight(CliContext& context, const std::vector<std::string>& args);
int RunProfiles(CliContext& context, const std::vector<std::string>& args);
int RunKeys(CliContext& context, const std::vector<std::string>& args);
// Checks the number of words per verb: add takes none after it, events, delete and copy take an
// id, and rename takes an id and a name.
int RunMacros(CliContext& context, const std::vector<std::string>& args);
// Accepts the file and the --profile or --macro option in either order, but not both options.
int RunExport(CliContext& context, const std::vector<std::string>& args);
// Takes exactly one word, the file; whether it holds a profile or a macro is read from the file
// itself.
int RunImport(CliContext& context, const std::vector<std::string>& args);
int RunSettings(CliContext& context, const std::vector<std::string>& args);
int RunUpdate(CliContext& context, const std::vector<std::string>& args);

// Every command, in the order help lists them.
inline const Command kCommands[] = {
    {"info", "info", "the product, its keyboard models and the selected model's layout", RunInfo},
    {"devices", "devices", "known models, the keyboard interfaces found with their mode, the connection",
     RunDevices},
    {"firmware-version", "firmware-version", "the connected keyboard's firmware version", RunFirmwareVersion},
    {"slots", "slots", "the keyboard's slot table (device types 201-299)", RunSlots},
    {"factory-reset", "factory-reset --yes", "restore the keyboard's factory settings", RunFactoryReset},
    {"store", "store", "open (creating when needed) the selected model's store and print its path", RunStore},
    {"download", "download", "write the active profile's keys and macros (layer 0) into the keyboard",
     RunDownload},
    {"light",
     "light modes | set MODE [...] | keys KEY=RRGGBB ... | screen [--seconds N] | music [--seconds N]",
     "lighting modes; set a mode or per-key colours; stream the screen's colours to the keys; light the keys "
     "after the host's sound",
     RunLight},
    {"profiles", "profiles list | add [NAME] | rename OLD NEW | delete NAME | select NAME",
     "the selected model's profiles; the active one is marked", RunProfiles},
    {"keys", "keys list | set KEY FUNCTION | reset KEY|--all | functions",
     "key functions of a profile (--profile NAME) and layer (--layer 0|1)", RunKeys},
    {"macros", "macros list | events ID | add | rename ID NAME | delete ID | copy ID",
     "the selected model's macros: list, show the events, add, rename, delete or copy one", RunMacros},
    {"export", "export FILE [--profile NAME | --macro NAME]",
     "write a profile (the active one by default) or a macro to an exchange file", RunExport},
    {"import", "import FILE", "read a profile or macro exchange file as a new profile or macro", RunImport},
    {"settings", "settings [language 1033|2052] [autostart on|off]",
     "the program's language and start with the desktop session", RunSettings},
    {"update", "update check | download software|firmware",
     "installed and available versions; download, verify and unpack an update (not started)", RunUpdate},
};

} // namespace kw::cli
