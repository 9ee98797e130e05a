#pragma once

// The pictures of the tray icon: "<stem>_<size>.png" of the skin folder for the sizes a
// notification area uses.

#include "app/shell/tray/TrayIcon.h"

#include <filesystem>
#include <string>
#include <vector>

namespace kw {

// The pictures found, smallest first; files that are missing or unreadable are left out.
std::vector<TrayPixmap> LoadTrayPixmaps(const std::filesystem::path& folder, const std::string& stem);

} // namespace kw
