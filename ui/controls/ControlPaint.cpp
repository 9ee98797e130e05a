/*
 * These helpers draw straight on cairo contexts. The cached-picture pair works together:
 * CopyBeneath fills a state slot with the window content so that translucent skins blend, and
 * ShowCachedSlice later copies one slot back. The flat faces use palette colours and show the
 * disabled state by fading the whole drawing.
 */
#include "ui/controls/ControlPaint.h"

#include "ui/controls/ControlPalette.h"
#include "ui/framework/MRender.h"

#include <algorithm>
#include <cmath>

namespace vellum::ControlPaint {

void CopyBeneath(cairo_t* cache, HDC hdc, const CRect& control, const CRect& slot) {
    cairo_save(cache);
    // SOURCE replaces the old slot content instead of blending over it. The clip limits the copy
    // to the slot.
    cairo_set_operator(cache, CAIRO_OPERATOR_SOURCE);
    PathRect(cache, slot);
    cairo_clip(cache);
    cairo_surface_t* beneath = cairo_get_target(hdc);
    // Pending drawing on the window surface is finished before it is read as a source.
    cairo_surface_flush(beneath);
    double dx = 0;
    double dy = 0;
    cairo_user_to_device(hdc, &dx, &dy); // a scrolled panel draws its content translated
    // The surface origin is placed so that the control's pixels land on the slot. With
    // control.left 40, slot.left 80 and no translation, the origin goes to 40, so surface x 40
    // maps to cache x 80. dx and dy remove the hdc's current translation.
    cairo_set_source_surface(cache, beneath, slot.left - control.left - dx, slot.top - control.top - dy);
    cairo_paint(cache);
    cairo_restore(cache);
}

void ShowCachedSlice(HDC hdc, cairo_surface_t* cache, const CRect& control, int index) {
    if (!cache) {
        return;
    }
    cairo_surface_flush(cache);
    cairo_save(hdc);
    PathRect(hdc, control);
    cairo_clip(hdc);
    // The cache is shifted left by whole slots. With a width of 30 and index 2, cache columns 60
    // to 89 land on the control.
    cairo_set_source_surface(hdc, cache, control.left - index * control.Width(), control.top);
    // SOURCE copies the slice's alpha as well, replacing what lies under the control within the
    // clip.
    cairo_set_operator(hdc, CAIRO_OPERATOR_SOURCE);
    cairo_paint(hdc);
    cairo_restore(hdc);
}

void FlatButtonFace(cairo_t* cr, const CRect& r, int state) {
    const ARGB faces[4] = {palette::kRaised, palette::kRaisedHover, palette::kPressedFace, palette::kRaised};
    const ARGB borders[4] = {palette::kBorder, palette::kAccent, palette::kAccentPressed, palette::kBorder};
    state = std::clamp(state, 0, 3);
    cairo_save(cr);
    if (state == 3) {
        // A disabled face is drawn into a group and painted at 40 % opacity. The border and the
        // fill then fade as one image, instead of each fading and overlapping separately.
        cairo_push_group(cr);
    }
    // Half-pixel offsets put the 1-pixel border on pixel centres. The corner radius is 6.
    MRender::DrawRoundRectange(cr, r.left + 0.5f, r.top + 0.5f, r.Width() - 1.0f, r.Height() - 1.0f, 6,
                               borders[state], 1, true, faces[state]);
    if (state == 3) {
        cairo_pop_group_to_source(cr);
        cairo_paint_with_alpha(cr, 0.4);
    }
    cairo_restore(cr);
}

void FlatCheckMark(cairo_t* cr, const CRect& box, int index, bool round) {
    // The state is the index mod 4 and the check is index >= 4: index 6 is pressed and checked,
    // which selects kAccentPressed.
    const int state = index % 4;
    const bool checked = index >= 4;
    const float x = box.left + 0.5f;
    const float y = box.top + 0.5f;
    const float s = box.Height() - 1.0f;
    cairo_save(cr);
    if (state == 3) {
        cairo_push_group(cr);
    }
    ARGB fill = checked ? palette::kAccent : palette::kRaised;
    if (checked && state == 1) {
        fill = palette::kAccentHover;
    } else if (checked && state == 2) {
        fill = palette::kAccentPressed;
    } else if (!checked && state == 2) {
        fill = palette::kPressedFace;
    }
    MRender::DrawRoundRectange(cr, x, y, s, s, round ? s / 2 : 3,
                               checked || state == 1 ? palette::kAccent : palette::kBorder, 1, true, fill);
    if (checked) {
        SetSourceARGB(cr, palette::kWhite);
        if (round) {
            cairo_arc(cr, x + s / 2, y + s / 2, s * 0.2, 0, 2 * M_PI);
            cairo_fill(cr);
        } else {
            // The tick's width grows with the box (s / 9) but never drops below 1.5.
            cairo_set_line_width(cr, std::max(1.5f, s / 9));
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
            cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
            cairo_move_to(cr, x + s * 0.25, y + s * 0.52);
            cairo_line_to(cr, x + s * 0.43, y + s * 0.70);
            cairo_line_to(cr, x + s * 0.76, y + s * 0.32);
            cairo_stroke(cr);
        }
    }
    if (state == 3) {
        cairo_pop_group_to_source(cr);
        cairo_paint_with_alpha(cr, 0.4);
    }
    cairo_restore(cr);
}

void FlatBar(cairo_t* cr, const CRect& r, ARGB color) {
    if (r.Width() <= 0 || r.Height() <= 0) {
        return;
    }
    // A radius of half the height gives fully round ends. An empty rectangle draws nothing.
    MRender::DrawRoundRectange(cr, r.left, r.top, r.Width(), r.Height(), r.Height() / 2.0f, color, 0, true,
                               color);
}

} // namespace vellum::ControlPaint
