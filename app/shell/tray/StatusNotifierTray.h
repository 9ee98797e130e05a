#pragma once

// The tray icon as a StatusNotifierItem on the session bus, its menu exported beside it as a
// com.canonical.dbusmenu object (the host draws the menu; a host that asks for a context menu
// instead gets the program's own, TrayListener::OnTrayMenu). The item registers with the bus's
// org.kde.StatusNotifierWatcher and registers again whenever a watcher appears; without a watcher,
// or without a bus, no host shows it. The bus is served on a thread of its own: no call here waits
// for the bus, and the listener is called on that thread.

#include "app/shell/tray/TrayIcon.h"

#include <atomic>
#include <memory>
#include <string>

namespace kw {

class StatusNotifierTray : public TrayIcon {
public:
    static constexpr const char* kItemPath = "/StatusNotifierItem";
    static constexpr const char* kMenuPath = "/MenuBar";
    static constexpr const char* kWatcherName = "org.kde.StatusNotifierWatcher";

    // `id`: the item's Id property. `busAddress`: a D-Bus address; empty for the user's session bus.
    StatusNotifierTray(TrayListener& listener, std::string id, std::string busAddress = {});
    ~StatusNotifierTray() override;

    void Show(std::vector<TrayPixmap> pictures, const std::wstring& tooltip) override;
    void SetMenu(std::vector<TrayMenuEntry> entries) override;
    void Remove() override;
    bool HostShows() const override { return hostShows_.load(); }

    // The bus name the item owns while it is shown ("org.kde.StatusNotifierItem-<pid>-<n>").
    const std::string& BusName() const { return busName_; }

private:
    struct Service;

    TrayListener& listener_;
    std::string busName_;
    std::atomic<bool> hostShows_{false};
    std::unique_ptr<Service> service_;
};

} // namespace kw
