/*
 * Implements a borderless, topmost tool window that floats without taking activation. When shown,
 * it is pulled inside the work area around it and takes the popup grab. A press outside its client
 * area, Esc or its own deactivation calls BeginClose. `closing_` ties these together: ShowWindow
 * clears it, BeginClose sets it once while releasing the grab and posting WM_CLOSE, and
 * OnWindowMessage swallows input while it is set. The static PlaceInside and KeepInside work out
 * on-screen rectangles one axis at a time.
 */
#include "ui/popups/MPopupWnd.h"

#include "ui/framework/WindowApi.h"

#include <algorithm>

namespace vellum {

HWND MPopupWnd::Create(HWND owner, CRect rect, const wchar_t* title) {
    // Each side is forced to at least one pixel, so an empty or inverted request such as
    // (10,10,10,10) becomes (10,10,11,11).
    rect.right = std::max(rect.right, rect.left + 1);
    rect.bottom = std::max(rect.bottom, rect.top + 1);
    return MWindow::Create(owner, title, WS_POPUP, WS_EX_TOOLWINDOW | WS_EX_TOPMOST, rect);
}

int MPopupWnd::OnCreate(CREATESTRUCTW*) {
    // No caption and no border; a tool window only.
    SetWindowStyles(hwnd_, (GetStyle() & ~(WS_CAPTION | WS_THICKFRAME)) | WS_POPUP,
                    WS_EX_TOOLWINDOW | WS_EX_TOPMOST);
    return 0;
}

int MPopupWnd::OnInitDialog() {
    const int result = MDialog::OnInitDialog();
    // Runs after MDialog::OnInitDialog, so the base setup cannot leave window dragging switched on
    // for the popup.
    GetPaintManager().SetWindowDrag(0);
    return result;
}

int MPopupWnd::ShowWindow(int showCmd) {
    // Without a window there is nothing to show or hide, and the call reports 0.
    if (!hwnd_) {
        return 0;
    }
    if (showCmd == SW_HIDE) {
        // The grab is given back before hiding, so the pointer and keyboard return even though the
        // window still exists.
        ReleasePopupGrab(hwnd_);
        return vellum::ShowWindow(hwnd_, SW_HIDE);
    }
    const CRect now = GetWindowRect();
    // Example: a 200-wide window at left 1900 in a work area ending at 1920 becomes left min(1900,
    // 1720) = 1720; it is moved without a repaint because it is about to be shown anyway.
    const CRect inside = KeepInside(now, GetWorkArea(now));
    if (inside != now) {
        MoveWindow(inside, false);
    }
    // A popup that was closing and is shown again takes input once more.
    closing_ = false;
    // Shown without activation so the focus stays with the owner; the grab is taken only once the
    // window is visible.
    const int shown = vellum::ShowWindow(hwnd_, SW_SHOWNOACTIVATE);
    SetPopupGrab(hwnd_);
    return shown;
}

int MPopupWnd::SendMessageToParent(unsigned code, unsigned wParam, long lParam) {
    return parentObject_ ? static_cast<int>(parentObject_->OnBaseMessage(0, code, wParam, lParam)) : 0;
}

long MPopupWnd::OnUserCloseWindow(unsigned wParam, long lParam) {
    // Posted rather than closed at once, so the close runs after the current message has returned.
    PostMessageW(WM_CLOSE, wParam, lParam);
    return 1;
}

int MPopupWnd::OnPopupKey(unsigned vk) {
    if (vk == VK_ESCAPE) {
        BeginClose();
        return 1;
    }
    return 0;
}

void MPopupWnd::BeginClose() {
    // The guard makes repeated triggers, such as an outside press followed by deactivation,
    // release the grab and post WM_CLOSE only once.
    if (!closing_) {
        closing_ = true;
        ReleasePopupGrab(hwnd_);
        CloseWindow();
    }
}

LRESULT MPopupWnd::OnWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK: {
        const CPoint pt(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        // The point is in client coordinates; a press outside the client, or any press while
        // closing, is consumed here and never reaches MDialog.
        if (closing_ || !GetClientRect().PtInRect(pt)) {
            // The press that dismisses a popup goes nowhere else.
            BeginClose();
            return 0;
        }
        break;
    }
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
    case WM_MOUSEMOVE:
    case WM_MOUSEWHEEL:
        if (closing_) {
            return 0;
        }
        break;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        // Subclasses override OnPopupKey; a nonzero result means the key was used and is not
        // passed on.
        if (closing_ || OnPopupKey(static_cast<unsigned>(wParam))) {
            return 0;
        }
        break;
    case WM_ACTIVATE:
        // A wParam of 0 means this popup itself is being deactivated.
        if (wParam == 0) {
            BeginClose();
            return 0;
        }
        break;
    case WM_DESTROY:
        // Covers destruction that did not go through BeginClose, so the grab is never left behind.
        ReleasePopupGrab(hwnd_);
        break;
    default:
        break;
    }
    return MDialog::OnWindowMessage(msg, wParam, lParam);
}

namespace {

// One axis: start at `anchor` going forward when it fits, else end there, else lie against the edge.
int PlaceAxis(int anchor, int size, int low, int high) {
    // Example on a 0..1000 axis with size 200: anchor 500 gives 500; anchor 900 does not fit
    // forward and gives 700; anchor 100 fits neither way and gives max(0, 800) = 800.
    if (anchor + size <= high) {
        return std::max(anchor, low);
    }
    if (anchor - size >= low) {
        return anchor - size;
    }
    return std::max(low, high - size);
}

// Example: start 950, size 100, range 0..1000 gives 900; when size exceeds the range, `low` wins,
// so the window starts at the near edge.
int KeepAxis(int start, int size, int low, int high) {
    return std::max(low, std::min(start, high - size));
}

} // namespace

CRect MPopupWnd::PlaceInside(CPoint anchor, CSize size, CRect monitor) {
    const int x = PlaceAxis(anchor.x, size.cx, monitor.left, monitor.right);
    const int y = PlaceAxis(anchor.y, size.cy, monitor.top, monitor.bottom);
    return CRect(x, y, x + size.cx, y + size.cy);
}

CRect MPopupWnd::KeepInside(CRect rect, CRect monitor) {
    const int x = KeepAxis(rect.left, rect.Width(), monitor.left, monitor.right);
    const int y = KeepAxis(rect.top, rect.Height(), monitor.top, monitor.bottom);
    return CRect(x, y, x + rect.Width(), y + rect.Height());
}

} // namespace vellum
