/*
 * Paints a window's client area into a back buffer that is kept between paints and hands the
 * result to the window layer. Paint takes the update area from BeginPaint and rebuilds the buffer
 * only when its scale or logical size no longer matches. It then clears the part to redraw and
 * calls Compose, which clips to that part and draws the background, the area list, the control
 * list and the caret. The overlay is drawn last. A layered window is redrawn whole from full
 * transparency, and FixLayeredAlpha runs before the overlay so the overlay's pixels keep their own
 * alpha.
 */
#include "ui/framework/WindowPainter.h"

#include "ui/framework/ControlList.h"
#include "ui/framework/DisplayScale.h"
#include "ui/framework/MControl.h"
#include "ui/framework/MRender.h"
#include "ui/framework/MessageOverlay.h"
#include "ui/framework/PaintManager.h"
#include "ui/framework/TextCaret.h"
#include "ui/framework/WindowApi.h"
#include "ui/framework/WindowSystem.h"

#include <cstdint>

namespace vellum {

namespace {

// Works in device pixels: the logical rectangle is scaled with ToDevice and cut to the surface's
// bounds. The flush before reading the raw data and the mark_dirty after writing keep Cairo's copy
// of the pixels in step with these writes.
void FixLayeredAlpha(cairo_surface_t* surface, const CRect& logical) {
    const CRect area = ToDevice(logical, SurfaceScale(surface));
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const CRect bounds = CRect::Intersection(
        area, CRect(0, 0, cairo_image_surface_get_width(surface), cairo_image_surface_get_height(surface)));
    for (int y = bounds.top; y < bounds.bottom; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(data + y * stride);
        for (int x = bounds.left; x < bounds.right; ++x) {
            // Drawing that writes colour without alpha leaves alpha at 0: such a pixel is meant to be
            // opaque, unless it is black, which stays the transparent colour.
            if ((row[x] >> 24) == 0 && (row[x] & 0x00FFFFFF) != 0) {
                // For example, 0x00102030 becomes 0xFF102030, while 0x00000000 keeps alpha 0 and
                // stays transparent.
                row[x] |= 0xFF000000;
            }
        }
    }
    cairo_surface_mark_dirty(surface);
}

// What the last frame left in `area` of a reused buffer goes, so the frame starts as on a new one.
void ClearArea(cairo_surface_t* surface, const CRect& area) {
    // CLEAR sets every pixel inside the path to 0 (transparent black), whatever the source, so no
    // earlier content shows through what this frame leaves undrawn.
    const CairoContext context = MakeCairoContext(surface);
    cairo_set_operator(context.get(), CAIRO_OPERATOR_CLEAR);
    PathRect(context.get(), area);
    cairo_fill(context.get());
}

} // namespace

void WindowPainter::DrawBackground(cairo_t* cr, const CRect& client) {
    // A background picture replaces the two-colour fill entirely.
    if (backImage_) {
        if (backMode_ == kBackModeFrame) {
            MRender::DrawImageFrame(cr, backImage_.get(), client, 0, 0, backImage_->Width(),
                                    backImage_->Height(), backCorner_);
        } else {
            // Normal mode draws the picture at its own size at the top-left, whatever the client
            // size. Any client outside the picture is not filled here.
            MRender::DrawImage(cr, backImage_.get(), CRect(0, 0, backImage_->Width(), backImage_->Height()),
                               0, 0, backImage_->Width(), backImage_->Height());
        }
        return;
    }
    cairo_save(cr);
    // SOURCE replaces pixels instead of blending. The border colour fills the whole client, and
    // the back colour then covers all but a 1-pixel edge. At alpha 254 both still pass
    // MatchesColorKey's opacity test, so a key equal to either colour can cut it out.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    SetSourceColorRef(cr, borderColor_, 254);
    PathRect(cr, client);
    cairo_fill(cr);
    CRect inner = client;
    inner.DeflateRect(1, 1);
    SetSourceColorRef(cr, backColor_, 254);
    PathRect(cr, inner);
    cairo_fill(cr);
    cairo_restore(cr);
}

void WindowPainter::Compose(cairo_surface_t* target, CRect area) {
    const CSize size = LogicalSize(target);
    const CRect client(0, 0, size.cx, size.cy);
    // Nothing is drawn when the requested area misses the client.
    area = CRect::Intersection(area, client);
    if (area.IsRectEmpty()) {
        return;
    }
    CairoContext context = MakeCairoContext(target);
    cairo_t* cr = context.get();
    PathRect(cr, area);
    cairo_clip(cr);
    // Within the clip, a layered frame starts fully transparent, so only what is drawn below gets
    // alpha.
    if (layered_) {
        cairo_save(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        cairo_paint(cr);
        cairo_restore(cr);
    }
    DrawBackground(cr, client);
    // Layered windows redraw the whole client, so controls get it as their clip; otherwise they
    // only need to draw into the update area.
    const CRect clip = layered_ ? client : area;
    auto draw = [&](MControl* c) { c->Draw(cr, clip); };
    areas_.ForEach(draw);
    controls_.ForEach(draw);
    caret_.Draw(cr, clip);
    // The context is dropped before FixLayeredAlpha reads raw pixels, so no drawing is still
    // pending on it.
    context.reset();
    if (layered_) {
        FixLayeredAlpha(target, area);
    }
    // The overlay gets a fresh context and is drawn after the alpha fix, so its own transparency
    // is left untouched.
    context = MakeCairoContext(target);
    cr = context.get();
    PathRect(cr, area);
    cairo_clip(cr);
    overlay_.Draw(cr);
    context.reset();
    cairo_surface_flush(target);
}

void WindowPainter::Paint() {
    const HWND hwnd = host_.GetPaintWnd();
    // With no window to draw into, or a minimised one, the pending update is validated and dropped
    // instead of being painted.
    if (!hwnd || IsIconic(hwnd)) {
        ValidateRect(hwnd, nullptr);
        return;
    }
    const CRect update = BeginPaint(hwnd);
    if (update.IsRectEmpty()) {
        return;
    }
    const CSize size = host_.GetClientSize();
    if (size.cx <= 0 || size.cy <= 0) {
        return;
    }
    // Device-sized, drawn on in logical units: shapes, text and pictures come out at the screen's density.
    const int scale = WindowSystem::Get().Scale();
    // A new device-sized buffer is made when there is none or the scale or logical client size
    // changed; otherwise the old one is reused.
    if (!backBuffer_ || SurfaceScale(backBuffer_.get()) != scale || LogicalSize(backBuffer_.get()) != size) {
        backBuffer_ = MakeScaledSurface(size, scale);
        if (!backBuffer_) {
            return;
        }
    }
    // A layered window always recomposes the whole client, whatever part was invalidated.
    const CRect area = layered_ ? CRect(0, 0, size.cx, size.cy) : update;
    ClearArea(backBuffer_.get(), area);
    Compose(backBuffer_.get(), area);
    Present(hwnd, backBuffer_.get(), area);
}

void WindowPainter::Release() {
    backImage_.reset();
    backBuffer_.reset();
}

} // namespace vellum
