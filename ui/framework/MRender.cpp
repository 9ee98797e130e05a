/*
 * Drawing helpers that use the given HDC as a cairo context: solid and gradient fills, masked
 * copies of a surface that fade along an edge or toward a corner, stretched and nine-slice image
 * drawing, Pango text measurement and aligned text, outlines and rounded rectangles, and PNG
 * saving. They keep no state of their own. Those that change the operator, clip or transform wrap
 * the work in cairo_save and cairo_restore, so the context's state is unchanged afterwards.
 * DrawColor, DrawGradient and DrawImage skip fully transparent or empty input, and
 * DrawImageFrameMID and DrawGradient build their results out of many such calls.
 */
#include "ui/framework/MRender.h"

#include "ui/framework/Resources.h"
#include "ui/framework/TextLayouts.h"

#include <algorithm>
#include <cmath>

namespace vellum {

std::unique_ptr<Image> MRender::LoadImageFromFile(const std::filesystem::path& path) {
    return Image::Load(path);
}

std::unique_ptr<Image> MRender::LoadImageFromIDResource(unsigned id) {
    return LoadResourceImage(id);
}

void MRender::FillSolidRect(HDC& hdc, const CRect& rect, COLORREF color) {
    cairo_save(hdc);
    // SOURCE replaces the pixels, alpha included, instead of blending over them; the save and
    // restore keep the operator from leaking to later drawing.
    cairo_set_operator(hdc, CAIRO_OPERATOR_SOURCE);
    SetSourceColorRef(hdc, color);
    PathRect(hdc, rect);
    cairo_fill(hdc);
    cairo_restore(hdc);
}

void MRender::FillSolidRect(HDC& hdc, int x, int y, int width, int height, COLORREF color) {
    FillSolidRect(hdc, CRect(x, y, x + width, y + height), color);
}

void MRender::DrawColor(HDC hdc, const CRect& rect, ARGB color) {
    // A fully transparent colour draws nothing. There is no save or restore, so the colour stays
    // set as the context's source afterwards.
    if (color.Alpha() == 0) {
        return;
    }
    SetSourceARGB(hdc, color);
    PathRect(hdc, rect);
    cairo_fill(hdc);
}

void MRender::DrawGradient(HDC hdc, const CRect& rect, ARGB from, ARGB to, bool vertical, int steps) {
    // The average alpha uses integer division, so alphas 1 and 0 give (1 + 0) / 2 = 0 and nothing
    // is drawn.
    if ((from.Alpha() + to.Alpha()) / 2 == 0 || rect.IsRectEmpty()) {
        return;
    }
    auto channel = [](ARGB c, int shift) { return ((c.Value() >> shift) & 0xFF) / 255.0; };
    // With several steps the rectangle is cut into equal bands of flat colour. For 4 steps over a
    // height of 100 the bands are 0-25, 25-50, 50-75 and 75-100, with t = 0, 1/3, 2/3 and 1, so
    // the first band is exactly `from` and the last exactly `to`.
    if (steps > 1) {
        for (int i = 0; i < steps; ++i) {
            const double t = steps == 1 ? 0 : double(i) / (steps - 1);
            const ARGB c = MakeARGB(
                unsigned(std::lround(from.Alpha() + t * (double(to.Alpha()) - from.Alpha()))),
                unsigned(std::lround(255 * (channel(from, 16) + t * (channel(to, 16) - channel(from, 16))))),
                unsigned(std::lround(255 * (channel(from, 8) + t * (channel(to, 8) - channel(from, 8))))),
                unsigned(std::lround(255 * (channel(from, 0) + t * (channel(to, 0) - channel(from, 0))))));
            CRect band = rect;
            if (vertical) {
                band.top = rect.top + rect.Height() * i / steps;
                band.bottom = rect.top + rect.Height() * (i + 1) / steps;
            } else {
                band.left = rect.left + rect.Width() * i / steps;
                band.right = rect.left + rect.Width() * (i + 1) / steps;
            }
            DrawColor(hdc, band, c);
        }
        return;
    }
    // With one step or fewer the gradient is a smooth cairo linear pattern running from edge to
    // edge of the rectangle.
    const CairoPattern owned(vertical ? cairo_pattern_create_linear(0, rect.top, 0, rect.bottom)
                                      : cairo_pattern_create_linear(rect.left, 0, rect.right, 0));
    cairo_pattern_t* pattern = owned.get();
    cairo_pattern_add_color_stop_rgba(pattern, 0, channel(from, 16), channel(from, 8), channel(from, 0),
                                      channel(from, 24));
    cairo_pattern_add_color_stop_rgba(pattern, 1, channel(to, 16), channel(to, 8), channel(to, 0),
                                      channel(to, 24));
    cairo_set_source(hdc, pattern);
    PathRect(hdc, rect);
    cairo_fill(hdc);
}

namespace {

int Transition(HDC& dst, cairo_surface_t* src, const CRect& dstRect, const CRect& srcRect, int a, int b,
               bool vertical) {
    if (!src || dstRect.IsRectEmpty()) {
        return 0;
    }
    // a and b are percentages of fade: opacity is (100 - a) / 100 at the starting edge and (100 -
    // b) / 100 at the ending edge, clamped to 0..1. For example a = 0 and b = 100 fade from opaque
    // to invisible.
    const double first = std::clamp(100 - a, 0, 100) / 100.0;
    const double last = std::clamp(100 - b, 0, 100) / 100.0;
    cairo_save(dst);
    // The ends sit half a pixel inside, at the centres of the first and last pixel rows or
    // columns, so those pixels get exactly the start and end opacities.
    const CairoPattern owned(
        vertical ? cairo_pattern_create_linear(0, dstRect.top + 0.5, 0, dstRect.bottom - 0.5)
                 : cairo_pattern_create_linear(dstRect.left + 0.5, 0, dstRect.right - 0.5, 0));
    cairo_pattern_t* mask = owned.get();
    cairo_pattern_add_color_stop_rgba(mask, 0, 0, 0, 0, first);
    cairo_pattern_add_color_stop_rgba(mask, 1, 0, 0, 0, last);
    PathRect(dst, dstRect);
    cairo_clip(dst);
    // The source is placed so that srcRect's top-left pixel lands on dstRect's top-left corner.
    cairo_set_source_surface(dst, src, dstRect.left - srcRect.left, dstRect.top - srcRect.top);
    cairo_mask(dst, mask);
    cairo_restore(dst);
    // Returns the end opacity on a 0..255 scale: b = 40 gives 0.6 * 255 = 153.
    return static_cast<int>(std::lround(last * 255));
}

} // namespace

int MRender::DrawVerticalTransition(HDC& dst, cairo_surface_t* src, const CRect& dstRect,
                                    const CRect& srcRect, int a, int b) {
    return Transition(dst, src, dstRect, srcRect, a, b, true);
}

int MRender::DrawHorizontalTransition(HDC& dst, cairo_surface_t* src, const CRect& dstRect,
                                      const CRect& srcRect, int a, int b) {
    return Transition(dst, src, dstRect, srcRect, a, b, false);
}

void MRender::DrawRightBottomTransition(HDC& dst, cairo_surface_t* src, const CRect& rect, int size) {
    if (!src || size <= 0 || rect.IsRectEmpty()) {
        return;
    }
    // Only the size-by-size square in the bottom-right corner is drawn: the radial mask is opaque
    // at the corner and transparent at distance `size` from it.
    const CRect corner(rect.right - size, rect.bottom - size, rect.right, rect.bottom);
    cairo_save(dst);
    PathRect(dst, corner);
    cairo_clip(dst);
    const CairoPattern owned(
        cairo_pattern_create_radial(rect.right, rect.bottom, 0, rect.right, rect.bottom, size));
    cairo_pattern_t* mask = owned.get();
    cairo_pattern_add_color_stop_rgba(mask, 0, 0, 0, 0, 1);
    cairo_pattern_add_color_stop_rgba(mask, 1, 0, 0, 0, 0);
    cairo_set_source_surface(dst, src, rect.left, rect.top);
    cairo_mask(dst, mask);
    cairo_restore(dst);
}

void MRender::DrawImage(HDC hdc, const Image* image, const CRect& dst, int srcX, int srcY, int srcW,
                        int srcH) {
    if (!image || !image->IsValid() || srcW <= 0 || srcH <= 0 || dst.IsRectEmpty()) {
        return;
    }
    cairo_save(hdc);
    PathRect(hdc, dst);
    cairo_clip(hdc);
    // The scale maps the source size onto the destination: a 10x10 source into a 20x30 destination
    // scales by 2 and 3. The clip keeps the rest of the image out of the destination.
    cairo_translate(hdc, dst.left, dst.top);
    cairo_scale(hdc, double(dst.Width()) / srcW, double(dst.Height()) / srcH);
    if (dst.Width() == srcW && dst.Height() == srcH) {
        cairo_set_source_surface(hdc, image->Surface(), -srcX, -srcY);
        cairo_paint(hdc);
    } else {
        // Stretched, the filter reads the pixels around each one: it must see the source rectangle
        // only (its edge repeated), never the neighbouring slice of a state strip.
        CairoSurface part(cairo_surface_create_for_rectangle(image->Surface(), srcX, srcY, srcW, srcH));
        cairo_set_source_surface(hdc, part.get(), 0, 0);
        cairo_pattern_set_extend(cairo_get_source(hdc), CAIRO_EXTEND_PAD);
        cairo_paint(hdc);
    }
    cairo_restore(hdc);
}

void MRender::DrawImageFrame(HDC hdc, const Image* image, const CRect& dst, int srcX, int srcY, int srcW,
                             int srcH, int corner) {
    DrawImageFrameMID(hdc, image, dst, srcX, srcY, srcW, srcH, corner, corner, corner, corner);
}

void MRender::DrawImageFrameMID(HDC hdc, const Image* image, const CRect& dst, int srcX, int srcY, int srcW,
                                int srcH, int left, int top, int right, int bottom) {
    if (!image || dst.IsRectEmpty()) {
        return;
    }
    // Each border is clamped to half the smaller of the source and destination sizes: a corner of
    // 10 with a source 40 wide and a destination 16 wide becomes 8.
    left = std::clamp(left, 0, std::min(srcW, dst.Width()) / 2);
    right = std::clamp(right, 0, std::min(srcW, dst.Width()) / 2);
    top = std::clamp(top, 0, std::min(srcH, dst.Height()) / 2);
    bottom = std::clamp(bottom, 0, std::min(srcH, dst.Height()) / 2);
    const int sx[4] = {srcX, srcX + left, srcX + srcW - right, srcX + srcW};
    const int sy[4] = {srcY, srcY + top, srcY + srcH - bottom, srcY + srcH};
    const int dx[4] = {dst.left, dst.left + left, dst.right - right, dst.right};
    const int dy[4] = {dst.top, dst.top + top, dst.bottom - bottom, dst.bottom};
    // Nine pieces: corners are copied at their own size, edges are stretched in one direction and
    // the centre in both. DrawImage skips pieces that end up empty.
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            DrawImage(hdc, image, CRect(dx[col], dy[row], dx[col + 1], dy[row + 1]), sx[col], sy[row],
                      sx[col + 1] - sx[col], sy[row + 1] - sy[row]);
        }
    }
}

