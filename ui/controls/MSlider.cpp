/*
 * Draws a horizontal slider with a track image and a thumb strip, or a flat track and circle, and
 * turns mouse, wheel and key input into a position between minimum_ and maximum_. ThumbOffset maps
 * the position to pixels, and PlaceThumb stores the resulting rectangle under thumbLock_ for the
 * hit tests. Every path that changes the position, the range or the rectangle calls it again.
 * Drags go through MoveThumbPos, which notifies with kNotifyScroll. Wheel and key steps go through
 * StepTo, which notifies with kNotifyClick. state_ is 0 normal, 1 thumb hovered, 2 dragging.
 */
#include "ui/controls/MSlider.h"

#include "ui/controls/ControlPaint.h"
#include "ui/controls/ControlPalette.h"
#include "ui/framework/ControlNotify.h"
#include "ui/framework/MRender.h"
#include "ui/framework/PaintManager.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace vellum {

namespace {

// The track image is inset kTrackLeft from the left and kTrackTop from the top, and the fill
// starts kFillLeft in. kFlatTrack is the flat track's thickness, and the text sits in the bottom
// kTextHeight pixels.
constexpr int kTextHeight = 20;
constexpr int kTrackLeft = 12;
constexpr int kFillLeft = 10;
constexpr int kTrackTop = 15;
constexpr int kTrackInset = 20;
constexpr int kFlatTrack = 6;

} // namespace

MSlider::MSlider(MObject* parent, unsigned id, CRect rect, int visible, int enabled)
    : MControlFont(parent, id, rect, L"", visible, enabled, 1) {
    MControlFont::SetTextColor(ARGB(0xFF050505));
    // Places the thumb for the default range 0..10 and the 36-pixel default thumb.
    PlaceThumb();
}

int MSlider::SetImage(const wchar_t* track, int) {
    PaintManager* manager = GetManager();
    // The track is registered as a single slice, and the count argument is not passed on.
    ImgResInfo* info = manager && track ? manager->AddImgResInfo(track, 1) : nullptr;
    if (!info) {
        return 0;
    }
    track_ = info;
    UpdateControl(1, 0);
    return 1;
}

int MSlider::SetThumbImage(const wchar_t* file) {
    PaintManager* manager = GetManager();
    ImgResInfo* info = manager && file ? manager->AddImgResInfo(file, 4) : nullptr;
    if (!info) {
        return 0;
    }
    thumb_ = info;
    // Thumb size comes from one slice of the strip, so the thumb is placed again.
    thumbWidth_ = info->sliceWidth;
    thumbHeight_ = info->height;
    PlaceThumb();
    UpdateControl(1, 0);
    return 1;
}

int MSlider::ThumbOffset() const {
    // Width 236 with the default 36-pixel thumb leaves 200 pixels. Position 5 in 0..10 then gives
    // 200 * 5 / 10 = 100.
    const std::int64_t free = GetRect().Width() - thumbWidth_;
    const std::int64_t span = std::int64_t{maximum_} - minimum_;
    // An empty range has no length to divide: the thumb stays at the start.
    if (free <= 0 || span <= 0) {
        return 0;
    }
    const std::int64_t offset = free * (std::int64_t{position_} - minimum_) / span;
    // The clamp pins a position that lies outside the range, such as one below a newly raised
    // minimum, to an end of the track.
    return static_cast<int>(std::clamp<std::int64_t>(offset, 0, free));
}

void MSlider::PlaceThumb() {
    const CRect r = GetRect();
    // The offset is computed before the lock is taken; only the stored rectangle is guarded.
    const int offset = ThumbOffset();
    std::lock_guard guard(thumbLock_);
    thumbRect_ = CRect(r.left + offset, r.top, r.left + offset + thumbWidth_, r.top + thumbHeight_);
}

CRect MSlider::GetThumbRect() const {
    std::lock_guard guard(thumbLock_);
    return thumbRect_;
}

void MSlider::SetControlRect(CRect rect) {
    MControlFont::SetControlRect(rect);
    // thumbRect_ is in window coordinates, so moving the control must move the thumb too.
    PlaceThumb();
}

int MSlider::SetProgress(int position) {
    position = std::min(position, maximum_.load());
    // The only lower bound checked is 0, not minimum_; ThumbOffset keeps the drawn thumb inside
    // the track either way.
    if (position < 0 || position == position_) {
        return position_;
    }
    position_ = position;
    PlaceThumb();
    UpdateControl(1, 0);
    return position_;
}

