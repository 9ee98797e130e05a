/*
 * Shows a borderless, topmost, non-activating popup with wrapped text near the pointer or just
 * below a rectangle of the owner window. Show measures the text with the same style that Paint
 * draws with, then creates or moves the window to fit, marks it dirty and shows it without taking
 * focus. Paint renders into a scaled cairo surface and presents it. The text stored in text_ is
 * the only state the two methods share.
 */
#include "ui/framework/ToolTipWindow.h"

#include "ui/framework/DisplayScale.h"
#include "ui/framework/MRender.h"
#include "ui/framework/Manager.h"
#include "ui/framework/TextLayouts.h"
#include "ui/framework/WindowApi.h"

#include <algorithm>

namespace vellum {

namespace {

TextStyle TipStyle() {
    return TextStyle{Manager::GetFontName(), 12, 0};
}

} // namespace

ToolTipWindow::~ToolTipWindow() {
    if (hwnd_ && IsWindow(hwnd_)) {
        DestroyWindow();
    }
}

void ToolTipWindow::Show(const std::wstring& text, CRect rect) {
    if (text.empty()) {
        Hide();
        return;
    }
    text_ = text;
    // The layout width leaves room for 8 pixels of padding, so w + 8 stays within kMaxWidth. The 8
    // and the 6 added to the height match the 4 and 3 pixel margins that Paint removes with
    // DeflateRect.
    PangoLayout* layout = TextLayouts::Get(TipStyle(), text, kMaxWidth - 8);
    int w = 0;
    int h = 0;
    pango_layout_get_pixel_size(layout, &w, &h);
    const int width = std::min(kMaxWidth, w + 8);
    const int height = h + 6;
    CPoint at = GetCursorPos();
    CRect ownerRect;
    // When the pointer is outside the owner, rect is read relative to the owner's window
    // rectangle. For example, an owner at (100,50) with rect.left 10 and rect.bottom 30 gives
    // (110,80), which becomes (110,100) after the 20 pixel drop.
    if (vellum::GetWindowRect(owner_, ownerRect) && !ownerRect.PtInRect(at)) {
        at = CPoint(ownerRect.left + rect.left, ownerRect.top + rect.bottom);
    }
    at.y += 20;
    // The first call creates the popup at its final size and later calls only move and resize it.
    // If creation leaves no handle, the check below skips invalidating and showing.
    if (!hwnd_) {
        Create(owner_, L"", WS_POPUP, WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE,
               CRect(at.x, at.y, at.x + width, at.y + height));
    } else {
        SetWindowPos(0, at.x, at.y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    if (hwnd_) {
        InvalidateRect(nullptr);
        ShowWindow(SW_SHOWNA);
    }
}

void ToolTipWindow::Hide() {
    if (hwnd_ && IsWindowVisible()) {
        ShowWindow(SW_HIDE);
    }
}

void ToolTipWindow::Paint() {
    const CRect area = BeginPaint(hwnd_);
    const CRect client = GetClientRect();
    // Returning here still leaves the update region cleared by BeginPaint.
    if (area.IsRectEmpty() || client.IsRectEmpty()) {
        return;
    }
    const CairoSurface surface = MakeScaledSurface(client.Size(), CurrentScale());
    if (!surface) {
        return;
    }
    {
        const CairoContext context = MakeCairoContext(surface.get());
        cairo_t* cr = context.get();
        MRender::FillSolidRect(cr, client, COLORREF(0x00FFFFFF));
        MRender::DrawRectangle(cr, client, COLORREF(0x00767676), 1);
        CRect textRect = client;
        textRect.DeflateRect(4, 3);
        MRender::DrawTextW(cr, textRect, text_, ARGB(0xFF000000), TipStyle(), kAlignLeft, kVAlignTop, true);
    }
    cairo_surface_flush(surface.get());
    Present(hwnd_, surface.get(), client);
}

LRESULT ToolTipWindow::OnWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_PAINT) {
        Paint();
        return 0;
    }
    return MWindow::OnWindowMessage(msg, wParam, lParam);
}

} // namespace vellum