CairoSurface MRender::CreateARGB32Bitmap(int width, int height, unsigned char** bits) {
    CairoSurface surface = MakeImageSurface(CAIRO_FORMAT_ARGB32, width, height);
    // The pixel pointer belongs to the surface and is written only when both the surface and
    // `bits` exist.
    if (surface && bits) {
        *bits = cairo_image_surface_get_data(surface.get());
    }
    return surface;
}

CSize MRender::GetTextBounds(const TextStyle& style, const std::wstring& text) {
    PangoLayout* layout = TextLayouts::Get(style, text);
    PangoRectangle ink;
    PangoRectangle logical;
    pango_layout_get_extents(layout, &ink, &logical);
    const double width = double(logical.width) / PANGO_SCALE;
    const double lineHeight = double(logical.height) / PANGO_SCALE;
    // The height is the logical line height rounded up plus 4, and one more when it is already
    // whole: 16.0 gives 21, and 16.3 gives 17 + 4 = 21.
    int height = static_cast<int>(std::ceil(lineHeight)) + 4;
    if (std::floor(lineHeight) == lineHeight) {
        height += 1;
    }
    return {static_cast<int>(std::ceil(width)), height};
}

CPoint MRender::GetOriginPoint(int width, int height, int w, int h, unsigned hAlign, unsigned vAlign) {
    CPoint p;
    // Places a w by h box inside width by height: centred in 100 a box of 40 starts at 30. The
    // result is negative when the box is larger.
    p.x = hAlign == kAlignCenter ? (width - w) / 2 : hAlign == kAlignRight ? width - w : 0;
    p.y = vAlign == kVAlignCenter ? (height - h) / 2 : vAlign == kVAlignBottom ? height - h : 0;
    return p;
}

