/*
 * Builds the program's folders and files from environment variables, the XDG base folders and the
 * device name, falling back to the home folder, the executable's folder and /tmp. Every per-user
 * path ends in a component made from the current device name through PathSafeName, so it changes
 * when that name does. Only CreateFolderTree creates anything; ProgramFolder and InstanceLockFile
 * merely probe the disk.
 */
#include "app/shell/Paths.h"

#include "base/TextConvert.h"
#include "ui/framework/Manager.h"

#include <cstdlib>
#include <pwd.h>
#include <system_error>
#include <unistd.h>

namespace kw {

namespace {

std::filesystem::path HomeFolder() {
    // An empty HOME counts as unset; the password database's home comes next, and /tmp last.
    if (const char* home = std::getenv("HOME"); home && *home) {
        return home;
    }
    if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir) {
        return entry->pw_dir;
    }
    return "/tmp";
}

std::filesystem::path XdgFolder(const char* variable, const char* fallbackBelowHome) {
    // XDG base folders must be absolute; a relative value is ignored.
    if (const char* value = std::getenv(variable); value && value[0] == '/') {
        return value;
    }
    return HomeFolder() / fallbackBelowHome;
}

std::filesystem::path ExecutableFolder() {
    std::error_code ec;
    // If /proc/self/exe cannot be read, the current directory stands in. If that fails too,
    // current_path with an error code returns an empty path.
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::current_path(ec) : exe.parent_path();
}

// The product's name as one path component, followed by `suffix`.
std::filesystem::path DeviceComponent(std::wstring_view suffix = {}) {
    return PathFromWide(PathSafeName(vellum::Manager::GetDeviceName()) + std::wstring(suffix));
}

} // namespace

std::wstring PathSafeName(const std::wstring& name) {
    std::wstring safe = name;
    for (wchar_t& c : safe) {
        // '/' and NUL are the only characters a Linux name component cannot hold; for example
        // "A/B" becomes "A_B".
        if (c == L'/' || c == L'\0') {
            c = L'_';
        }
    }
    // An empty name would add no component, and "." or ".." would name the folder itself or its
    // parent. The prefix gives "_", "_." or "_.." instead.
    if (safe.empty() || safe == L"." || safe == L"..") {
        safe = L"_" + safe;
    }
    return safe;
}

std::filesystem::path ProgramFolder() {
    if (const char* dir = std::getenv("KEYWRIGHT_PRODUCT_DIR"); dir && *dir) {
        return dir;
    }
    const auto exeFolder = ExecutableFolder();
    std::error_code ec;
    // Errors while probing are swallowed through ec and count as "absent".
    if (std::filesystem::exists(exeFolder / "config.xml", ec)) {
        return exeFolder;
    }
    const auto shared = exeFolder.parent_path() / "share" / "keywright";
    if (std::filesystem::is_directory(shared, ec)) {
        return shared;
    }
    return exeFolder;
}

std::filesystem::path DataFolder() {
    // A nameless product has no folder of its own: it would share one with every other.
    if (vellum::Manager::GetDeviceName().empty()) {
        return {};
    }
    return XdgFolder("XDG_DATA_HOME", ".local/share") / DeviceComponent(L" Files");
}

std::filesystem::path SkinFolder() {
    return ProgramFolder() / "skins" / PathFromWide(vellum::Manager::GetTheme());
}

std::filesystem::path SettingsFile() {
    return XdgFolder("XDG_CONFIG_HOME", ".config") / DeviceComponent() / "settings.ini";
}

std::filesystem::path AutostartFile() {
    return XdgFolder("XDG_CONFIG_HOME", ".config") / "autostart" / DeviceComponent(L".desktop");
}

std::filesystem::path InstanceLockFile() {
    std::error_code ec;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        runtime && runtime[0] == '/' && std::filesystem::is_directory(runtime, ec)) {
        return std::filesystem::path(runtime) / DeviceComponent(L".lock");
    }
    const std::filesystem::path data = DataFolder();
    // An empty data folder gives an empty lock path, not a bare relative file name in the current
    // directory.
    return data.empty() ? data : data / DeviceComponent(L".lock");
}

std::filesystem::path ProductFile(const std::filesystem::path& folder, std::wstring_view relative) {
    std::wstring normal;
    for (wchar_t c : relative) {
        // Backslashes become slashes and runs of separators collapse; for example
        // "layouts\\\\a.xml" gives "layouts/a.xml".
        const wchar_t d = c == L'\\' ? L'/' : c;
        if (d == L'/' && !normal.empty() && normal.back() == L'/') {
            continue;
        }
        normal += d;
    }
    // Leading separators are dropped because appending an absolute path with operator/ would
    // replace folder entirely.
    while (!normal.empty() && normal.front() == L'/') {
        normal.erase(0, 1);
    }
    return folder / PathFromWide(normal);
}

bool CreateFolderTree(const std::filesystem::path& path) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        return true;
    }
    // Success is judged by checking again rather than by the return value, which is false when no
    // folder had to be created.
    std::filesystem::create_directories(path, ec);
    return std::filesystem::is_directory(path, ec);
}

} // namespace kw
