#pragma once

// The tray icon wherever the desktop can show one: as a StatusNotifierItem, and while no host shows
// that, docked into an X system tray instead. The listener hears of activation, menu choices and
// the program's own menu from either; both never show at once.

#include "app/shell/tray/StatusNotifierTray.h"
#include "app/shell/tray/XEmbedTray.h"

#include <mutex>

namespace kw {

class FallbackTray : public TrayIcon {
public:
    // `busAddress` and `display`: see StatusNotifierTray and XEmbedTray.
    FallbackTray(TrayListener& listener, std::string id, std::string busAddress = {},
                 std::string display = {});
    ~FallbackTray() override;

    void Show(std::vector<TrayPixmap> pictures, const std::wstring& tooltip) override;
    void SetMenu(std::vector<TrayMenuEntry> entries) override;
    void Remove() override;
    bool HostShows() const override { return notifier_.HostShows() || xembed_.HostShows(); }

    const StatusNotifierTray& Notifier() const { return notifier_; }
    const XEmbedTray& XEmbed() const { return xembed_; }

private:
    // Passes the icon's events on; the notifier's reports also choose the tray.
    class Relay : public TrayListener {
    public:
        Relay(FallbackTray& owner, bool chooses) : owner_(owner), chooses_(chooses) {}
        void OnTrayActivate() override { owner_.listener_.OnTrayActivate(); }
        void OnTrayCommand(int id) override { owner_.listener_.OnTrayCommand(id); }
        void OnTrayMenu(int x, int y) override { owner_.listener_.OnTrayMenu(x, y); }
        void OnTrayShown(bool shown) override;

    private:
        FallbackTray& owner_;
        bool chooses_;
    };

    // The X tray while the notifier has no host, and not otherwise.
    void Choose();

    TrayListener& listener_;
    Relay notifierRelay_{*this, true};
    Relay xembedRelay_{*this, false};
    StatusNotifierTray notifier_;
    XEmbedTray xembed_;

    std::mutex lock_;
    std::vector<TrayPixmap> pictures_; // guarded by lock_
    std::wstring tooltip_;
    bool shown_ = false;
    bool xembedShown_ = false;
};

} // namespace kw
