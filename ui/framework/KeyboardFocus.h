#pragma once

// A window's focus and keys: which top-level control has the focus, Tab and Shift+Tab moving it among
// the focusable ones, and key presses offered first to the control under the mouse, then to each
// top-level control in order.

#include "ui/framework/WinTypes.h"

#include <atomic>

namespace vellum {

class ControlList;
class MControl;
class PaintManager;

class KeyboardFocus {
public:
    KeyboardFocus(PaintManager& host, ControlList& controls) : host_(host), controls_(controls) {}

    MControl* Get() const { return focus_; }
    // The previous focus control loses the focus, the new one gets it.
    void Set(MControl* control);
    // Forgets the focus control without telling it.
    void Forget() { focus_ = nullptr; }
    // A press elsewhere: the focus control loses the focus unless it is `pressed`.
    void LoseUnless(MControl* pressed);

    // WM_KEYDOWN: 1 when a control handled the key.
    int OnKeyDown(UINT vk, MControl* hover);
    // Tab navigation: 1 when the message moved the focus (and is consumed).
    int PreTranslateMessage(const MSG& msg);

private:
    bool Move(bool forward);

    PaintManager& host_;
    ControlList& controls_;
    std::atomic<MControl*> focus_ = nullptr;
};

} // namespace vellum
