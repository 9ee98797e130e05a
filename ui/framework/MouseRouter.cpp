/*
 * Routes a window's mouse messages to its top-level controls through a single hover control.
 * OnMouseMove keeps the hover control while it still accepts the pointer. Otherwise it passes the
 * move to every control and picks the last visible, responsive one under the pointer. A button
 * down presses the hover control, focuses it and captures the mouse; the matching button up
 * releases capture and goes to that same control. pressed_, captured_ and tracking_ carry this
 * state between messages, so a press stays with its control until a button up, a deactivation or
 * ForgetHover. When no control takes a left press and window dragging is on, the press becomes a
 * drag of the window by its caption.
 */
#include "ui/framework/MouseRouter.h"

#include "ui/framework/ControlList.h"
#include "ui/framework/KeyboardFocus.h"
#include "ui/framework/MControl.h"
#include "ui/framework/PaintManager.h"
#include "ui/framework/WindowApi.h"

#include <cstdlib>
#include <mutex>

namespace vellum {

namespace {

// A point outside any client area; controls given it drop their hover or pressed look.
constexpr CPoint kNowhere(-1, -1);

// Null never accepts. The control's own OnCheckMouseResponse has the last word after the
// visibility, response and rectangle checks.
bool Accepts(MControl* c, unsigned keys, CPoint pt) {
    return c && c->IsVisible() && c->GetRresponse() && c->PtInRect(pt) && c->OnCheckMouseResponse(keys, pt);
}

} // namespace

void MouseRouter::OnMouseMove(WPARAM keys, CPoint pt) {
    // Leave and hover tracking is requested once; OnMouseLeave and OnDeactivate clear the flag, so
    // the next move requests it again.
    if (!tracking_) {
        TrackMouseEvent(host_.GetPaintWnd(), TME_LEAVE | TME_HOVER, HOVER_DEFAULT_MS);
        tracking_ = true;
    }
    const unsigned k = static_cast<unsigned>(keys);
    MControl* hover = hover_;
    // While the hover control still accepts, only it gets the move and the other controls are not
    // walked.
    if (hover && Accepts(hover, k, pt)) {
        hover->OnMouseMove(k, pt);
        return;
    }
    host_.HideTooltip();
    if (pressed_) {
        // The pressed control follows the pointer out of its rectangle (drags, buttons that un-press).
        if (hover) {
            hover->OnMouseMove(k, pt);
        }
        return;
    }
    MControl* found = nullptr;
    // The list's lock is held for the whole walk.
    std::lock_guard guard(controls_.Lock());
    // Every control gets the move, so those the pointer left can drop their hover look. The last
    // match wins, so among overlapping controls the later one in the list becomes hover.
    controls_.ForEach([&](MControl* c) {
        c->OnMouseMove(k, pt);
        if (c->IsVisible() && c->GetRresponse() && c->PtInRect(pt)) {
            found = c;
        }
    });
    hover_ = found;
}

void MouseRouter::OnMouseLeave() {
    host_.HideTooltip();
    tracking_ = false;
    if (pressed_) {
        return;
    }
    // The exchange reads and clears hover in one step.
    if (MControl* hover = hover_.exchange(nullptr)) {
        hover->OnMouseMove(0, kNowhere);
    }
}

void MouseRouter::Press(MControl* hover, int (MControl::*handler)(unsigned, CPoint), unsigned keys,
                        CPoint pt) {
    pressed_ = true;
    // Focus moves before the handler runs; capture follows, so the button up still arrives when
    // the pointer leaves the window.
    focus_.Set(hover);
    (hover->*handler)(keys, pt);
    SetCapture(host_.GetPaintWnd());
    captured_ = true;
}

void MouseRouter::OnButtonDown(bool left, WPARAM keys, CPoint pt) {
    const unsigned k = static_cast<unsigned>(keys);
    // A press without a move before it (a synthetic click) still finds its control.
    if (!Accepts(hover_, k, pt) && !pressed_) {
        OnMouseMove(keys, pt);
    }
    MControl* hover = hover_;
    // A press outside the control that holds text input ends that input.
    if (MControl* input = host_.GetTextInput(); input && !input->GetRect().PtInRect(pt)) {
        host_.SetTextInput(nullptr);
    }
    focus_.LoseUnless(hover);
    if (Accepts(hover, k, pt)) {
        Press(hover, left ? &MControl::OnLButtonDown : &MControl::OnRButtonDown, k, pt);
        return;
    }
    if (left && windowDrag_) {
        ReleaseCapture();
        captured_ = false;
        CPoint screen = pt;
        // WM_NCLBUTTONDOWN with HTCAPTION at a screen point makes the window treat the press as a
        // press on its title bar, which starts a move.
        ClientToScreen(host_.GetPaintWnd(), screen);
        vellum::SendMessageW(host_.GetPaintWnd(), WM_NCLBUTTONDOWN, static_cast<WPARAM>(HTCAPTION),
                             MAKELPARAM(screen.x, screen.y));
    }
}

void MouseRouter::OnButtonUp(bool left, WPARAM keys, CPoint pt) {
    const unsigned k = static_cast<unsigned>(keys);
    if (captured_) {
        ReleaseCapture();
        captured_ = false;
    }
    pressed_ = false;
    MControl* hover = hover_;
    if (hover && hover->IsVisible() && hover->GetRresponse()) {
        if (left) {
            hover->OnLButtonUp(k, pt);
        } else {
            hover->OnRButtonUp(k, pt);
        }
        // The pointer has left the control it was released on, so that control stops being hover,
        // unless the handler has already changed hover_.
        if (hover_ == hover && !hover->PtInRect(pt)) {
            hover_ = nullptr;
        }
    }
}

void MouseRouter::OnDoubleClick(bool left, WPARAM keys, CPoint pt) {
    const unsigned k = static_cast<unsigned>(keys);
    if (!Accepts(hover_, k, pt)) {
        OnMouseMove(keys, pt);
    }
    MControl* hover = hover_;
    if (!Accepts(hover, k, pt)) {
        return;
    }
    Press(hover, left ? &MControl::OnLButtonDblClk : &MControl::OnRButtonDblClk, k, pt);
}

void MouseRouter::OnMouseWheel(WPARAM wParam, LPARAM lParam) {
    const int delta = GET_WHEEL_DELTA_WPARAM(wParam);
    CPoint pt(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
    ScreenToClient(host_.GetPaintWnd(), pt);
    // A positive delta turns the wheel away from the user. With a delta of -240 the flag is 1 and
    // there are 2 notches; a delta smaller than WHEEL_DELTA gives 0 notches and nothing scrolls.
    const unsigned down = delta <= 0 ? 1 : 0;
    const int notches = std::abs(delta) / WHEEL_DELTA;
    for (int i = 0; i < notches; ++i) {
        MControl* hover = hover_;
        // On each notch the hover control gets first chance; otherwise the first control in the
        // list that handles the scroll takes it.
        if (hover && hover->OnScroll(1, down, pt)) {
            continue;
        }
        controls_.FindFirst([&](MControl* c) { return c->OnScroll(1, down, pt) != 0; });
    }
}

void MouseRouter::OnDeactivate() {
    tracking_ = false;
    if (captured_) {
        ReleaseCapture();
    }
    captured_ = false;
    MControl* hover = hover_.exchange(nullptr);
    // A press still held is ended with a left button up at kNowhere; otherwise the hover control
    // is only told that the pointer left.
    if (pressed_) {
        pressed_ = false;
        if (hover) {
            hover->OnLButtonUp(0, kNowhere);
        }
    } else if (hover) {
        hover->OnMouseMove(0, kNowhere);
    }
}

} // namespace vellum
