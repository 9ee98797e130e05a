#pragma once

// The tray icon as a small X window docked into the X screen's system tray (the tray manager that
// owns "_NET_SYSTEM_TRAY_S<screen>"), for desktops without a StatusNotifierItem host. The window
// draws the icon; a left click activates, a right click asks the program for its own menu. A tray
// manager that starts later is docked into at once. The X connection is served on a thread of its
// own, and the listener is called on that thread.

#include "app/shell/tray/TrayIcon.h"

#include <atomic>
#include <memory>
#include <string>

namespace kw {

class XEmbedTray : public TrayIcon {
public:
    // `display`: the X display's name; empty for $DISPLAY.
    explicit XEmbedTray(TrayListener& listener, std::string display = {});
    ~XEmbedTray() override;

    void Show(std::vector<TrayPixmap> pictures, const std::wstring& tooltip) override;
    // The menu is the program's own (TrayListener::OnTrayMenu).
    void SetMenu(std::vector<TrayMenuEntry>) override {}
    void Remove() override;
    // A tray manager has taken the icon's window in.
    bool HostShows() const override { return hostShows_.load(); }

    // The icon's X window while shown (0 otherwise).
    unsigned long IconWindow() const { return iconWindow_.load(); }

private:
    struct Client;

    TrayListener& listener_;
    std::atomic<bool> hostShows_{false};
    std::atomic<unsigned long> iconWindow_{0};
    std::unique_ptr<Client> client_;
};

} // namespace kw
