#pragma once

// Starting the program with the desktop session: an autostart entry (a desktop entry file in the
// user's autostart folder) that runs the program. What counts is the file itself: the state is read
// from the disk after every change, so the caller shows what the session will really do.

#include <filesystem>
#include <string>

namespace kw {

class StartWithLogon {
public:
    // `entry`: the entry's file (AutostartFile()); `program`: the executable it starts; `name`: the
    // name the session shows for it.
    StartWithLogon(std::filesystem::path entry, std::filesystem::path program, std::wstring name);

    // True when the entry exists and is not marked hidden.
    bool Enabled() const;
    // Writes (on) or removes (off) the entry, creating the autostart folder when needed; the file is
    // replaced whole, never left half written. Returns Enabled() afterwards.
    bool Set(bool on);

    // The entry's text for `program`, with the path quoted as desktop entries want it.
    static std::string EntryText(const std::filesystem::path& program, const std::wstring& name);

    const std::filesystem::path& EntryFile() const { return entry_; }

private:
    std::filesystem::path entry_;
    std::filesystem::path program_;
    std::wstring name_;
};

} // namespace kw
