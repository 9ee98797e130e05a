/*
 * Draws a push button with four faces (normal, hover, pressed, disabled) cached side by side in
 * one surface four buttons wide, and picks the face from mouse input. DrawControl renders a face
 * into its slot only the first time that state is drawn after the cache was reset, then copies the
 * slot onto the window. The mouse handlers move state_ through SetState, which repaints only on a
 * change. They send kNotifyPress on a press and kNotifyClick on a press released inside.
 */
#include "tools/vellum-gallery/GalleryButton.h"

#include "ui/framework/ControlNotify.h"
#include "ui/framework/MRender.h"

#include <cmath>

namespace kw::gallery {

using namespace vellum;

namespace {

// Top and bottom gradient colours for each state index, used only when no skin image is loaded.
constexpr ARGB kFaces[4][2] = {
    {ARGB(0xFF2A3550), ARGB(0xFF1B2238)}, // normal
    {ARGB(0xFF34507E), ARGB(0xFF22355A)}, // hover
    {ARGB(0xFF10A8FD), ARGB(0xFF0C7DBE)}, // pressed
    {ARGB(0xFF30333A), ARGB(0xFF25272C)}, // disabled
};

} // namespace

GalleryButton::GalleryButton(MObject* parent, unsigned id, CRect rect, const wchar_t* title)
    : MControlFont(parent, id, rect, title, 1, 1, 1) {
    SetAlignment(kAlignCenter, kVAlignCenter);
    SetCursorEx(kCursorHand);
}

void GalleryButton::InitControl(PaintManager*) {
    SetImage(L"btn_gallery.png", 4);
}

void GalleryButton::RenderState(HDC& hdc, int i) {
    const CRect r = GetRect();
    const int w = r.Width();
    const int h = r.Height();
    // The cache is four widths wide: slot i covers x from i*w to (i+1)*w.
    cairo_t* cache = UpdateMemDC(hdc, w * 4, h);
    cairo_surface_t* beneath = cairo_get_target(hdc);
    const TextStyle style = GetTextStyle();
    const std::wstring title = GetTitle();
    unsigned hAlign = 0;
    unsigned vAlign = 0;
    GetAlignment(hAlign, vAlign);
    {
        const CRect slot(i * w, 0, (i + 1) * w, h);
        // What lies beneath, so that translucent pictures blend with the window.
        cairo_save(cache);
        cairo_set_operator(cache, CAIRO_OPERATOR_SOURCE);
        PathRect(cache, slot);
        cairo_clip(cache);
        // The offset slot.left - r.left puts the pixels under the button into the slot. For
        // example, with state 2, a 120-wide button at x 300 copies the window from x 300 into slot
        // x 240.
        cairo_set_source_surface(cache, beneath, slot.left - r.left, -r.top);
        cairo_paint(cache);
        cairo_restore(cache);
        if (GetImage()) {
            DrawImageSlice(cache, i, slot, 6);
        } else {
            cairo_save(cache);
            const CairoPattern face(cairo_pattern_create_linear(0, 0, 0, h));
            cairo_pattern_t* p = face.get();
            auto add = [&](double at, ARGB c) {
                cairo_pattern_add_color_stop_rgba(p, at, c.Red() / 255.0, c.Green() / 255.0, c.Blue() / 255.0,
                                                  1.0);
            };
            add(0, kFaces[i][0]);
            add(1, kFaces[i][1]);
            const double radius = 6;
            cairo_new_sub_path(cache);
            // Four quarter arcs of radius 6, inset 1 pixel from the slot, trace a rounded
            // rectangle clockwise from the top right.
            cairo_arc(cache, slot.right - 1 - radius, 1 + radius, radius, -M_PI / 2, 0);
            cairo_arc(cache, slot.right - 1 - radius, h - 1 - radius, radius, 0, M_PI / 2);
            cairo_arc(cache, slot.left + 1 + radius, h - 1 - radius, radius, M_PI / 2, M_PI);
            cairo_arc(cache, slot.left + 1 + radius, 1 + radius, radius, M_PI, 1.5 * M_PI);
            cairo_close_path(cache);
            cairo_set_source(cache, p);
            cairo_fill_preserve(cache);
            SetSourceARGB(cache, ARGB(i == 3 ? 0xFF44474F : 0xFF10A8FD));
            cairo_set_line_width(cache, 1);
            cairo_stroke(cache);
            cairo_restore(cache);
        }
        CRect text = slot;
        if (i == 2) {
            // The pressed face moves its text one pixel right and down.
            text.OffsetRect(1, 1);
        }
        MRender::DrawTextW(cache, text, title, i == 3 ? ARGB(0xFF808080) : GetTextColor(), style, hAlign,
                           vAlign);
    }
    cairo_surface_flush(CacheSurface());
}

void GalleryButton::DrawControl(HDC& hdc, CRect) {
    if (!GetUpdate() || !CacheSurface()) {
        // When GetUpdate is false or no cache surface exists, every cached face counts as stale
        // and is rendered again when next needed.
        renderedStates_ = 0;
    }
    const int state = state_;
    // renderedStates_ holds one bit per state (state 2 is bit value 4), set once that slot is
    // drawn.
    if (!(renderedStates_ & (1u << state))) {
        RenderState(hdc, state);
        renderedStates_ |= 1u << state;
    }
    const CRect r = GetRect();
    cairo_save(hdc);
    PathRect(hdc, r);
    cairo_clip(hdc);
    // Shifting the cache left by state widths lines the chosen slot up with the control. SOURCE
    // replaces the window pixels, since the slot already holds the background.
    cairo_set_source_surface(hdc, CacheSurface(), r.left - state * r.Width(), r.top);
    cairo_set_operator(hdc, CAIRO_OPERATOR_SOURCE);
    cairo_paint(hdc);
    cairo_restore(hdc);
}

void GalleryButton::SetState(int state) {
    // exchange stores the new state and returns the old one in one step, so the repaint runs only
    // on a real change.
    if (state_.exchange(state) != state) {
        UpdateControl(0, 0);
    }
}

int GalleryButton::OnControlMouseMove(unsigned, CPoint pt) {
    // While the button is held down, moves leave the face alone, so the pressed face stays until
    // release.
    if (!IsEnabled() || IsPressedInside()) {
        return 0;
    }
    const bool inside = GetRect().PtInRect(pt);
    SetState(inside ? 1 : 0);
    return inside ? 1 : 0;
}

int GalleryButton::OnControlLButtonDown(unsigned, CPoint pt) {
    if (!IsEnabled() || !GetRect().PtInRect(pt)) {
        return 0;
    }
    SetState(2);
    SendMessageW(kNotifyPress, 0, 0);
    return 1;
}

int GalleryButton::OnControlLButtonUp(unsigned, CPoint pt) {
    if (!IsEnabled()) {
        return 0;
    }
    // A click needs a press that reached state 2 and a release inside; a release outside drops
    // back to normal without notifying.
    const bool wasPressed = state_ == 2;
    if (GetRect().PtInRect(pt)) {
        SetState(1);
        if (wasPressed) {
            SendMessageW(kNotifyClick, 0, 0);
        }
    } else {
        SetState(0);
    }
    return 1;
}

void GalleryButton::SetControlEnabled(int enabled) {
    MControlFont::SetControlEnabled(enabled);
    state_ = enabled ? 0 : 3;
}

} // namespace kw::gallery
