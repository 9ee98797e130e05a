/*
 * Works out wheel colours two ways that must agree: by sampling the loaded picture through the
 * stretch used to show it, or by computing each pixel from the geometry. A press or drag checks
 * the reach and reads the colour at the point. It then moves the thumb under lock_ and notifies
 * with that colour. Painting builds a cached surface of the wheel, rebuilt when the picture, the
 * size or the display scale changes, and draws the thumb ring over it.
 */
#include "ui/controls/CirclePalette.h"

#include "ui/framework/ControlNotify.h"
#include "ui/framework/DisplayScale.h"
#include "ui/framework/MRender.h"
#include "ui/framework/PaintManager.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace vellum {

namespace {

constexpr ARGB kThumbLight(0xFEFFFFFF);
constexpr ARGB kThumbShade(0xFE808080);
constexpr double kThumbRing = 8;
// Larger controls draw their own wheel at this size at most, stretched.
constexpr int kLargestDrawnWheel = 1024;

// Full-value colour of a hue in degrees and a saturation from 0 to 1, as channel fractions.
void HueColour(double hue, double saturation, double rgb[3]) {
    // The colour is HSV with the value fixed at 1. For hue 90 and saturation 1: h = 1.5, sector 1,
    // f = 0.5 and q = 0.5, which gives (0.5, 1, 0).
    const double h = hue / 60.0;
    const int sector = static_cast<int>(h) % 6;
    const double f = h - std::floor(h);
    const double p = 1 - saturation;
    const double q = 1 - saturation * f;
    const double t = 1 - saturation * (1 - f);
    const double table[6][3] = {{1, t, p}, {q, 1, p}, {p, 1, t}, {p, q, 1}, {t, p, 1}, {1, p, q}};
    std::copy(table[sector], table[sector] + 3, rgb);
}

// The wheel at offset (dx, dy) from its centre (y upwards) with the given radius, as premultiplied
// ARGB: hue by angle counter-clockwise from the right, saturation by distance, the rim smoothed.
std::uint32_t WheelPixel(double dx, double dy, double radius) {
    const double d = std::hypot(dx, dy);
    // Coverage falls off over one pixel at the rim: alpha is 1 inside radius - 0.5, 0.5 exactly at
    // the radius, and 0 beyond radius + 0.5. With radius 50 and d = 49.7, alpha is 0.8 and a =
    // 204.
    const double alpha = std::clamp(radius - d + 0.5, 0.0, 1.0);
    if (alpha <= 0 || radius <= 0) {
        return 0;
    }
    // atan2 takes y upwards, so the hue grows counter-clockwise on screen. A negative angle is
    // moved into 0 to 360.
    double hue = std::atan2(dy, dx) * 180.0 / M_PI;
    if (hue < 0) {
        hue += 360.0;
    }
    double rgb[3];
    // Saturation reaches 1 half a pixel inside the rim. The lower bound of 0.5 keeps the divisor
    // positive for tiny radii.
    HueColour(std::fmod(hue, 360.0), std::min(1.0, d / std::max(0.5, radius - 0.5)), rgb);
    const double a = std::round(alpha * 255);
    // The channels are premultiplied, scaled by the rounded alpha as cairo's ARGB32 format stores
    // them.
    auto channel = [&](double c) { return static_cast<std::uint32_t>(std::round(c * a)); };
    return (static_cast<std::uint32_t>(a) << 24) | (channel(rgb[0]) << 16) | (channel(rgb[1]) << 8) |
           channel(rgb[2]);
}

// The colour of one premultiplied pixel; false when it is fully transparent.
bool Unpremultiply(std::uint32_t pixel, COLORREF& colour) {
    const unsigned a = pixel >> 24;
    if (a == 0) {
        return false;
    }
    auto channel = [&](unsigned shift) {
        // Rounded division undoes the premultiplying: with a = 128 and a stored channel of 64, (64
        // * 255 + 64) / 128 = 128. The result is capped at 255.
        return std::min(255u, (((pixel >> shift) & 0xFF) * 255 + a / 2) / a);
    };
    colour = RGB(channel(16), channel(8), channel(0));
    return true;
}

// The pixel of `surface` under the point (x, y) of `dst`, the surface stretched over `dst`.
bool SampleStretched(cairo_surface_t* surface, const CRect& dst, CPoint pt, COLORREF& colour) {
    // Direct reads are only possible for ARGB32 image surfaces. An empty destination would mean
    // dividing by zero below.
    if (!surface || cairo_image_surface_get_format(surface) != CAIRO_FORMAT_ARGB32 || dst.IsRectEmpty()) {
        return false;
    }
    const int width = cairo_image_surface_get_width(surface);
    const int height = cairo_image_surface_get_height(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    if (!data || width <= 0 || height <= 0) {
        return false;
    }
    // This maps the centre of the destination pixel into the surface. With dst width 100, surface
    // width 200 and an offset of 10, (2 * 10 + 1) * 200 / 200 = 21. The 64-bit arithmetic keeps
    // the products from overflowing.
    const std::int64_t x = (2 * std::int64_t{pt.x - dst.left} + 1) * width / (2 * std::int64_t{dst.Width()});
    const std::int64_t y = (2 * std::int64_t{pt.y - dst.top} + 1) * height / (2 * std::int64_t{dst.Height()});
    if (x < 0 || y < 0 || x >= width || y >= height) {
        return false;
    }
    std::uint32_t pixel = 0;
    // cairo keeps each ARGB32 pixel as a native 32-bit word, so copying 4 bytes at the row stride
    // gives the value that Unpremultiply expects.
    std::memcpy(&pixel, data + y * cairo_image_surface_get_stride(surface) + x * 4, sizeof pixel);
    return Unpremultiply(pixel, colour);
}

void ThumbRing(cairo_t* cr, double x, double y, ARGB color) {
    cairo_new_path(cr);
    // The radius is inset by half the 1.5 line width, so the stroke stays inside the kThumbRing
    // square at (x, y).
    cairo_arc(cr, x + kThumbRing / 2, y + kThumbRing / 2, kThumbRing / 2 - 0.75, 0, 2 * M_PI);
    SetSourceARGB(cr, color);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
}

} // namespace

CirclePalette::CirclePalette(MObject* parent, unsigned id, CRect rect, int visible, int enabled)
    : MControlFont(parent, id, rect, L"", visible, enabled, 1), thumb_(ThumbAtStart(rect)) {}

// The thumb starts as a kThumbSize square at a fixed offset from the control's top-left corner.
CRect CirclePalette::ThumbAtStart(const CRect& r) {
    return CRect(r.left + 100, r.top + 30, r.left + 100 + kThumbSize, r.top + 30 + kThumbSize);
}

bool CirclePalette::UseWheel(ImgResInfo* wheel) {
    if (!wheel || !wheel->image || !wheel->image->IsValid()) {
        return false;
    }
    // Drawing may have left the pixels behind the surface's back: make them readable once.
    cairo_surface_flush(wheel->image->Surface());
    // Storing the pointer is enough to rebuild the shown wheel: ShownWheel compares it with
    // shownFrom_ on the next paint.
    wheel_ = wheel;
    UpdateControl(1, 0);
    return true;
}

int CirclePalette::SetImage(const wchar_t* file, int count) {
    PaintManager* manager = GetManager();
    // The count is raised to at least 1. The result is 0 without a manager, with a null file name,
    // or when the picture is not usable.
    return manager && file && UseWheel(manager->AddImgResInfo(file, std::max(1, count))) ? 1 : 0;
}

int CirclePalette::SetImage(unsigned resourceId, const std::wstring& type, int count) {
    PaintManager* manager = GetManager();
    return manager && UseWheel(manager->AddImgResInfo(resourceId, type, std::max(1, count))) ? 1 : 0;
}

void CirclePalette::SetControlRect(CRect rect) {
    MControlFont::SetControlRect(rect);
    std::lock_guard guard(lock_);
    // Any move or resize puts the thumb back at its start, under the lock, because the thumb is
    // read from other threads.
    thumb_ = ThumbAtStart(rect);
}

int CirclePalette::GetDistanse(CPoint pt) const {
    const CRect r = GetRect();
    const int cx = r.Width() / 2 + r.left;
    const int cy = r.Height() / 2 + r.top;
    const float dx = static_cast<float>(pt.x) - static_cast<float>(cx);
    const float dy = static_cast<float>(pt.y) - static_cast<float>(cy);
    const float d = std::sqrt(dx * dx + dy * dy);
    // The centre is rounded to whole pixels. A centre of (50, 50) and a point of (80, 90) give 50.
    // The distance is capped before the cast, because converting a float beyond the int range is
    // undefined.
    return d >= static_cast<float>(INT32_MAX) ? INT32_MAX : static_cast<int>(d);
}

bool CirclePalette::ColourAt(CPoint pt, COLORREF& colour) const {
    const CRect r = GetRect();
    if (r.IsRectEmpty()) {
        return false;
    }
    // A picture is read through the same stretch over the control rectangle that is used to show
    // it.
    if (const ImgResInfo* wheel = wheel_.load()) {
        return SampleStretched(wheel->image->Surface(), r, pt, colour);
    }
    // No picture: the wheel is drawn from the geometry, and so is its colour.
    const double radius = std::min(r.Width(), r.Height()) / 2.0;
    // The offsets use pixel centres and flip y to point upwards, matching the loop in ShownWheel.
    const std::uint32_t pixel = WheelPixel(pt.x + 0.5 - (r.left + r.Width() / 2.0),
                                           (r.top + r.Height() / 2.0) - (pt.y + 0.5), radius);
    return Unpremultiply(pixel, colour);
}

void CirclePalette::MoveThumbPos(CPoint pt) {
    // Checks run in order: first the reach, then whether the wheel has a colour there. Failing
    // either leaves the thumb, the colour and last_ unchanged.
    if (GetDistanse(pt) > kReach) {
        return;
    }
    COLORREF colour;
    if (!ColourAt(pt, colour)) {
        return;
    }
    {
        std::lock_guard guard(lock_);
        // last_ is updated even when the thumb does not move, so the drag slack is measured from
        // the latest accepted point.
        last_ = pt;
        // The thumb is centred on the point: (200, 80) gives (195, 75, 205, 85).
        const CRect thumb(pt.x - kThumbSize / 2, pt.y - kThumbSize / 2, pt.x + kThumbSize / 2,
                          pt.y + kThumbSize / 2);
        if (thumb == thumb_) {
            return;
        }
        thumb_ = thumb;
        selected_ = colour;
    }
    // The repaint and the notification happen after the lock is released, so a handler can call
    // GetSelectColor or GetThumbRect without blocking on the non-recursive mutex.
    UpdateControl(1, 0);
    SendMessageW(kNotifyColorChanged, 0, static_cast<long>(colour.Value()));
}

COLORREF CirclePalette::GetSelectColor() const {
    std::lock_guard guard(lock_);
    return selected_;
}

CRect CirclePalette::GetThumbRect() const {
    std::lock_guard guard(lock_);
    return thumb_;
}

int CirclePalette::OnControlLButtonDown(unsigned, CPoint pt) {
    if (!IsEnabled()) {
        return 0;
    }
    if (GetThumbRect().PtInRect(pt)) {
        // Only a press on the thumb starts a drag, but any press picks at its point.
        state_ = kDragging;
    }
    MoveThumbPos(pt);
    // The press is consumed only inside the control, even when the pick was refused.
    return GetRect().PtInRect(pt) ? 1 : 0;
}

int CirclePalette::OnControlMouseMove(unsigned, CPoint pt) {
    if (!IsEnabled()) {
        return 0;
    }
    // While dragging, every move is consumed, even outside the control, until the button is
    // released.
    if (state_ == kDragging) {
        CPoint last;
        {
            std::lock_guard guard(lock_);
            last = last_;
        }
        // A pick needs more than kDragSlack pixels of travel on either axis: from (100, 40), a
        // move to (104, 46) picks again because dy = 6. The 64-bit subtraction avoids overflow.
        if (std::abs(std::int64_t{pt.x} - last.x) > kDragSlack ||
            std::abs(std::int64_t{pt.y} - last.y) > kDragSlack) {
            MoveThumbPos(pt);
        }
        return 1;
    }
    const bool inside = GetRect().PtInRect(pt);
    state_ = inside && GetThumbRect().PtInRect(pt) ? kOverThumb : kNormal;
    return inside ? 1 : 0;
}

int CirclePalette::OnControlLButtonUp(unsigned, CPoint pt) {
    if (!IsEnabled()) {
        return 0;
    }
    // Releasing ends any drag. The state becomes hover or normal by whether the pointer is over
    // the thumb.
    state_ = GetThumbRect().PtInRect(pt) ? kOverThumb : kNormal;
    return 1;
}

cairo_surface_t* CirclePalette::ShownWheel(const CRect& r) {
    // Controls above 1024 pixels are stretched at draw time instead of allocating a larger
    // surface.
    const int width = std::min(r.Width(), kLargestDrawnWheel);
    const int height = std::min(r.Height(), kLargestDrawnWheel);
    if (width <= 0 || height <= 0) {
        return nullptr;
    }
    const ImgResInfo* wheel = wheel_.load();
    const int scale = CurrentScale();
    // The cache is valid only for the same picture pointer, logical size and display scale.
    if (shown_ && shownFrom_ == wheel && shownSize_ == CSize(width, height) && shownScale_ == scale) {
        return shown_.get();
    }
    // At the screen's density, so that the wheel is as sharp as what is drawn directly.
    CairoSurface surface = MakeScaledSurface(CSize(width, height), scale);
    if (!surface) {
        return nullptr;
    }
    if (wheel) {
        CairoContext context = MakeCairoContext(surface.get());
        cairo_t* cr = context.get();
        const Image* picture = wheel->image.get();
        // The picture is scaled to cover the logical size. PAD extends its edge pixels, so
        // filtering does not fade the border toward transparent.
        cairo_scale(cr, double(width) / picture->Width(), double(height) / picture->Height());
        cairo_set_source_surface(cr, picture->Surface(), 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BEST);
        cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
        cairo_paint(cr);
    } else {
        cairo_surface_t* target = surface.get();
        // Cairo requires a flush before the pixel memory is written directly, and mark_dirty after
        // it.
        cairo_surface_flush(target);
        unsigned char* data = cairo_image_surface_get_data(target);
        const int stride = cairo_image_surface_get_stride(target);
        const int pw = cairo_image_surface_get_width(target);
        const int ph = cairo_image_surface_get_height(target);
        // The radius comes from the surface's real pixel size, which follows the display scale.
        const double radius = std::min(pw, ph) / 2.0;
        for (int y = 0; y < ph; ++y) {
            for (int x = 0; x < pw; ++x) {
                const std::uint32_t pixel = WheelPixel(x + 0.5 - pw / 2.0, ph / 2.0 - (y + 0.5), radius);
                std::memcpy(data + std::size_t(y) * stride + std::size_t(x) * 4, &pixel, sizeof pixel);
            }
        }
        cairo_surface_mark_dirty(target);
    }
    shown_ = std::move(surface);
    shownFrom_ = wheel;
    shownSize_ = CSize(width, height);
    shownScale_ = scale;
    return shown_.get();
}

void CirclePalette::DrawControl(HDC& hdc, CRect) {
    const CRect r = GetRect();
    if (r.IsRectEmpty()) {
        return;
    }
    if (cairo_surface_t* shown = ShownWheel(r)) {
        const CSize logical = LogicalSize(shown);
        // The wheel is clipped to the control. The save and restore keep the clip, the translation
        // and the scale away from the thumb.
        cairo_save(hdc);
        PathRect(hdc, r);
        cairo_clip(hdc);
        cairo_translate(hdc, r.left, r.top);
        if (logical != CSize(r.Width(), r.Height())) {
            // Only beyond the largest wheel drawn: stretched.
            cairo_scale(hdc, double(r.Width()) / logical.cx, double(r.Height()) / logical.cy);
        }
        cairo_set_source_surface(hdc, shown, 0, 0);
        cairo_paint(hdc);
        cairo_restore(hdc);
    }
    // The thumb is drawn outside the clip, so its ring can extend past the control's edge.
    const CRect thumb = GetThumbRect();
    cairo_save(hdc);
    ThumbRing(hdc, thumb.left, thumb.top, kThumbLight);
    // The shade ring sits one pixel down and right of the light ring and is drawn over it.
    ThumbRing(hdc, thumb.left + 1, thumb.top + 1, kThumbShade);
    cairo_restore(hdc);
}

} // namespace vellum
