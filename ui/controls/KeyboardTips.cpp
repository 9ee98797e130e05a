/*
 * Keeps a floating tip's three lines and its anchor point, and creates a layered, non-activating
 * popup the first time it is shown. The popup is placed so that its bottom centre sits on the
 * anchor, and it is hidden directly or after a timer. Each paint clips to a rounded rectangle,
 * fills it with the skin picture or a plain dark colour, and then draws the lines centred. The
 * popup's window procedure swallows all mouse and keyboard input.
 */
#include "ui/controls/KeyboardTips.h"

#include "ui/framework/Image.h"
#include "ui/framework/MRender.h"
#include "ui/framework/Manager.h"
#include "ui/framework/WindowApi.h"

#include <cmath>

namespace vellum {

namespace {

constexpr int kFrameCorner = 6;
constexpr double kWindowCorner = 3.0;
constexpr ARGB kPlainFill{0xF0202A3A};

TextStyle LineStyle(int sizePx) {
    return TextStyle{Manager::GetFontName(), sizePx, 0};
}

} // namespace

KeyboardTips::KeyboardTips() = default;
KeyboardTips::~KeyboardTips() = default;

int KeyboardTips::LoadBKImage(const std::wstring& file) {
    back_ = Image::Load(Manager::ResolveSkinFile(file));
    return back_ ? 1 : 0;
}

int KeyboardTips::LoadBKImage(unsigned resourceId, const std::wstring&) {
    back_ = MRender::LoadImageFromIDResource(resourceId);
    return back_ ? 1 : 0;
}

int KeyboardTips::SetAirBladderMsg(const std::wstring& line1, const std::wstring& line2,
                                   const std::wstring& line3, CPoint anchor, HWND owner) {
    // A repeated call with the same lines and anchor, such as one made on every pointer move over
    // a key, returns at once without moving or repainting the tip.
    if (line1 == lines_[0] && line2 == lines_[1] && line3 == lines_[2] && anchor == anchor_ && IsShown()) {
        return 1;
    }
    lines_ = {line1, line2, line3};
    anchor_ = anchor;
    // The lines are already stored, but nothing is placed or shown; the result only says whether
    // an earlier tip is still up.
    if (line1.empty()) {
        return IsShown() ? 1 : 0;
    }
    // For an anchor of (500, 300) the rectangle is (405, 200, 595, 300): 190 wide and 100 high,
    // and it ends on the anchor.
    const CRect rect(anchor.x - kWidth / 2, anchor.y - kHeight, anchor.x + kWidth / 2, anchor.y);
    // Layered: the rounded corners show what lies beneath.
    if (!hwnd_ && !CreatePopup(owner, kTitle, rect, WS_EX_LAYERED)) {
        return 0;
    }
    MoveWindow(rect, true);
    // The whole window is repainted because the lines may have changed even when the rectangle did
    // not.
    InvalidateRect(nullptr);
    vellum::ShowWindow(hwnd_, SW_SHOWNOACTIVATE);
    return 1;
}

void KeyboardTips::Hide() {
    if (hwnd_) {
        // The pending hide timer is stopped so that it cannot fire after an explicit hide.
        KillTimer(kHideTimer);
        if (IsShown()) {
            vellum::ShowWindow(hwnd_, SW_HIDE);
        }
    }
}

bool KeyboardTips::IsShown() const {
    return hwnd_ && IsWindowVisible();
}

void KeyboardTips::HideAfter(unsigned ms) {
    if (hwnd_) {
        // Without a window there is nothing to hide, so no timer is set.
        SetTimer(kHideTimer, ms);
    }
}

void KeyboardTips::OnPopupTimer(UINT id) {
    if (id == kHideTimer) {
        Hide();
    }
}

LRESULT KeyboardTips::OnWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
    case WM_MOUSEWHEEL:
    case WM_KEYDOWN:
    case WM_CHAR:
        // Returning 0 here keeps the base popup from handling this input.
        return 0;
    default:
        return PaintedPopup::OnWindowMessage(msg, wParam, lParam);
    }
}

void KeyboardTips::PaintPopup(cairo_t* cr, CSize size) {
    if (size.cx <= 0 || size.cy <= 0) {
        return;
    }
    // Everything outside the rounded outline stays transparent.
    const double r = kWindowCorner;
    const double w = size.cx;
    const double h = size.cy;
    cairo_new_sub_path(cr);
    // Four quarter arcs of radius 3 trace the corners clockwise, starting at the top right; the
    // clip then keeps the layered window transparent outside them.
    cairo_arc(cr, w - r, r, r, -M_PI / 2, 0);
    cairo_arc(cr, w - r, h - r, r, 0, M_PI / 2);
    cairo_arc(cr, r, h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, r, r, r, M_PI, 1.5 * M_PI);
    cairo_close_path(cr);
    cairo_clip(cr);

    const CRect body(0, 0, size.cx - 1, size.cy - 1);
    if (back_) {
        MRender::DrawImageFrame(cr, back_.get(), body, 0, 0, back_->Width(), back_->Height(), kFrameCorner);
    } else {
        MRender::DrawColor(cr, body, kPlainFill);
    }
    if (lines_[0].empty()) {
        return;
    }
    // The lines are inset 10 pixels on each side: the first spans y 8 to 28, the second 35 to 55,
    // and the third 63 to 89, which fits inside the 100-pixel tip.
    const CRect first(10, 8, size.cx - 10, 8 + 20);
    CRect second = first;
    second.OffsetRect(0, 27);
    CRect third = second;
    third.OffsetRect(0, 28);
    third.bottom += 6; // room for the larger font
    MRender::DrawTextW(cr, first, lines_[0], kNameColor, LineStyle(14), kAlignCenter, kVAlignCenter);
    MRender::DrawTextW(cr, second, lines_[1], kLineColor, LineStyle(14), kAlignCenter, kVAlignCenter);
    MRender::DrawTextW(cr, third, lines_[2], kLineColor, LineStyle(18), kAlignCenter, kVAlignCenter);
}

} // namespace vellum
