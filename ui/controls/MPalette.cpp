/*
 * Draws a hue/lightness field and a saturation bar from one 400-by-200 image that holds both, and
 * turns presses and drags in them into hue, lightness and saturation. Layout places the field and
 * bar inside the control's rectangle, and PlaceThumb positions the field thumb from hue and
 * lightness. FillField writes the field part of the image once, while FillBar rewrites the bar
 * columns whenever hue or lightness changes. All state sits under lock_, and repaints and
 * notifications happen after it is released. A colour set from outside is kept exactly in exact_
 * until a pick replaces it with one computed from the three integers.
 */
#include "ui/controls/MPalette.h"

#include "ui/controls/HslColour.h"
#include "ui/framework/ControlNotify.h"
#include "ui/framework/MRender.h"
#include "ui/framework/PaintManager.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace vellum {

namespace {

// The shared image: the field takes columns 0 to 359 (one per hue degree) and the bar the
// kBarWidth columns from kBarColumn, over 200 rows.
constexpr int kBitmapWidth = 400;
constexpr int kBitmapRows = 200;
constexpr int kBarColumn = 370;
constexpr int kFieldGap = 22; // from the field's right edge to the control's, beyond the bar width
constexpr int kBarExtra = 16; // the bar rectangle is this much wider than the bar
constexpr ARGB kThumbLight(0xFEFFFFFF);
constexpr ARGB kThumbShade(0xFE808080);
constexpr ARGB kDisabledVeil(0x0A808080);
constexpr double kThumbRing = 8;
// Truncating keeps whole values whole: 1/3 of 360 is 120, not 119.99... cut to 119.
constexpr double kRoundOff = 1e-9;

// Packs red, green and blue into one 32-bit pixel with the top byte set, the form written straight
// into the image rows.
std::uint32_t Pixel(COLORREF colour) {
    // A computed black is kept just off black, so that no pixel of the picture is exactly 0.
    if (colour.Value() == 0) {
        colour = COLORREF(1);
    }
    return 0xFF000000u | (colour.Red() << 16) | (colour.Green() << 8) | colour.Blue();
}

// A circle of diameter kThumbRing: the radius 4 is shrunk by half the 1.5 line width to 3.25, so
// the stroke's outer edge stays at 4.
void Ring(cairo_t* cr, double cx, double cy, ARGB color) {
    cairo_new_path(cr);
    cairo_arc(cr, cx, cy, kThumbRing / 2 - 0.75, 0, 2 * M_PI);
    SetSourceARGB(cr, color);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
}

} // namespace

MPalette::MPalette(MObject* parent, unsigned id, CRect rect, int visible, int enabled)
    : MControlFont(parent, id, rect, L"", visible, enabled, 1) {
    std::lock_guard guard(lock_);
    // Starting notified_ at the initial colour means the first press reports only when it really
    // changes the colour.
    notified_ = CurrentColour();
    Layout(rect);
}

MPalette::~MPalette() = default;

// Each unit is clamped into its range and scaled to 0..1 for HslColour; 180, 200 and 100 pass 0.5,
// 1.0 and 0.5. Lightness is clamped to 0..200 here, not to kLightnessMin.
COLORREF MPalette::ColourOf(int hue, int saturation, int lightness) {
    hue = std::clamp(hue, 0, kHueRange);
    saturation = std::clamp(saturation, 0, kSaturationRange);
    lightness = std::clamp(lightness, 0, kLightnessMax);
    return HslColour::ToColour(hue / double(kHueRange), saturation / double(kSaturationRange),
                               lightness / double(kLightnessMax));
}

COLORREF MPalette::CurrentColour() const {
    // exact_ wins while set, so a colour given to SetSelectColor reads back unchanged although the
    // integer hue, saturation and lightness lose precision.
    return exact_ ? *exact_ : ColourOf(hue_, saturation_, lightness_);
}

COLORREF MPalette::GetSelectColor() const {
    std::lock_guard guard(lock_);
    return CurrentColour();
}

int MPalette::GetHue() const {
    std::lock_guard guard(lock_);
    return hue_;
}
int MPalette::GetSaturation() const {
    std::lock_guard guard(lock_);
    return saturation_;
}
int MPalette::GetLightness() const {
    std::lock_guard guard(lock_);
    return lightness_;
}
CRect MPalette::GetFieldRect() const {
    std::lock_guard guard(lock_);
    return field_;
}
CRect MPalette::GetBarRect() const {
    std::lock_guard guard(lock_);
    return bar_;
}
CPoint MPalette::GetThumbPos() const {
    std::lock_guard guard(lock_);
    return thumb_;
}
int MPalette::GetPalletHeight() const {
    std::lock_guard guard(lock_);
    return palletHeight_;
}

