#pragma once

// What an export or import of an exchange file did, or why it did nothing.

#include <string>
#include <vector>

namespace kw {

enum class ExchangeError {
    None,
    CannotRead,  // the file is missing or cannot be read
    NotExchange, // not XML, or not the expected kind of file
    OutOfRange,  // a value the program cannot use; nothing was stored
    NameRefused, // the name from the file name cannot be a profile name
    NotFound,    // the profile or macro to export does not exist
    StoreFailed, // the store could not be read or written; nothing changed
    CannotWrite, // the file could not be written; no file was left behind
};

struct ExchangeResult {
    ExchangeError error = ExchangeError::None;
    std::string detail;                           // UTF-8: what exactly was wrong, for messages
    int profile = 0;                              // the new profile of a profile import
    int macro = 0;                                // the new macro of a macro import
    int keys = 0;                                 // key functions written or stored
    int macrosCreated = 0;                        // macros stored by an import
    int macrosReused = 0;                         // macros of the file found unchanged in the store
    std::vector<std::wstring> missingPrograms;    // programs of imported keys not on this machine
    std::vector<std::wstring> unresolvedProfiles; // profile switches to profiles not in this store
    int skippedKeys = 0; // keys whose program, address, text or profile the file lacks

    bool Ok() const { return error == ExchangeError::None; }
};

const char* ExchangeErrorText(ExchangeError error);

} // namespace kw
