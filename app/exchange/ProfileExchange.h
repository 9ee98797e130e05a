#pragma once

// Profile and macro exchange files: a profile's layer-0 key functions with the macros they play, or
// one macro, written to an XML file and read back as a new profile or macro.
//
// Key functions that start a program, open an address, type a text or switch profile keep their
// content in the file (extra_desc, extra_param, extra_type, and switch_profile by name), so that a
// file read on another machine rebuilds those rows instead of pointing at unrelated ones. Files
// without that content still import; such keys are skipped and counted.
//
// An import reads and checks the whole file before it stores anything, and stores it in one
// transaction: a file that cannot be read, is not the expected kind or holds a value out of range
// leaves the store exactly as it was. An export is written next to its destination and renamed
// over it, so a failed export never leaves a partial file.

#include "app/exchange/ExchangeResult.h"
#include "app/store/ConfigStore.h"

#include <filesystem>
#include <string>

namespace kw {

class ProfileExchange {
public:
    // Limits of what an import accepts.
    static constexpr int kMaxKeyItems = 2048;
    static constexpr int kMaxMacros = 1024;
    static constexpr int kMaxMacroEvents = 10000;
    static constexpr int kMaxDelay = 3600000; // milliseconds
    static constexpr size_t kMaxTextLength = 4096;

    // `profileWord` is the user's word for "profile", used when the file name gives no name.
    ProfileExchange(ConfigStore& store, std::wstring profileWord);

    // Writes `profile`'s layer-0 keys and their macros; `shownName` goes into profileinfo.
    ExchangeResult ExportProfile(int profile, const std::wstring& shownName,
                                 const std::filesystem::path& path);
    // Reads a profile file as a new profile named after the file (up to its first "."), made
    // active, with new macros for those not found unchanged in the store.
    ExchangeResult ImportProfile(const std::filesystem::path& path);
    ExchangeResult ExportMacro(int macro_id, const std::filesystem::path& path);
    // Reads a macro file as a new macro named after the file.
    ExchangeResult ImportMacro(const std::filesystem::path& path);

    // The name a file gives what it imports: its file name up to the first ".".
    static std::wstring NameFromPath(const std::filesystem::path& path);

private:
    ConfigStore& store_;
    std::wstring profileWord_;
};

} // namespace kw
