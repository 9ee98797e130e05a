#pragma once

// How a window's mouse messages reach its top-level controls: the hover control (the last one under
// the pointer that takes mouse input), the press that follows the pointer out of its control, mouse
// capture and tracking, double clicks, the wheel, deactivation, and dragging the window from where no
// control takes the press.

#include "ui/framework/WinTypes.h"

#include <atomic>

namespace vellum {

class ControlList;
class KeyboardFocus;
class MControl;
class PaintManager;

class MouseRouter {
public:
    MouseRouter(PaintManager& host, ControlList& controls, KeyboardFocus& focus)
        : host_(host), controls_(controls), focus_(focus) {}

    MControl* Hover() const { return hover_; }
    // Forgets the hover control; ForgetHover also ends a press that went to it.
    void ClearHover() { hover_ = nullptr; }
    void ForgetHover() {
        hover_ = nullptr;
        pressed_ = false;
    }
    void SetWindowDrag(int on) { windowDrag_ = on; }
    int GetWindowDrag() const { return windowDrag_; }

    void OnMouseMove(WPARAM keys, CPoint pt);
    void OnMouseLeave();
    void OnButtonDown(bool left, WPARAM keys, CPoint pt);
    void OnButtonUp(bool left, WPARAM keys, CPoint pt);
    void OnDoubleClick(bool left, WPARAM keys, CPoint pt);
    void OnMouseWheel(WPARAM wParam, LPARAM lParam);
    void OnDeactivate();

private:
    // The hover control becomes pressed and focused, gets the press through `handler` and the mouse is
    // captured.
    void Press(MControl* hover, int (MControl::*handler)(unsigned, CPoint), unsigned keys, CPoint pt);

    PaintManager& host_;
    ControlList& controls_;
    KeyboardFocus& focus_;
    std::atomic<MControl*> hover_ = nullptr;
    bool pressed_ = false;
    bool captured_ = false;
    bool tracking_ = false;
    std::atomic<int> windowDrag_ = 1;
};

} // namespace vellum
