#pragma once

// One page of the main window: it builds and owns its controls, speaks the current language, handles
// the notifications the window routes to it and follows the keyboard's connection. The window knows
// pages only through this interface; what a page shows is its own business.

#include "app/device/link/WorkerWindow.h"

namespace vellum {
class MDialog;
class MControl;
} // namespace vellum

namespace kw {

// The connection as the pages see it after each connection update.
struct ConnectionView {
    ConnectionState state = ConnectionState::NoKeyboard;
    int connectionKind = -1; // 0 cable, 1 and 2 the wireless ways, -1 none
    int deviceType = 0;      // the current model
};

class Page {
public:
    virtual ~Page() = default;

    // Creates the page's controls as children of `area` (a panel of `dialog`, hidden until the
    // page's tab is selected). Called once, on the user-interface thread.
    virtual void Build(vellum::MDialog& dialog, vellum::MControl& area) = 0;
    // The language changed: every text again.
    virtual void ReloadTexts() {}
    // A notification of one of the page's controls; non-zero when it was handled.
    virtual long OnNotify(unsigned id, unsigned code, unsigned wParam, long lParam) = 0;
    // After every connection update (user-interface thread).
    virtual void OnConnection(const ConnectionView& /*connection*/) {}
    // The page's tab was selected (true) or left (false).
    virtual void OnShown(bool /*shown*/) {}
};

} // namespace kw
