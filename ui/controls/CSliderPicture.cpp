/*
 * Animates an MPicture from the window's timer. SetRun picks the mode and starts or stops it.
 * OnControlTimer advances the slice or the pixel offset and repaints, and DrawControl tiles the
 * shifted picture in slide mode.
 */
#include "ui/controls/CSliderPicture.h"

#include "ui/framework/Gdi.h"

namespace vellum {

CSliderPicture::CSliderPicture(MObject* parent, unsigned id, CRect rect, int visible, int enabled)
    : MPicture(parent, id, rect, visible, enabled) {
    SetRunTimer(1);
}

void CSliderPicture::InitControl(PaintManager*) {
    // The timer is added here, once a manager exists, rather than in the constructor.
    AddMTimer();
}

int CSliderPicture::SetImage(const wchar_t* file, int count) {
    // Cleared before loading, so a new picture starts still at its first slice.
    running_ = 0;
    slice_ = 0;
    offset_ = 0;
    return MPicture::SetImage(file, count);
}

int CSliderPicture::SetRun(int run, SLIDER_MODE mode) {
    // Sliding needs a positive image width; stepping needs at least two slices.
    const bool movable = GetImage() && (mode == kSliderSlide ? GetImageSize().cx > 0 : GetImageCount() > 1);
    if (!movable) {
        running_ = 0;
        return 0;
    }
    mode_ = mode;
    ticks_ = 0;
    running_ = run ? 1 : 0;
    return 1;
}

int CSliderPicture::OnControlTimer() {
    if (!running_ || !IsVisible()) {
        return 0;
    }
    if (mode_ == kSliderSlide) {
        const int width = GetImageSize().cx;
        if (width <= 0) {
            return 0;
        }
        // The offset wraps at the picture width: with width 100 it goes 98, 99, 0.
        offset_ = (offset_ + 1) % width;
    } else {
        const int count = GetImageCount();
        // ticks_ is reset by SetRun and counts every tick, so steps happen on ticks 5, 10, 15 and
        // so on.
        if (count <= 1 || ++ticks_ % kTicksPerStep != 0) {
            return 0;
        }
        slice_ = (slice_ + 1) % count;
    }
    UpdateControl(1, 0);
    return 1;
}

void CSliderPicture::DrawControl(HDC& hdc, CRect clip) {
    const int offset = offset_;
    if (mode_ != kSliderSlide || offset == 0) {
        MPicture::DrawControl(hdc, clip);
        return;
    }
    // The band: the picture drawn shifted left, and again right after its end to fill the gap.
    const CRect r = GetRect();
    const int width = GetImageSize().cx;
    cairo_save(hdc);
    cairo_rectangle(hdc, r.left, r.top, r.Width(), r.Height());
    cairo_clip(hdc);
    // Tiles start at -offset and repeat every width. With offset 30, width 100 and a 150-pixel
    // control, tiles are drawn at x -30 and 70, clipped to the control.
    for (int x = -offset; x < r.Width(); x += width) {
        CRect slot(r.left + x, r.top, r.left + x + width, r.bottom);
        DrawImageSlice(hdc, slice_, slot);
    }
    cairo_restore(hdc);
}

} // namespace vellum