int MSlider::MoveThumbPos(CPoint pt) {
    const std::int64_t minimum = minimum_;
    const std::int64_t maximum = std::max<std::int64_t>(minimum, maximum_);
    const std::int64_t free = GetRect().Width() - thumbWidth_;
    const std::int64_t x = pt.x - GetRect().left;
    std::int64_t value = minimum;
    if (free > 0) {
        // The pointer's offset from the left edge is spread over span + 1 bands. With free 200 and
        // range 0..10, x = 100 gives 5, x = 190 gives 10, and x = 200 gives 11, clamped to 10.
        value = minimum + x * (maximum - minimum + 1) / free;
    } else if (x > 0) {
        value = maximum;
    }
    const int result = static_cast<int>(std::clamp(value, minimum, maximum));
    if (result != position_) {
        position_ = result;
        PlaceThumb();
        UpdateControl(1, 0);
        SendMessageW(kNotifyScroll, static_cast<unsigned>(result), 0);
    }
    return result;
}

void MSlider::SetState(int state) {
    if (state_.exchange(state) != state) {
        UpdateControl(1, 0);
    }
}

int MSlider::OnControlMouseMove(unsigned, CPoint pt) {
    if (!IsEnabled()) {
        return 0;
    }
    if (state_ == 2) {
        MoveThumbPos(pt);
        return 1;
    }
    // While the button is held inside the control, the hover state is left alone.
    if (!IsPressedInside()) {
        SetState(GetThumbRect().PtInRect(pt) ? 1 : 0);
    }
    return GetRect().PtInRect(pt) ? 1 : 0;
}

int MSlider::OnControlLButtonDown(unsigned, CPoint pt) {
    if (!IsEnabled()) {
        return 0;
    }
    if (GetThumbRect().PtInRect(pt)) {
        SetState(2);
        MoveThumbPos(pt);
        return 1;
    }
    // A press off the thumb jumps the value to the pointer first. The drag starts only if the
    // moved thumb now lies under the pointer, which it may not near the right end, since the value
    // maps from the thumb's left edge.
    MoveThumbPos(pt);
    if (GetThumbRect().PtInRect(pt)) {
        SetState(2);
    }
    return 1;
}

int MSlider::OnControlLButtonUp(unsigned, CPoint pt) {
    if (!IsEnabled()) {
        return 0;
    }
    SetState(GetThumbRect().PtInRect(pt) ? 1 : 0);
    // Every enabled release sends kNotifyClick, whether or not a drag took place.
    SendMessageW(kNotifyClick, 0, 0);
    return 1;
}

int MSlider::StepTo(long long value) {
    const long long minimum = minimum_;
    const long long maximum = std::max<long long>(minimum, maximum_);
    // Clamping to maximum(minimum, maximum_) keeps std::clamp's bounds ordered when the range is
    // empty.
    const int target = static_cast<int>(std::clamp(value, minimum, maximum));
    if (target == position_) {
        return 0;
    }
    SetProgress(target);
    SendMessageW(kNotifyClick, 0, 0);
    return 1;
}

int MSlider::OnControlScroll(int, unsigned down, CPoint) {
    if (!IsEnabled()) {
        return 0;
    }
    // Wheel down lowers the value.
    StepTo(static_cast<long long>(position_) + (down ? -1 : 1));
    return 1;
}

int MSlider::OnControlKeyDown(unsigned vk, unsigned repeat, unsigned modifiers) {
    if (!IsEnabled() || !focused_ || modifiers != 0) {
        return MControlFont::OnControlKeyDown(vk, repeat, modifiers);
    }
    const long long position = position_;
    // A page is a tenth of the range, at least 1: 0..10 gives 1 and 0..100 gives 10.
    const long long page = std::max<long long>(1, (static_cast<long long>(maximum_) - minimum_) / 10);
    switch (vk) {
    case VK_LEFT:
    case VK_DOWN:
        StepTo(position - 1);
        return 1;
    case VK_RIGHT:
    case VK_UP:
        StepTo(position + 1);
        return 1;
    // Page Up raises the value and Page Down lowers it.
    case VK_PRIOR:
        StepTo(position + page);
        return 1;
    case VK_NEXT:
        StepTo(position - page);
        return 1;
    case VK_HOME:
        StepTo(minimum_);
        return 1;
    case VK_END:
        StepTo(maximum_);
        return 1;
    default:
        return MControlFont::OnControlKeyDown(vk, repeat, modifiers);
    }
}