CPoint MRender::GetOriginPoint(const CRect& rect, int w, int h, unsigned hAlign, unsigned vAlign) {
    const CPoint p = GetOriginPoint(rect.Width(), rect.Height(), w, h, hAlign, vAlign);
    // This variant also moves the origin 2 pixels down; DrawTextW uses the size-only variant and
    // does not get that shift.
    return {rect.left + p.x, rect.top + p.y + 2};
}

void MRender::DrawTextW(HDC hdc, const CRect& rect, const std::wstring& text, ARGB color,
                        const TextStyle& style, unsigned hAlign, unsigned vAlign, bool wrap) {
    if (text.empty() || rect.IsRectEmpty() || color.Alpha() == 0) {
        return;
    }
    PangoLayout* layout = TextLayouts::Get(style, text, wrap ? rect.Width() : -1);
    // Wrapped text is laid out at the rectangle's width and Pango aligns each line. The box passed
    // below is then as wide as the rectangle, so its horizontal origin is 0 for every alignment.
    // Unwrapped text is placed by its measured size.
    if (wrap) {
        pango_layout_set_alignment(layout, hAlign == kAlignCenter  ? PANGO_ALIGN_CENTER
                                           : hAlign == kAlignRight ? PANGO_ALIGN_RIGHT
                                                                   : PANGO_ALIGN_LEFT);
    }
    int w = 0;
    int h = 0;
    pango_layout_get_pixel_size(layout, &w, &h);
    const CPoint origin =
        GetOriginPoint(rect.Width(), rect.Height(), wrap ? rect.Width() : w, h, hAlign, vAlign);
    cairo_save(hdc);
    PathRect(hdc, rect);
    // Text that overflows the rectangle is cut off by this clip.
    cairo_clip(hdc);
    SetSourceARGB(hdc, color);
    cairo_move_to(hdc, rect.left + origin.x, rect.top + origin.y);
    pango_cairo_show_layout(hdc, layout);
    cairo_restore(hdc);
}