void MPalette::Layout(const CRect& r) {
    const int height = palletHeight_;
    // The field runs from the left edge to kBarWidth + kFieldGap short of the right, the bar over
    // the last kBarWidth + kBarExtra pixels; a rectangle from 0 to 300 gives a field 0..262 and a
    // bar 268..300. Both are palletHeight_ tall whatever the control's height, and std::max keeps
    // every edge from going left of r.left.
    field_ = CRect(r.left, r.top, std::max(r.left, r.right - kBarWidth - kFieldGap), r.top + height);
    bar_ = CRect(std::max(r.left, r.right - kBarWidth - kBarExtra), r.top, std::max(r.left, r.right),
                 r.top + height);
    PlaceThumb();
}

void MPalette::PlaceThumb() {
    // Hue maps across the field width and lightness 20..200 down palletHeight_, in 64 bits so a
    // large height cannot overflow. A 300 by 150 field puts hue 180 at 150 pixels in and lightness
    // 110 at (110 - 20) * 150 / 180 = 75 down.
    const std::int64_t width = std::max(0, field_.Width());
    const std::int64_t height = palletHeight_;
    const std::int64_t x = field_.left + width * hue_ / kHueRange;
    const std::int64_t y =
        field_.top + (std::int64_t{lightness_} - kLightnessMin) * height / (kLightnessMax - kLightnessMin);
    // SetSelectColor can give a lightness below kLightnessMin, which would land above the field,
    // so y is held at its top.
    thumb_ = CPoint(static_cast<int>(x), static_cast<int>(std::max<std::int64_t>(field_.top, y)));
}

void MPalette::FillField() {
    // The field depends on no state, so it is written only once; fieldFilled_ stops later layouts
    // from rewriting it.
    if (!bitmap_ || fieldFilled_) {
        return;
    }
    cairo_surface_t* surface = bitmap_->Surface();
    // Flushing before writing pixels directly and marking the surface dirty afterwards is what
    // cairo needs for direct writes to an image surface.
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < kBitmapRows; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(data + std::size_t(y) * stride);
        for (int x = 0; x < kHueRange; ++x) {
            // Column x holds hue x/360 and row y lightness y/200, all at full saturation.
            row[x] = Pixel(HslColour::ToColour(x / double(kHueRange), 1.0, y / double(kBitmapRows)));
        }
    }
    cairo_surface_mark_dirty(surface);
    fieldFilled_ = true;
}

void MPalette::FillBar() {
    if (!bitmap_) {
        return;
    }
    cairo_surface_t* surface = bitmap_->Surface();
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < kBitmapRows; ++y) {
        // Each bar row is one saturation, y/200, at the current hue and lightness, so the bar must
        // be refilled whenever either of those changes.
        const std::uint32_t pixel = Pixel(HslColour::ToColour(
            hue_ / double(kHueRange), y / double(kBitmapRows), lightness_ / double(kLightnessMax)));
        auto* row = reinterpret_cast<std::uint32_t*>(data + std::size_t(y) * stride);
        std::fill(row + kBarColumn, row + kBarColumn + kBarWidth, pixel);
    }
    cairo_surface_mark_dirty(surface);
}

void MPalette::InitControl(PaintManager*) {
    std::lock_guard guard(lock_);
    if (!bitmap_) {
        // An image that is created but reports itself invalid is dropped, so later code only has
        // to test bitmap_ for null.
        bitmap_ = Image::Create(kBitmapWidth, kBitmapRows);
        if (bitmap_ && !bitmap_->IsValid()) {
            bitmap_.reset();
        }
    }
    FillField();
    FillBar();
}

void MPalette::SetControlRect(CRect rect) {
    MControlFont::SetControlRect(rect);
    std::lock_guard guard(lock_);
    Layout(rect);
    FillField();
    FillBar();
}

void MPalette::SetPalletHeight(int height) {
    {
        std::lock_guard guard(lock_);
        // A height of 0 leaves the field and bar with no area, so presses pick nothing.
        palletHeight_ = std::clamp(height, 0, kMaxPalletHeight);
        Layout(GetRect());
    }
    UpdateControl(1, 0);
}

