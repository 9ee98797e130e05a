/*
 * Draws a drop shadow in its own layered, click-through popup and keeps that popup aligned with a
 * parent window. It does this by replacing the parent's procedure in its WindowTable record with
 * itself and chaining every message to the procedure it replaced. Create installs the hook and
 * makes the window. Rebuild sizes, places, repaints and first shows it. WindowProc follows the
 * parent's moves, sizes, visibility and destruction, and Detach undoes the hook. Painting either
 * stretches the image as a frame or writes premultiplied alpha straight into the target pixels.
 * Setters check ranges and then call Rebuild, which does nothing until a window exists and the
 * parent is visible.
 */
#include "ui/popups/MShadow.h"

#include "ui/framework/DisplayScale.h"
#include "ui/framework/MRender.h"
#include "ui/framework/Manager.h"
#include "ui/framework/PaintManager.h"
#include "ui/framework/WindowApi.h"
#include "ui/framework/WindowSystem.h"
#include "ui/popups/PaintedPopup.h"

#include <algorithm>
#include <cmath>

namespace vellum {

// The shadow's own window: layered, click-through, never activated.
class MShadow::Window : public PaintedPopup {
public:
    // Holds a reference to its MShadow, which owns it through `window_`, so the shadow always
    // outlives the window.
    explicit Window(const MShadow& shadow) : shadow_(shadow) {}
    const wchar_t* GetWindowClassName() const override { return L"ShadowWnd"; }
    // Set by Rebuild before each invalidation; PaintPopup draws for this size, not for the
    // window's own size.
    CSize parentSize;

protected:
    void PaintPopup(cairo_t* cr, CSize) override { shadow_.PaintShadow(cr, parentSize); }

private:
    const MShadow& shadow_;
};

MShadow::MShadow() = default;

MShadow::~MShadow() {
    // Puts the parent's previous procedure back so the table no longer calls into a destroyed
    // object.
    Detach();
}

HWND MShadow::GetShadowHwnd() const {
    return window_ ? window_->GetSafeHwnd() : 0;
}

int MShadow::Create(PaintManager* manager) {
    return manager ? Create(manager->GetPaintWnd()) : 0;
}

int MShadow::Create(HWND parent) {
    if (!show_ || disabled_ || !IsWindow(parent) || !WindowSystem::Get().HasCompositor()) {
        return 0;
    }
    // The hook is installed only when the parent changes; hooking the same parent twice would
    // store this object as its own previous procedure and loop forever.
    if (parent_ != parent) {
        Detach();
        parent_ = parent;
        WindowTable::Get().With(parent, [this](WindowRecord& r) {
            previous_ = r.proc;
            r.proc = this;
        });
    }
    if (!window_) {
        window_ = std::make_unique<Window>(*this);
        CRect rect;
        GetWindowRect(parent, rect);
        if (!window_->CreatePopup(parent, L"", ShadowRect(rect), WS_EX_LAYERED | WS_EX_TRANSPARENT)) {
            window_.reset();
            return 0;
        }
    }
    // A minimised or maximised parent gets no shadow, matching what WindowProc does on WM_SIZE.
    if (IsWindowVisible(parent) && !IsIconic(parent) && !IsZoomed(parent)) {
        Rebuild();
    }
    return 1;
}

void MShadow::Detach() {
    if (parent_) {
        WindowTable::Get().With(parent_, [this](WindowRecord& r) {
            // Restored only if this object is still the installed procedure; a procedure hooked
            // later is left in place.
            if (r.proc == this) {
                r.proc = previous_;
            }
        });
    }
    window_.reset();
    parent_ = 0;
    previous_ = nullptr;
}

CRect MShadow::ShadowRect(CRect parent) const {
    if (image_) {
        // Example with an image: parent (100,100,300,200) and corners of 8 give (92,92,308,208).
        return CRect(parent.left - corner_.left, parent.top - corner_.top, parent.right + corner_.right,
                     parent.bottom + corner_.bottom);
    }
    // Without an image: size -10 gives s = 10, and with offsets 5,5 a parent (100,100,300,200)
    // gives (95,95,315,215); a negative size spreads like a positive one.
    const int s = std::abs(size_);
    return CRect(parent.left + offsetX_ - s, parent.top + offsetY_ - s, parent.right + offsetX_ + s,
                 parent.bottom + offsetY_ + s);
}

void MShadow::PaintShadow(cairo_t* cr, CSize parentSize) const {
    if (image_) {
        const CRect all(0, 0, parentSize.cx + corner_.left + corner_.right,
                        parentSize.cy + corner_.top + corner_.bottom);
        MRender::DrawImageFrameMID(cr, image_.get(), all, 0, 0, image_->Width(), image_->Height(),
                                   corner_.left, corner_.top, corner_.right, corner_.bottom);
        return;
    }
    cairo_surface_t* target = cairo_get_target(cr);
    // Worked out per device pixel of the target, which may be denser than the logical sizes.
    const int scale = SurfaceScale(target);
    // Example: size 10 on a surface of scale 2 fades over 20 device pixels.
    const int s = std::abs(size_) * scale;
    // A zero size leaves the surface untouched.
    if (s == 0) {
        return;
    }
    // Alpha by distance from the parent's rectangle: full darkness inside, fading to nothing over
    // `size` pixels; a higher sharpness keeps the edge harder.
    const int w = parentSize.cx * scale + 2 * s;
    const int h = parentSize.cy * scale + 2 * s;
    cairo_surface_flush(target);
    // Pixels are written directly into rows, so a surface smaller than the shadow is left alone
    // rather than overrun.
    if (cairo_image_surface_get_width(target) < w || cairo_image_surface_get_height(target) < h) {
        return;
    }
    unsigned char* data = cairo_image_surface_get_data(target);
    const int stride = cairo_image_surface_get_stride(target);
    const ARGB c = ColorRefToARGB(color_);
    // Sharpness 5 gives exponent 2.0 and 35 gives 8.0; higher exponents fade faster away from the
    // edge.
    const double exponent = 1.0 + sharpness_ / 5.0;
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(data + y * stride);
        // Distance of this row outside the inner rectangle: with s = 10 and h = 120, row 0 gives
        // 10, row 115 gives 6, and rows 10..109 give 0.
        const int dy = std::max({s - y, y - (h - 1 - s), 0});
        for (int x = 0; x < w; ++x) {
            const int dx = std::max({s - x, x - (w - 1 - s), 0});
            const double d = std::sqrt(double(dx * dx + dy * dy));
            // Corner pixels use the true distance, so beyond `s` diagonally the fade clamps to 0
            // and the corners come out rounded.
            const double fade = std::clamp(1.0 - d / s, 0.0, 1.0);
            // Example: darkness 150, fade 0.5 and exponent 2 give 150 × 0.25 = 37.5, rounded to
            // 38.
            const unsigned a = static_cast<unsigned>(std::lround(darkness_ * std::pow(fade, exponent)));
            // Colour channels are scaled by the alpha, giving cairo's premultiplied 32-bit ARGB
            // layout.
            row[x] =
                (a << 24) | ((c.Red() * a / 255) << 16) | ((c.Green() * a / 255) << 8) | (c.Blue() * a / 255);
        }
    }
    // Together with the flush above, this brackets the direct pixel access so cairo rereads the
    // data.
    cairo_surface_mark_dirty(target);
}