void MRender::DrawRectangle(HDC& hdc, const CRect& rect, COLORREF color, int width) {
    if (width <= 0 || rect.IsRectEmpty()) {
        return;
    }
    cairo_save(hdc);
    SetSourceColorRef(hdc, color);
    cairo_set_line_width(hdc, width);
    // A stroke is centred on its path, so the path is inset by half the width to keep the whole
    // line inside: width 2 on (0,0,10,10) strokes the path (1,1,8,8), which covers 0 to 10.
    cairo_rectangle(hdc, rect.left + width / 2.0, rect.top + width / 2.0, rect.Width() - width,
                    rect.Height() - width);
    cairo_stroke(hdc);
    cairo_restore(hdc);
}

void MRender::DrawRoundRectange(HDC hdc, float x, float y, float w, float h, float radius, ARGB pen,
                                float penWidth, bool fill, ARGB fillColor) {
    if (w <= 0 || h <= 0) {
        return;
    }
    // The radius is clamped to half the smaller side, so the four corner arcs never overlap. They
    // are traced clockwise from the top right.
    const double r = std::clamp<double>(radius, 0, std::min(w, h) / 2.0);
    cairo_save(hdc);
    cairo_new_sub_path(hdc);
    cairo_arc(hdc, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(hdc, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(hdc, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(hdc, x + r, y + r, r, M_PI, 1.5 * M_PI);
    cairo_close_path(hdc);
    if (fill && fillColor.Alpha() != 0) {
        SetSourceARGB(hdc, fillColor);
        cairo_fill_preserve(hdc);
    }
    if (penWidth > 0 && pen.Alpha() != 0) {
        SetSourceARGB(hdc, pen);
        cairo_set_line_width(hdc, penWidth);
        cairo_stroke_preserve(hdc);
    }
    // The fill and stroke preserve the path, so it is discarded here.
    cairo_new_path(hdc);
    cairo_restore(hdc);
}

int MRender::SaveBitmapToFile(HBITMAP bitmap, const std::filesystem::path& path) {
    if (!bitmap) {
        return 0;
    }
    // The bitmap is written as a cairo surface; the result is 1 on success and 0 otherwise.
    return cairo_surface_write_to_png(bitmap, path.c_str()) == CAIRO_STATUS_SUCCESS ? 1 : 0;
}

} // namespace vellum
