/*
 * Process-wide library state lives in one Settings object built on first use. Its strings, program
 * folder, window list and icon map are read and written under a single mutex, while the scalar
 * settings are atomics used without it. The program folder falls back to a lookup on disk when
 * none was set. The window list feeds FindWnd, which TranslateAndDispatch and MessageLoop use to
 * give each window's PreTranslateMessage a turn before dispatch.
 */
#include "ui/framework/Manager.h"

#include "base/TextConvert.h"

#include "ui/framework/InputEvents.h"
#include "ui/framework/MWindow.h"
#include "ui/framework/WindowApi.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <mutex>
#include <unistd.h>

namespace vellum {

namespace {

// The mutex guards only the non-atomic members; the atomic ones are read and written without it.
struct Settings {
    std::mutex lock;
    std::wstring deviceName = Manager::kDefaultDeviceName;
    std::wstring fontName = Manager::kDefaultFontName;
    std::atomic<int> fontWidth = Manager::kDefaultFontWidth;
    std::atomic<ARGB> selectColor = Manager::kDefaultSelectColor;
    std::atomic<void*> instance = nullptr;
    std::filesystem::path programFolder;
    std::vector<MWindow*> windows;
    std::map<unsigned, std::wstring> iconFiles;
};

std::filesystem::path DefaultProgramFolder() {
    if (const char* dir = std::getenv("KEYWRIGHT_PRODUCT_DIR"); dir && *dir) {
        return dir;
    }
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    // When the executable's link cannot be read, the current working folder is used instead.
    const auto folder = ec ? std::filesystem::current_path(ec) : exe.parent_path();
    // An error while checking counts as the file being absent.
    if (std::filesystem::exists(folder / "config.xml", ec)) {
        return folder;
    }
    if (const auto shared = folder.parent_path() / "share" / "keywright";
        std::filesystem::is_directory(shared, ec)) {
        return shared;
    }
    return folder;
}

Settings& TheSettings() {
    // Built on first use; the language makes that initialisation happen once even across threads.
    static Settings settings;
    return settings;
}

} // namespace

void Manager::SetIconFile(unsigned resourceId, const std::wstring& file) {
    std::lock_guard guard(TheSettings().lock);
    TheSettings().iconFiles[resourceId] = file;
}

std::wstring Manager::GetIconFile(unsigned resourceId) {
    std::lock_guard guard(TheSettings().lock);
    auto& files = TheSettings().iconFiles;
    auto it = files.find(resourceId);
    // A copy is returned, so later changes do not reach the caller.
    return it == files.end() ? std::wstring() : it->second;
}

void Manager::SetDeviceName(const std::wstring& name) {
    std::lock_guard guard(TheSettings().lock);
    TheSettings().deviceName = name;
}

std::wstring Manager::GetDeviceName() {
    std::lock_guard guard(TheSettings().lock);
    return TheSettings().deviceName;
}

void Manager::SetFontName(const std::wstring& face) {
    std::lock_guard guard(TheSettings().lock);
    TheSettings().fontName = face;
}

std::wstring Manager::GetFontName() {
    std::lock_guard guard(TheSettings().lock);
    return TheSettings().fontName;
}

void Manager::SetFontWidth(int pixels) {
    TheSettings().fontWidth = pixels;
}
int Manager::GetFontWidth() {
    return TheSettings().fontWidth;
}

std::wstring Manager::GetTheme() {
    return L"theme1";
}

void Manager::SetSelectColor(ARGB argb) {
    TheSettings().selectColor = argb;
}
ARGB Manager::GetSelectColor() {
    return TheSettings().selectColor;
}

void Manager::SetInstance(void* instance) {
    TheSettings().instance = instance;
}
void* Manager::GetInstance() {
    return TheSettings().instance;
}

void Manager::SetProgramFolder(const std::filesystem::path& folder) {
    std::lock_guard guard(TheSettings().lock);
    TheSettings().programFolder = folder;
}

std::filesystem::path Manager::GetProgramFolder() {
    {
        std::lock_guard guard(TheSettings().lock);
        if (!TheSettings().programFolder.empty()) {
            return TheSettings().programFolder;
        }
    }
    // The lock is released first; the default is looked up again on every call and never stored.
    return DefaultProgramFolder();
}

std::filesystem::path Manager::GetSkinFolder() {
    return GetProgramFolder() / "skins" / kw::PathFromWide(GetTheme());
}

std::filesystem::path Manager::ResolveSkinFile(const std::wstring& file) {
    std::wstring normal;
    normal.reserve(file.size());
    // Backslashes become slashes and runs of slashes collapse to one: "a\\\\b" and "a//b" both
    // become "a/b".
    for (wchar_t c : file) {
        if (c == L'\\') {
            c = L'/';
        }
        if (c == L'/' && !normal.empty() && normal.back() == L'/') {
            continue;
        }
        normal.push_back(c);
    }
    const std::filesystem::path path = kw::PathFromWide(normal);
    if (path.is_absolute()) {
        return path;
    }
    return GetSkinFolder() / path;
}

void Manager::AddWnd(MWindow* window) {
    std::lock_guard guard(TheSettings().lock);
    auto& windows = TheSettings().windows;
    // A window already in the list is not added twice.
    if (std::find(windows.begin(), windows.end(), window) == windows.end()) {
        windows.push_back(window);
    }
}

void Manager::DeleteWnd(MWindow* window) {
    std::lock_guard guard(TheSettings().lock);
    std::erase(TheSettings().windows, window);
}

std::vector<MWindow*> Manager::GetWindows() {
    std::lock_guard guard(TheSettings().lock);
    // A copy, so the caller can walk it without the lock while windows come and go.
    return TheSettings().windows;
}

MWindow* Manager::FindWnd(HWND hwnd) {
    if (!hwnd) {
        return nullptr;
    }
    std::lock_guard guard(TheSettings().lock);
    // Linear search; the first window whose handle matches wins, and a null handle returns null
    // without searching.
    for (MWindow* window : TheSettings().windows) {
        if (window->GetSafeHwnd() == hwnd) {
            return window;
        }
    }
    return nullptr;
}

int Manager::PreTranslateMessage(const MSG* msg) {
    // Both keys must be down at once; a null message is never consumed.
    if (!msg || !IsKeyDown(VK_MENU) || !IsKeyDown(VK_F4)) {
        return 0;
    }
    // Only keyboard input and system commands are dropped: swallowing paints and timers as well would
    // leave them pending and spin the loop for as long as the keys are held.
    const bool keyboard = msg->message >= WM_KEYDOWN && msg->message <= 0x0109;
    return keyboard || msg->message == WM_SYSCOMMAND ? 1 : 0;
}

void Manager::TranslateAndDispatch(const MSG& msg) {
    if (PreTranslateMessage(&msg)) {
        return;
    }
    if (MWindow* window = FindWnd(msg.hwnd)) {
        // The window's hook gets a copy, so changes it makes do not reach DispatchMessage.
        MSG copy = msg;
        if (window->PreTranslateMessage(&copy)) {
            return;
        }
    }
    DispatchMessage(msg);
}

int Manager::MessageLoop() {
    MSG msg;
    while (GetMessageW(msg)) {
        TranslateAndDispatch(msg);
    }
    // After the loop msg holds WM_QUIT, whose wParam is the exit code.
    return static_cast<int>(msg.wParam);
}

} // namespace vellum