int MSlider::SetControlFocus(int focus) {
    focused_ = focus ? 1 : 0;
    return MControlFont::SetControlFocus(focus);
}

void MSlider::DrawFlat(HDC hdc, const CRect& r, int offset, bool filled) {
    const int tw = thumbWidth_;
    const int th = thumbHeight_;
    const int mid = r.top + th / 2;
    // The track runs between the thumb's centre at the left end and its centre at the right end,
    // so the circle never overhangs it.
    const CRect track(r.left + tw / 2, mid - kFlatTrack / 2, r.right - tw / 2, mid + kFlatTrack / 2);
    ControlPaint::FlatBar(hdc, track, palette::kBorder);
    if (filled) {
        ControlPaint::FlatBar(hdc, CRect(track.left, track.top, r.left + offset + tw / 2, track.bottom),
                              palette::kAccent);
    }
    // The default 36-pixel thumb gives radius 18 - 8 = 10, and small thumbs keep at least 4.
    const double radius = std::max(4.0, std::min(tw, th) / 2.0 - 8);
    const int state = state_;
    // Save and restore keep the path, source and line width from leaking into later drawing.
    cairo_save(hdc);
    cairo_arc(hdc, r.left + offset + tw / 2.0, mid, radius, 0, 2 * M_PI);
    SetSourceARGB(hdc, state == 0   ? palette::kAccent
                       : state == 1 ? palette::kAccentHover
                                    : palette::kAccentPressed);
    cairo_fill_preserve(hdc);
    SetSourceARGB(hdc, palette::kWhite);
    cairo_set_line_width(hdc, 2);
    cairo_stroke(hdc);
    cairo_restore(hdc);
}

void MSlider::DrawControl(HDC& hdc, CRect) {
    const CRect r = GetRect();
    if (r.IsRectEmpty()) {
        return;
    }
    const int offset = ThumbOffset();
    // With an empty range there is no filled part.
    const bool ranged = maximum_ > minimum_;
    cairo_save(hdc);
    PathRect(hdc, r);
    cairo_clip(hdc);
    if (!IsEnabled()) {
        // When disabled, everything is drawn into a group and painted back at 40% opacity.
        cairo_push_group(hdc);
    }
    // Image drawing needs both images; with either missing the whole slider is drawn flat.
    if (track_ && thumb_) {
        const Image* track = track_->image.get();
        const int half = track_->height / 2;
        // The lower half of the track image, the empty track, spans the control.
        MRender::DrawImage(hdc, track,
                           CRect(r.left + kTrackLeft, r.top + kTrackTop, r.right - kTrackInset + kTrackLeft,
                                 r.top + kTrackTop + half),
                           0, half, track->Width(), half);
        if (ranged) {
            // The upper half, the filled track, is shown up to the thumb, and no wider than the
            // image.
            const int fill = std::min(offset + kFillLeft, track->Width());
            MRender::DrawImage(hdc, track,
                               CRect(r.left + kFillLeft, r.top + kTrackTop, r.left + kFillLeft + fill,
                                     r.top + kTrackTop + half),
                               0, 0, fill, half);
        }
        // Only the first two slices of the thumb strip are drawn: slice 1 while hovered or
        // dragging.
        const int slice = state_ != 0 ? 1 : 0;
        MRender::DrawImage(hdc, thumb_->image.get(),
                           CRect(r.left + offset, r.top, r.left + offset + thumbWidth_, r.top + thumbHeight_),
                           slice * thumb_->sliceWidth, 0, thumb_->sliceWidth, thumb_->height);
    } else {
        DrawFlat(hdc, r, offset, ranged);
    }
    if (showText_) {
        // The title is followed directly by the position, as in "Volume5" for the title "Volume".
        const std::wstring text = GetTitle() + std::to_wstring(position_.load());
        MRender::DrawTextW(hdc, CRect(r.left, r.bottom - kTextHeight, r.right, r.bottom), text,
                           GetTextColor(), GetTextStyle(), kAlignCenter, kVAlignCenter);
    }
    if (!IsEnabled()) {
        cairo_pop_group_to_source(hdc);
        cairo_paint_with_alpha(hdc, 0.4);
    }
    cairo_restore(hdc);
}

} // namespace vellum
