#pragma once

// Asks the user for a file to read or to write. The program asks the desktop (DesktopFileChooser);
// tests hand over the path themselves (MemoryFileChooser).

#include <filesystem>
#include <string>

namespace kw {

struct FileChoice {
    enum class Status {
        Chosen,
        Cancelled,
        Unavailable, // no way to ask the user was found
    };
    Status status = Status::Cancelled;
    std::filesystem::path path;

    bool Chosen() const { return status == Status::Chosen; }
};

class FileChooser {
public:
    virtual ~FileChooser() = default;

    // An existing file; `filterName` describes the files that `pattern` (such as "*.xml") shows.
    virtual FileChoice ChooseOpen(const std::wstring& title, const std::wstring& filterName,
                                  const std::wstring& pattern) = 0;
    // A file to write, `suggested` offered as its name; the user confirms replacing a file.
    virtual FileChoice ChooseSave(const std::wstring& title, const std::wstring& filterName,
                                  const std::wstring& pattern, const std::wstring& suggested) = 0;
};

} // namespace kw
