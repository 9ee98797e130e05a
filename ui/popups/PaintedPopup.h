#pragma once

// A top-level window without controls that draws all of itself into a client-sized ARGB32 picture on
// each paint and presents it; it never takes the focus. The tip balloon, the loading window and the
// drop shadow are made this way.

#include "ui/framework/CairoPtr.h"
#include "ui/framework/MWindow.h"

#include <cairo.h>

namespace vellum {

class PaintedPopup : public MWindow {
public:
    ~PaintedPopup() override;
    LRESULT OnWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

    // Creates the hidden popup (with `exStyle` added to a topmost tool window that never activates).
    HWND CreatePopup(HWND owner, const wchar_t* title, CRect rect, DWORD exStyle = 0);
    void CloseWindow() { PostMessageW(WM_CLOSE, 0, 0); }

    // Paints the whole client now into a new picture and returns it (tests read it).
    CairoSurface Render();

protected:
    // Draws the client area (`size`) into `cr`, which starts fully transparent.
    virtual void PaintPopup(cairo_t* cr, CSize size) = 0;
    virtual void OnPopupTimer(UINT) {}
};

} // namespace vellum
