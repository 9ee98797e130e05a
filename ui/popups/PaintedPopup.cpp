/*
 * Implements the painted popup: CreatePopup makes a hidden, non-activating topmost tool window,
 * and each WM_PAINT calls Render, which has the subclass's PaintPopup draw a fresh client-sized
 * scaled surface that is then presented. Timers go to OnPopupTimer.
 */
#include "ui/popups/PaintedPopup.h"

#include "ui/framework/CairoPtr.h"
#include "ui/framework/DisplayScale.h"
#include "ui/framework/MRender.h"
#include "ui/framework/WindowApi.h"

#include <algorithm>

namespace vellum {

// Destroys the window only while the handle is still a live window.
PaintedPopup::~PaintedPopup() {
    if (hwnd_ && IsWindow(hwnd_)) {
        DestroyWindow();
    }
}

HWND PaintedPopup::CreatePopup(HWND owner, const wchar_t* title, CRect rect, DWORD exStyle) {
    // Keeps the window at least 1x1; a rect with left 10 and right 10 gets right 11.
    rect.right = std::max(rect.right, rect.left + 1);
    rect.bottom = std::max(rect.bottom, rect.top + 1);
    return Create(owner, title, WS_POPUP, WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE | exStyle,
                  rect);
}

CairoSurface PaintedPopup::Render() {
    const CRect client = GetClientRect();
    // The surface is at least 1x1 even for an empty client, while PaintPopup still receives the
    // real size.
    CairoSurface surface =
        MakeScaledSurface(CSize(std::max(1, client.Width()), std::max(1, client.Height())), CurrentScale());
    if (surface) {
        const CairoContext context = MakeCairoContext(surface.get());
        PaintPopup(context.get(), CSize(client.Width(), client.Height()));
        cairo_surface_flush(surface.get());
    }
    return surface;
}

LRESULT PaintedPopup::OnWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_PAINT: {
        const CRect area = BeginPaint(hwnd_);
        if (!area.IsRectEmpty()) {
            const CairoSurface surface = Render();
            if (surface) {
                Present(hwnd_, surface.get(), GetClientRect());
            }
        }
        return 0;
    }
    case WM_TIMER:
        OnPopupTimer(static_cast<UINT>(wParam));
        return 0;
    case WM_ERASEBKGND:
        // Skips erasing because each paint covers the whole client.
        return 1;
    default:
        return MWindow::OnWindowMessage(msg, wParam, lParam);
    }
}

} // namespace vellum