void MShadow::Rebuild() {
    if (!window_ || !parent_ || !show_ || disabled_ || !IsWindowVisible(parent_)) {
        return;
    }
    CRect rect;
    GetWindowRect(parent_, rect);
    // Set before InvalidateRect so the repaint uses the new size.
    window_->parentSize = CSize(rect.Width(), rect.Height());
    const CRect at = ShadowRect(rect);
    window_->MoveWindow(at, false);
    window_->InvalidateRect(nullptr);
    const HWND shadow = window_->GetSafeHwnd();
    // An already visible shadow only repaints; the stacking order below is changed only when it
    // first appears.
    if (IsWindowVisible(shadow)) {
        return;
    }
    vellum::ShowWindow(shadow, SW_SHOWNOACTIVATE);
    // A window appears on top: the parent goes back above its shadow, and an open popup above both.
    WindowSystem::Get().Raise(parent_);
    if (const HWND popup = GetPopupGrab()) {
        WindowSystem::Get().Raise(popup);
    }
}

LRESULT MShadow::WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Copied first because WM_NCDESTROY clears `previous_`, and that message must still reach the
    // old procedure.
    WindowProcedure* previous = previous_;
    switch (msg) {
    case WM_MOVE:
    case WM_WINDOWPOSCHANGED:
        if (window_ && IsWindowVisible(hwnd)) {
            CRect rect;
            GetWindowRect(hwnd, rect);
            const CRect at = ShadowRect(rect);
            // Only the position follows here; size changes arrive as WM_SIZE and go through
            // Rebuild.
            window_->SetWindowPos(0, at.left, at.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
        break;
    case WM_SIZE:
        if (window_) {
            if (wParam == SIZE_MINIMIZED || wParam == SIZE_MAXIMIZED) {
                vellum::ShowWindow(window_->GetSafeHwnd(), SW_HIDE);
            } else {
                Rebuild();
            }
        }
        break;
    case WM_SHOWWINDOW:
        if (window_) {
            if (wParam) {
                Rebuild();
            } else {
                vellum::ShowWindow(window_->GetSafeHwnd(), SW_HIDE);
            }
        }
        break;
    case WM_DESTROY:
        // The shadow window is destroyed together with the parent.
        window_.reset();
        break;
    case WM_NCDESTROY:
        // After this the object no longer refers to the parent or to the replaced procedure, so a
        // later Detach leaves the table alone.
        parent_ = 0;
        previous_ = nullptr;
        break;
    default:
        break;
    }
    return previous ? previous->WindowProc(hwnd, msg, wParam, lParam)
                    : DefWindowProcW(hwnd, msg, wParam, lParam);
}

void MShadow::ShowShadow(int show) {
    show_ = show ? 1 : 0;
    // Without a window only the flag is stored, and a later Create reads it.
    if (!window_) {
        return;
    }
    if (show_) {
        Rebuild();
    } else {
        vellum::ShowWindow(window_->GetSafeHwnd(), SW_HIDE);
    }
}

void MShadow::DisableShadow(int disable) {
    disabled_ = disable ? 1 : 0;
    // Re-enabling calls Rebuild, which shows the shadow if the other conditions allow.
    if (disabled_ && window_) {
        vellum::ShowWindow(window_->GetSafeHwnd(), SW_HIDE);
    } else {
        Rebuild();
    }
}

int MShadow::SetSize(int size) {
    // Example: 40 is refused with 0 and the old size kept; -35 is accepted.
    if (size < -35 || size > 35) {
        return 0;
    }
    size_ = size;
    Rebuild();
    return 1;
}

int MShadow::SetSharpness(unsigned sharpness) {
    if (sharpness > 35) {
        return 0;
    }
    sharpness_ = sharpness;
    Rebuild();
    return 1;
}

int MShadow::SetDarkness(unsigned darkness) {
    if (darkness > 255) {
        return 0;
    }
    darkness_ = darkness;
    Rebuild();
    return 1;
}

int MShadow::SetPosition(int x, int y) {
    if (x < -35 || x > 35 || y < -35 || y > 35) {
        return 0;
    }
    offsetX_ = x;
    offsetY_ = y;
    Rebuild();
    return 1;
}

void MShadow::SetColor(COLORREF color) {
    color_ = color;
    Rebuild();
}

int MShadow::SetImage(const std::wstring& file) {
    // A failed load leaves no image, so the computed shadow is drawn again and 0 is returned.
    image_ = Image::Load(Manager::ResolveSkinFile(file));
    Rebuild();
    return image_ ? 1 : 0;
}

void MShadow::SetShadowCorner(CRect corner) {
    // A corner rectangle with any negative side is ignored.
    if (corner.left < 0 || corner.top < 0 || corner.right < 0 || corner.bottom < 0) {
        return;
    }
    corner_ = corner;
    Rebuild();
}

void MShadow::CopyShadow(const MShadow* other) {
    if (!other) {
        return;
    }
    darkness_ = other->darkness_;
    sharpness_ = other->sharpness_;
    size_ = other->size_;
    offsetX_ = other->offsetX_;
    offsetY_ = other->offsetY_;
    color_ = other->color_;
    corner_ = other->corner_;
    show_ = other->show_;
    disabled_ = other->disabled_;
    if (other->image_) {
        // The copy shares the other shadow's surface through a new cairo reference instead of
        // loading the file again; with no image there, this shadow keeps its own.
        image_ = std::make_unique<Image>(CairoSurface(cairo_surface_reference(other->image_->Surface())));
    }
    Rebuild();
}

} // namespace vellum
