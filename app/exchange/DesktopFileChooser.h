#pragma once

// The desktop's own file dialog: the file chooser portal on the session bus, or the zenity program
// where no portal answers. Both block until the user has chosen; the dialog is a window of another
// process.

#include "app/exchange/FileChooser.h"

#include <optional>

namespace kw {

class DesktopFileChooser : public FileChooser {
public:
    FileChoice ChooseOpen(const std::wstring& title, const std::wstring& filterName,
                          const std::wstring& pattern) override;
    FileChoice ChooseSave(const std::wstring& title, const std::wstring& filterName,
                          const std::wstring& pattern, const std::wstring& suggested) override;

    // The local path of a "file://" address (percent escapes decoded); empty for any other.
    static std::filesystem::path PathFromUri(const std::string& uri);

private:
    // nullopt when no portal answered.
    std::optional<FileChoice> AskPortal(bool save, const std::wstring& title, const std::wstring& filterName,
                                        const std::wstring& pattern, const std::wstring& suggested);
    FileChoice AskZenity(bool save, const std::wstring& title, const std::wstring& filterName,
                         const std::wstring& pattern, const std::wstring& suggested);

    unsigned requests_ = 0;
};

} // namespace kw
