#pragma once

// The host's side of re-assigned keys, put together: the key handler listening to the filter, the
// host functions it hands types 8 to 11 to, and the device link's macro queue it posts macros to.
// The program makes one when the host route has a filter and a virtual device.

#include "app/device/hostroute/FilterMonitor.h"
#include "app/device/hostroute/Kbvirt.h"
#include "app/device/link/DeviceLink.h"
#include "app/keys/HostFunctions.h"
#include "app/keys/HostKeyStore.h"
#include "app/keys/HostShell.h"
#include "app/keys/HostWindow.h"
#include "app/keys/KeyHandler.h"
#include "app/keys/LinkMacroQueue.h"
#include "app/keys/MacroPlayer.h"
#include "base/clipboard/Clipboard.h"

namespace kw {

class HostKeys {
public:
    HostKeys(Kbvirt& kbvirt, HidUsbFilter::FilterMonitor& filter, HostKeyStore& store, DeviceLink& link,
             MacroPlayer& player, HostWindow& window, HostShell& shell, Clipboard& clipboard);
    ~HostKeys();
    HostKeys(const HostKeys&) = delete;
    HostKeys& operator=(const HostKeys&) = delete;

    // The handler listens to the filter from now on.
    void Listen();
    // The window's current profile and layer become the watched keys (user-interface thread).
    bool ApplyProfile();
    // Nothing stays pressed or watched.
    void Shutdown();

    KeyHandler& Handler() { return handler_; }

private:
    LinkMacroQueue queue_;
    KeyHandler handler_;
    HostFunctions functions_;
    bool shutDown_ = false;
};

} // namespace kw
