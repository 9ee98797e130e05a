/*
 * Keeps a window's focus control in an atomic pointer and routes keys and Tab navigation through
 * it. Set swaps the pointer and tells the old control, then the new one. PreTranslateMessage
 * catches Tab on the host's paint window and calls Move, which walks a snapshot of the top-level
 * controls. OnKeyDown offers keys to the hovered control, then to each top-level control.
 */
#include "ui/framework/KeyboardFocus.h"

#include "ui/framework/ControlList.h"
#include "ui/framework/InputEvents.h"
#include "ui/framework/MControl.h"
#include "ui/framework/PaintManager.h"

#include <vector>

namespace vellum {

void KeyboardFocus::Set(MControl* control) {
    // Runs before the comparison, so text input is ended even when the focus does not change.
    host_.EndTextInputOutside(control);
    MControl* previous = focus_.exchange(control);
    if (previous == control) {
        return;
    }
    if (previous) {
        previous->SetControlFocus(0);
    }
    if (control) {
        control->SetControlFocus(1);
    }
}

void KeyboardFocus::LoseUnless(MControl* pressed) {
    // Clears the pointer before telling the control, so the control already sees itself without
    // focus.
    if (MControl* focus = focus_; focus && focus != pressed) {
        focus_ = nullptr;
        focus->SetControlFocus(0);
    }
}

int KeyboardFocus::OnKeyDown(UINT vk, MControl* hover) {
    const unsigned modifiers = CurrentModifierValue();
    if (hover && hover->OnKeyDown(vk, 1, modifiers)) {
        return 1;
    }
    // The first control that handles the key stops the search.
    return controls_.FindFirst([&](MControl* c) { return c->OnKeyDown(vk, 1, modifiers) != 0; }) ? 1 : 0;
}

bool KeyboardFocus::Move(bool forward) {
    std::vector<MControl*> list = controls_.Snapshot();
    if (list.empty()) {
        return false;
    }
    const int n = static_cast<int>(list.size());
    int start = -1;
    for (int i = 0; i < n; ++i) {
        // start stays -1 when nothing is focused, so forward begins at index 0 and backward at the
        // last index.
        if (list[i] == focus_) {
            start = i;
        }
    }
    for (int step = 1; step <= n; ++step) {
        // Adding 2n keeps the value non-negative. Example: n 4, start 2, backward step 1 gives
        // (2-1+8)%4 = 1. With no focus, backward step 1 gives (0-1+8)%4 = 3.
        const int i = forward ? (start + step) % n : ((start < 0 ? 0 : start) - step + 2 * n) % n;
        MControl* c = list[i];
        if (c->IsVisible() && c->IsEnabled() && c->IsTabStop()) {
            // Reaching the current focus as the only eligible stop means nothing moves and the Tab
            // is not consumed.
            if (c == focus_) {
                return false;
            }
            Set(c);
            return true;
        }
    }
    return false;
}

int KeyboardFocus::PreTranslateMessage(const MSG& msg) {
    if (msg.hwnd != host_.GetPaintWnd() || (msg.message != WM_KEYDOWN && msg.message != WM_SYSKEYDOWN) ||
        msg.wParam != VK_TAB) {
        return 0;
    }
    // Ctrl+Tab and Alt+Tab are left to other handlers.
    if (IsKeyDown(VK_CONTROL) || IsKeyDown(VK_MENU)) {
        return 0;
    }
    return Move(!IsKeyDown(VK_SHIFT)) ? 1 : 0;
}

} // namespace vellum