void MPalette::SetSelectColor(COLORREF colour) {
    // Only the low 24 bits count, so a top byte never reaches exact_ or the comparison with
    // notified_.
    colour = COLORREF(colour.Value() & 0xFFFFFF);
    {
        std::lock_guard guard(lock_);
        // notified_ is set as well, so a later pick that lands on this same colour reports
        // nothing.
        notified_ = colour;
        exact_ = colour;
        const HslColour hsl = HslColour::FromColour(colour);
        // Each HSL part from 0..1 is scaled to the control's units, truncated and clamped into its
        // range.
        hue_ = std::clamp(static_cast<int>(hsl.hue * kHueRange + kRoundOff), 0, kHueRange);
        saturation_ =
            std::clamp(static_cast<int>(hsl.saturation * kSaturationRange + kRoundOff), 0, kSaturationRange);
        lightness_ =
            std::clamp(static_cast<int>(hsl.lightness * kLightnessMax + kRoundOff), 0, kLightnessMax);
        PlaceThumb();
        FillBar();
    }
    UpdateControl(1, 0);
}

int MPalette::SetThumbImage(const wchar_t* file) {
    PaintManager* manager = GetManager();
    // Without a manager, a file name or a loaded image, the current thumb stays and 0 is returned.
    ImgResInfo* info = manager && file ? manager->AddImgResInfo(file, 4) : nullptr;
    if (!info || !info->image) {
        return 0;
    }
    {
        std::lock_guard guard(lock_);
        thumbImage_ = info;
    }
    UpdateControl(1, 0);
    return 1;
}

bool MPalette::PickInField(CPoint pt) {
    // Clamping the point into the field keeps hue below 360 and lightness below 200 on the edges.
    // A 300 by 150 field and a point 150 across and 75 down give hue 150 * 360 / 300 = 180 and
    // lightness 75 * 180 / 150 + 20 = 110.
    const std::int64_t width = field_.Width();
    const std::int64_t height = palletHeight_;
    if (width <= 0 || height <= 0) {
        return false;
    }
    const std::int64_t x = std::clamp<std::int64_t>(pt.x, field_.left, field_.right - 1);
    const std::int64_t y = std::clamp<std::int64_t>(pt.y, field_.top, field_.top + height - 1);
    hue_ = static_cast<int>(std::clamp<std::int64_t>((x - field_.left) * kHueRange / width, 0, kHueRange));
    lightness_ = static_cast<int>(
        std::clamp<std::int64_t>((y - field_.top) * (kLightnessMax - kLightnessMin) / height + kLightnessMin,
                                 kLightnessMin, kLightnessMax));
    // The thumb sits at the clamped point itself rather than being worked back from hue and
    // lightness, so it follows the mouse exactly.
    thumb_ = CPoint(static_cast<int>(x), static_cast<int>(y));
    // A pick drops the exact colour; from here on the colour comes from the three integers, and
    // the bar is refilled for the new hue and lightness.
    exact_.reset();
    FillBar();
    return true;
}

bool MPalette::PickInBar(CPoint pt) {
    const std::int64_t height = palletHeight_;
    if (height <= 0 || bar_.IsRectEmpty()) {
        return false;
    }
    // The point is not clamped: above the bar s goes negative and gives 0, below it gives 200. A
    // bar 150 high and a point 75 below its top give 75 * 200 / 150 = 100. No refill is needed,
    // since the bar's pixels do not depend on saturation.
    const std::int64_t s = (std::int64_t{pt.y} - bar_.top) * kSaturationRange / height;
    saturation_ = s < 1 ? 0 : s > kSaturationRange - 1 ? kSaturationRange : static_cast<int>(s);
    exact_.reset();
    return true;
}

void MPalette::NotifyIfChanged() {
    COLORREF colour;
    {
        // The colour is compared and recorded under the lock, but sent after it is released, so a
        // handler calling GetSelectColor or another getter does not block on this non-recursive
        // mutex.
        std::lock_guard guard(lock_);
        colour = CurrentColour();
        if (colour == notified_) {
            return;
        }
        notified_ = colour;
    }
    SendMessageW(kNotifyColorChanged, colour.Value(), 0);
}

int MPalette::OnControlLButtonDown(unsigned, CPoint pt) {
    // A press inside the control but in neither the field nor the bar is still taken with 1.
    if (!IsEnabled() || !GetRect().PtInRect(pt)) {
        return 0;
    }
    bool picked = false;
    {
        std::lock_guard guard(lock_);
        if (field_.PtInRect(pt)) {
            picked = PickInField(pt);
            // A drag only starts when the press picked something, that is when the area has size.
            draggingField_ = picked;
        } else if (bar_.PtInRect(pt)) {
            picked = PickInBar(pt);
            draggingBar_ = picked;
        }
    }
    if (picked) {
        UpdateControl(1, 0);
        NotifyIfChanged();
    }
    return 1;
}

