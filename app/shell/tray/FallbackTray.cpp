#include "app/shell/tray/FallbackTray.h"

namespace kw {

FallbackTray::FallbackTray(TrayListener& listener, std::string id, std::string busAddress,
                           std::string display)
    : listener_(listener), notifier_(notifierRelay_, std::move(id), std::move(busAddress)),
      xembed_(xembedRelay_, std::move(display)) {}

FallbackTray::~FallbackTray() {
    Remove();
}

void FallbackTray::Relay::OnTrayShown(bool shown) {
    if (chooses_) {
        owner_.Choose();
    }
    owner_.listener_.OnTrayShown(shown || owner_.HostShows());
}

void FallbackTray::Show(std::vector<TrayPixmap> pictures, const std::wstring& tooltip) {
    {
        std::lock_guard guard(lock_);
        pictures_ = pictures;
        tooltip_ = tooltip;
        shown_ = true;
        if (xembedShown_) {
            xembed_.Show(pictures_, tooltip_);
        }
    }
    // The notifier reports whether a host shows it; the X tray follows from that (Choose).
    notifier_.Show(std::move(pictures), tooltip);
}

void FallbackTray::SetMenu(std::vector<TrayMenuEntry> entries) {
    notifier_.SetMenu(std::move(entries));
}

// On the notifier's thread.
void FallbackTray::Choose() {
    std::lock_guard guard(lock_);
    if (!shown_) {
        return;
    }
    if (notifier_.HostShows()) {
        if (xembedShown_) {
            xembed_.Remove();
            xembedShown_ = false;
        }
    } else if (!xembedShown_) {
        xembed_.Show(pictures_, tooltip_);
        xembedShown_ = true;
    }
}

void FallbackTray::Remove() {
    {
        std::lock_guard guard(lock_);
        shown_ = false;
    }
    // The notifier's thread may be choosing: it ends first, without the lock held here.
    notifier_.Remove();
    std::lock_guard guard(lock_);
    xembed_.Remove();
    xembedShown_ = false;
}

} // namespace kw
