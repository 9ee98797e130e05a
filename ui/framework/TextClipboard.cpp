/*
 * Keeps one process-wide clipboard behind a mutex. The first TextClipboard call with none
 * installed picks an X11 clipboard on the window system's display if it connects, else an
 * in-memory one. InstallTextClipboard replaces the kept clipboard, and installing null makes the
 * next use choose again.
 */
#include "ui/framework/TextClipboard.h"

#include "base/clipboard/MemoryClipboard.h"
#include "base/clipboard/X11Clipboard.h"
#include "ui/framework/WindowSystem.h"
#include "ui/framework/X11WindowSystem.h"

#include <mutex>

namespace vellum {

namespace {

std::mutex& ClipboardLock() {
    static std::mutex lock;
    return lock;
}

std::unique_ptr<kw::Clipboard>& Installed() {
    static std::unique_ptr<kw::Clipboard> clipboard;
    return clipboard;
}

std::unique_ptr<kw::Clipboard> Choose() {
    // The clipboard of the server the windows are on, which need not be $DISPLAY's.
    if (auto* windows = dynamic_cast<X11WindowSystem*>(WindowSystem::Current())) {
        auto x11 = std::make_unique<kw::X11Clipboard>(windows->DisplayName().c_str());
        // A connection that fails is dropped here, and the memory clipboard is used instead.
        if (x11->Connected()) {
            return x11;
        }
    }
    return std::make_unique<kw::MemoryClipboard>();
}

} // namespace

kw::Clipboard& TextClipboard() {
    std::lock_guard guard(ClipboardLock());
    std::unique_ptr<kw::Clipboard>& clipboard = Installed();
    if (!clipboard) {
        clipboard = Choose();
    }
    // The reference stays valid until InstallTextClipboard replaces or clears the kept clipboard.
    return *clipboard;
}

void InstallTextClipboard(std::unique_ptr<kw::Clipboard> clipboard) {
    std::lock_guard guard(ClipboardLock());
    Installed() = std::move(clipboard);
}

} // namespace vellum
