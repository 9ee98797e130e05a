/*
 * Assembles the host's key handling: the handler, its macro queue on the device link and the host
 * functions, whose profile switches call back into the handler.
 */
#include "app/keys/HostKeys.h"

namespace kw {

// Members are built in declaration order, so queue_ exists before handler_ takes it.
HostKeys::HostKeys(Kbvirt& kbvirt, HidUsbFilter::FilterMonitor& filter, HostKeyStore& store, DeviceLink& link,
                   MacroPlayer& player, HostWindow& window, HostShell& shell, Clipboard& clipboard)
    : queue_(link), handler_(kbvirt, filter, store, queue_, player, window),
      functions_(store, shell, clipboard, kbvirt, window, [this] { handler_.ApplyProfile(); }) {
    handler_.SetHostFunctions(&functions_);
}

HostKeys::~HostKeys() {
    Shutdown();
}

void HostKeys::Listen() {
    handler_.Listen();
}

bool HostKeys::ApplyProfile() {
    return !shutDown_ && handler_.ApplyProfile();
}

// The flag makes the destructor's call do nothing after an explicit Shutdown, and makes
// ApplyProfile return false afterwards.
void HostKeys::Shutdown() {
    if (shutDown_) {
        return;
    }
    shutDown_ = true;
    handler_.Shutdown();
}

} // namespace kw