int MPalette::OnControlMouseMove(unsigned keys, CPoint pt) {
    if (!IsEnabled()) {
        return 0;
    }
    enum { kNone, kField, kBar } moved = kNone;
    {
        std::lock_guard guard(lock_);
        // A move without the left button held ends any drag.
        if (!(keys & MK_LBUTTON)) {
            draggingField_ = draggingBar_ = false;
        } else if (draggingField_ && field_.PtInRect(pt)) {
            moved = PickInField(pt) ? kField : kNone;
        } else if (draggingBar_) {
            moved = PickInBar(pt) ? kBar : kNone;
        }
    }
    if (moved == kField) {
        UpdateControl(1, 0);
        NotifyIfChanged();
    } else if (moved == kBar) {
        UpdateControl(1, 0);
        // A bar drag reports on every move, without comparing against notified_.
        SendMessageW(kNotifyColorChanged, 0, 0);
    }
    return GetRect().PtInRect(pt) ? 1 : 0;
}

int MPalette::OnControlLButtonUp(unsigned, CPoint pt) {
    std::lock_guard guard(lock_);
    draggingField_ = draggingBar_ = false;
    return IsEnabled() && GetRect().PtInRect(pt) ? 1 : 0;
}

// Scroll input is taken with 1 and changes nothing.
int MPalette::OnControlScroll(int, unsigned, CPoint) {
    return 1;
}

long MPalette::OnMessage(unsigned, unsigned, unsigned, long) {
    return 0;
}

void MPalette::SetControlEnabled(int enabled) {
    MControlFont::SetControlEnabled(enabled);
    UpdateControl(1, 0);
}

void MPalette::DrawControl(HDC& hdc, CRect) {
    const CRect r = GetRect();
    if (r.IsRectEmpty()) {
        return;
    }
    std::lock_guard guard(lock_);
    if (!bitmap_) {
        // The bitmap is also created here when InitControl has not run or could not make it.
        bitmap_ = Image::Create(kBitmapWidth, kBitmapRows);
        if (bitmap_ && !bitmap_->IsValid()) {
            bitmap_.reset();
        }
        FillField();
        FillBar();
    }
    cairo_save(hdc);
    PathRect(hdc, r);
    cairo_clip(hdc);
    if (bitmap_) {
        cairo_save(hdc);
        // Only the source rows from kLightnessMin down are stretched over the field, so its top
        // shows lightness 20, matching PickInField and PlaceThumb.
        MRender::DrawImage(hdc, bitmap_.get(), field_, 0, kLightnessMin, kHueRange,
                           kBitmapRows - kLightnessMin);
        MRender::DrawImage(hdc, bitmap_.get(), bar_, kBarColumn, 0, kBarWidth, kBitmapRows);
        cairo_restore(hdc);
    }
    // The shade ring drawn first, one pixel down and right, under the light ring gives the thumb a
    // shadow.
    Ring(hdc, thumb_.x + 1, thumb_.y + 1, kThumbShade);
    Ring(hdc, thumb_.x, thumb_.y, kThumbLight);
    if (!IsEnabled()) {
        MRender::DrawColor(hdc, r, kDisabledVeil);
    }
    // The bar thumb's centre follows saturation down the bar: a height of 150 and saturation 100
    // put it 75 below the top.
    double barThumbY = bar_.top + double(palletHeight_) * saturation_ / kSaturationRange;
    if (thumbImage_ && thumbImage_->image) {
        const int w = thumbImage_->sliceWidth;
        const int h = thumbImage_->height;
        // Kept whole within the control at the ends of the bar.
        barThumbY = std::clamp(barThumbY, r.top + h / 2.0, std::max(r.top + h / 2.0, r.bottom - h / 2.0));
        // The thumb image's top edge is rounded from the clamped centre, and the image is aligned
        // to the bar's right edge.
        const int top = static_cast<int>(std::lround(barThumbY - h / 2.0));
        MRender::DrawImage(hdc, thumbImage_->image.get(), CRect(bar_.right - w, top, bar_.right, top + h), 0,
                           0, w, h);
    } else if (!bar_.IsRectEmpty()) {
        // Without an image, a filled circle of radius at most 7, smaller on a narrow bar, is drawn
        // at the bar's right edge and kept whole within the control in the same way.
        const double radius = std::min(7.0, bar_.Width() / 2.0);
        barThumbY = std::clamp(barThumbY, r.top + radius, std::max(r.top + radius, r.bottom - radius));
        cairo_new_path(hdc);
        cairo_arc(hdc, bar_.right - radius, barThumbY, radius - 1, 0, 2 * M_PI);
        SetSourceARGB(hdc, kThumbLight);
        cairo_fill_preserve(hdc);
        SetSourceARGB(hdc, kThumbShade);
        cairo_set_line_width(hdc, 1.5);
        cairo_stroke(hdc);
    }
    cairo_restore(hdc);
}

} // namespace vellum
