/*
 * Runs a captionless dialog window whose contents are drawn and routed by an embedded PaintManager
 * (paint_), with an optional drop shadow and a balloon tip. OnWindowMessage first hands each
 * window message to the matching handler, then offers it to paint_, and falls back to
 * DefWindowProcW only when paint_ returns 0. Creation goes through OnCreate (style change), then
 * OnInitDialog, which binds paint_ to the window before InitUI builds the controls. Opacity and
 * colour key are kept in fields and reapplied on every resize through ApplyTranslucency. Controls
 * created or added here belong to paint_ and get this dialog as their parent.
 */
#include "ui/framework/MDialog.h"

#include "ui/framework/MControl.h"
#include "ui/framework/WindowApi.h"
#include "ui/framework/WindowSystem.h"
#include "ui/popups/MAirBladder.h"
#include "ui/popups/MShadow.h"

namespace vellum {

MDialog::MDialog() = default;

MDialog::~MDialog() {
    // The window is destroyed here only if it still exists, so deleting an already destroyed
    // dialog does not touch a dead handle.
    if (hwnd_ && IsWindow(hwnd_)) {
        DestroyWindow();
    }
}

long MDialog::OnBaseMessage(unsigned id, unsigned code, unsigned wParam, long lParam) {
    return OnMessage(id, code, wParam, lParam);
}

long MDialog::OnControlUpdate(CRect rect, int redraw, MControl* control) {
    return paint_.OnControlUpdate(rect, redraw, control);
}

int MDialog::OnCreate(CREATESTRUCTW*) {
    // No caption and no sizing border: the dialog draws all of itself.
    const DWORD style = (GetStyle() & 0xFF3BFFFF) | 0x06000008;
    SetWindowStyles(hwnd_, style, GetExStyle());
    return 0;
}

int MDialog::OnInitDialog() {
    // paint_ must be bound to the window before InitUI, because the controls created there are
    // handed to paint_.
    paint_.Init(hwnd_, this);
    client_ = GetClientRect();
    InitUI(client_);
    return 1;
}

void MDialog::OnDestroyMessage(HWND hwnd) {
    // The paint data is released only when the destroyed window is the one paint_ draws into.
    if (paint_.GetPaintWnd() == hwnd) {
        paint_.DestroyData();
    }
    PostNcDestroy();
}

int MDialog::OnSize(unsigned type, int, int) {
    // A minimize reports a zero client size, so layout is skipped instead of shrinking the
    // controls to nothing.
    if (type == SIZE_MINIMIZED || !hwnd_) {
        return 0;
    }
    ApplyTranslucency();
    client_ = GetClientRect();
    // Layout runs only for a client area of at least 2×2 pixels.
    if (client_.Width() > 1 && client_.Height() > 1) {
        UISize(client_);
    }
    InvalidateRect(nullptr, true);
    return 0;
}

int MDialog::CreateShadow(int show, bool) {
    // The shadow is created on first use; the shadow setters below return 0 until this has run.
    if (!shadow_) {
        shadow_ = std::make_unique<MShadow>();
    }
    shadow_->ShowShadow(show);
    return shadow_->Create(&paint_);
}

int MDialog::SetSize(int size) {
    return shadow_ ? shadow_->SetSize(size) : 0;
}

int MDialog::SetSharpness(unsigned sharpness) {
    return shadow_ ? shadow_->SetSharpness(sharpness) : 0;
}

int MDialog::SetDarkness(unsigned darkness) {
    return shadow_ ? shadow_->SetDarkness(darkness) : 0;
}

int MDialog::SetPosition(int x, int y) {
    return shadow_ ? shadow_->SetPosition(x, y) : 0;
}

int MDialog::SetShadowColor(COLORREF color) {
    if (!shadow_) {
        return 0;
    }
    shadow_->SetColor(color);
    return 1;
}

int MDialog::SetShadowImage(const std::wstring& file, CRect corner) {
    if (!shadow_) {
        return 0;
    }
    shadow_->SetShadowCorner(corner);
    return shadow_->SetImage(file);
}

int MDialog::SetShadowShow(int show) {
    if (!shadow_) {
        return 0;
    }
    shadow_->ShowShadow(show);
    return 1;
}

int MDialog::SetAirBladderMsg(const std::wstring& text, CPoint anchor, int type) {
    // An anchor with a zero x or y coordinate is refused. The anchor arrives in client coordinates
    // and is converted to screen coordinates before the balloon uses it.
    if (anchor.x == 0 || anchor.y == 0 || !hwnd_) {
        return 0;
    }
    if (!bladder_) {
        bladder_ = std::make_unique<MAirBladder>();
    }
    ClientToScreen(anchor);
    return bladder_->SetAirBladderMsg(text, anchor, static_cast<AIRBLADDER_TYPE>(type), kBladderModeShow,
                                      hwnd_);
}

void MDialog::SetOpacity(int opacity) {
    opacity_ = opacity;
    ApplyTranslucency();
}

void MDialog::SetColorKey(COLORREF key) {
    colorKey_ = key;
    ApplyTranslucency();
}

void MDialog::ApplyTranslucency() {
    if (!hwnd_) {
        return;
    }
    // Any opacity below 255 makes the window layered and clears the colour key; a negative opacity
    // is passed as 0.
    if (opacity_ < 255) {
        ModifyExStyle(0, WS_EX_LAYERED);
        WindowSystem::Get().SetOpacity(hwnd_, static_cast<unsigned>(std::max(0, opacity_)));
        WindowSystem::Get().SetColorKey(hwnd_, std::nullopt);
    } else {
        // 0x00FFFFFF stands for no key.
        const bool keyed = colorKey_ != COLORREF(0x00FFFFFF);
        WindowSystem::Get().SetColorKey(hwnd_, keyed ? std::optional<COLORREF>(colorKey_) : std::nullopt);
    }
    InvalidateRect(nullptr, true);
}

CPoint MDialog::GetAirBladderPoint(MControl* control, unsigned side) {
    if (!control) {
        return {};
    }
    const CRect r = control->GetRect();
    // Side 0 is the left edge, side 1 the centre, and any other value the right edge, always at
    // the bottom. For example, rect 10..50 with bottom 30 and side 1 gives (30, 30).
    const int x = side == 0 ? r.left : side == 1 ? (r.left + r.right) / 2 : r.right;
    return {x, r.bottom};
}

void MDialog::OnMinimize() {
    ShowWindow(SW_MINIMIZE);
}

void MDialog::OnMaximize() {
    ShowWindow(vellum::IsZoomed(hwnd_) ? SW_RESTORE : SW_SHOWMAXIMIZED);
}

long MDialog::OnUserCloseWindow(unsigned wParam, long lParam) {
    // The close is posted rather than handled at once, so the current message finishes before
    // WM_CLOSE is processed.
    PostMessageW(WM_CLOSE, wParam, lParam);
    return 1;
}

MControl* MDialog::CreateArea(const wchar_t* className, unsigned id, CRect rect, const wchar_t* text, int a,
                              int b) {
    return paint_.CreateArea(this, className, id, rect, text, a, b);
}

MControl* MDialog::CreateControl(const wchar_t* className, unsigned id, CRect rect, const wchar_t* text,
                                 int a, int b) {
    return paint_.CreateControl(this, className, id, rect, text, a, b);
}

// The parent is set here because a control added from outside may have been built with a different
// parent.
MControl* MDialog::AddControl(std::unique_ptr<MControl> control, unsigned list) {
    if (control) {
        control->SetParent(this);
    }
    return paint_.AddControl(std::move(control), list);
}

int MDialog::PreTranslateMessage(MSG* msg) {
    return msg ? paint_.PreTranslateMessage(*msg) : 0;
}

LRESULT MDialog::OnWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    const int x = GET_X_LPARAM(lParam);
    const int y = GET_Y_LPARAM(lParam);
    const unsigned keys = static_cast<unsigned>(wParam);
    switch (msg) {
    case WM_CREATE:
        // A -1 from OnCreate is returned straight away, which makes window creation fail.
        if (OnCreate(reinterpret_cast<CREATESTRUCTW*>(lParam)) == -1) {
            return -1;
        }
        break;
    case WM_DESTROY:
        OnDestroy();
        break;
    case WM_SIZE:
        OnSize(static_cast<unsigned>(wParam), x, y);
        break;
    case WM_PAINT:
        OnPaint();
        break;
    case WM_CLOSE:
        OnClose();
        break;
    case WM_WINDOWPOSCHANGING:
        OnWindowPosChanging();
        break;
    case WM_WINDOWPOSCHANGED:
        OnWindowPosChanged();
        break;
    case WM_NCACTIVATE:
        OnNcActivate(static_cast<int>(wParam));
        break;
    case WM_TIMER:
        OnTimer(static_cast<unsigned>(wParam));
        break;
    case WM_MOUSEMOVE:
        OnMouseMove(keys, x, y);
        break;
    case WM_MOUSELEAVE:
        OnMouseLeave();
        break;
    case WM_MOUSEHOVER:
        OnMouseHover(keys, x, y);
        break;
    case WM_MOUSEWHEEL:
        OnMouseWheel(keys, x, y);
        break;
    case WM_LBUTTONDOWN:
        OnLButtonDown(keys, x, y);
        break;
    case WM_LBUTTONUP:
        OnLButtonUp(keys, x, y);
        break;
    case WM_LBUTTONDBLCLK:
        OnLButtonDblClk(keys, x, y);
        break;
    case WM_RBUTTONDOWN:
        OnRButtonDown(keys, x, y);
        break;
    case WM_RBUTTONUP:
        OnRButtonUp(keys, x, y);
        break;
    case WM_RBUTTONDBLCLK:
        OnRButtonDblClk(keys, x, y);
        break;
    case WM_KEYDOWN:
        // wParam is passed as the key code, the repeat count is always 1, and lParam is passed as
        // the modifiers.
        OnKeyDown(keys, 1, static_cast<unsigned>(lParam));
        break;
    case WM_GETMINMAXINFO:
        OnGetMinMaxInfo(reinterpret_cast<MINMAXINFO*>(lParam));
        break;
    case WM_ERASEBKGND:
        // Returning nonzero reports the background as erased, so neither paint_ nor DefWindowProcW
        // erases it.
        return 1;
    case WM_USER_CLOSE_WINDOW:
        return OnUserCloseWindow(static_cast<unsigned>(wParam), static_cast<long>(lParam));
    default:
        break;
    }
    // The handler switch above does not end handling: paint_ still sees each message, and its
    // nonzero result replaces default processing.
    if (const LRESULT handled = paint_.OnWindowMessage(msg, wParam, lParam)) {
        return handled;
    }
    return DefWindowProcW(hwnd_, msg, wParam, lParam);
}

} // namespace vellum
