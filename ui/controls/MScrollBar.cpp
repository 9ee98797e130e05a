/*
 * Draws a one-axis scroll bar over MScroll's range, visible length and position, and turns mouse
 * input into new positions. Measure works out every pixel quantity from these values, the bar's
 * rectangle and endSize_. Nothing is cached: each hit test, drag step and paint measures again. A
 * press on the thumb sets changing_ and records the grip; later moves steer the thumb through
 * MoveRange, which maps the thumb's pixel start back to a position. thumbState_ picks the thumb's
 * look.
 */
#include "ui/controls/MScrollBar.h"

#include "ui/controls/ControlPaint.h"
#include "ui/framework/MRender.h"
#include "ui/framework/PaintManager.h"

#include <algorithm>
#include <cstdint>

namespace vellum {

namespace {

// Thumbs shorter than kShortThumb are lengthened to it, or to the track less kThumbShortening when
// that is not longer. kMinThumb is the floor, and kPieceLength is the unstretched end of each
// drawn slice.
constexpr int kShortThumb = 100;
constexpr int kThumbShortening = 50;
constexpr int kMinThumb = 16;
constexpr int kPieceLength = 6;

} // namespace

MScrollBar::MScrollBar(MObject* parent, unsigned id, CRect rect, bool vertical, int visible)
    : MScroll(parent, id, rect, visible, 1), vertical_(vertical) {}

void MScrollBar::InitControl(PaintManager* manager) {
    // Without a paint manager no strip is loaded, and DrawControl falls back to a flat thumb.
    if (!manager) {
        return;
    }
    // The skin's strip when the theme has one, else the library's own.
    if (!SetImage(vertical_ ? L"img_scroll_v.png" : L"img_scroll_h.png", 4)) {
        SetImage(vertical_ ? manager->GetScrollVID() : manager->GetScrollHID(), L"PNG", 4);
    }
}

void MScrollBar::SetEndButtonSize(int size) {
    // Negative sizes count as no end buttons; the repaint shows the thumb measured against the new
    // track.
    endSize_ = std::max(0, size);
    UpdateControl(1, 0);
}

MScrollBar::Metrics MScrollBar::Measure() const {
    const CRect r = GetRect();
    Metrics m;
    m.length = vertical_ ? r.Height() : r.Width();
    const std::int64_t range = GetScrollMaxRange();
    const int end = endSize_;
    m.track = std::max(0, m.length - 2 * end);
    m.visible = GetScrollVisible();
    // An unset visible length is guessed. Bar 200 with range 5000 gives a tenth of the range, 500;
    // bar 200 with range 1000 gives the bar's own length, 200.
    if (m.visible <= 0) {
        m.visible = std::int64_t{m.length} * 10 < range ? static_cast<int>(range / 10) : m.length;
    }
    // Thumb 0 means there is no thumb, and it is what HasThumb, ThumbRect and the handlers test.
    if (m.visible >= range || m.track <= 0) {
        m.thumb = 0;
        return m;
    }
    // Bar 200 with end 10 gives track 180. Visible 300 of range 1000 gives 54, raised to 100
    // because 180 - 50 = 130 exceeds 100. Track 120 gives 70 instead, and track 40 gives -10,
    // lifted to 16 by the clamp.
    std::int64_t thumb = std::max<std::int64_t>(std::int64_t{m.visible} * m.track / range, end / 2);
    if (thumb < kShortThumb) {
        thumb = m.track - kThumbShortening <= kShortThumb ? m.track - kThumbShortening : kShortThumb;
    }
    m.thumb = static_cast<int>(std::clamp<std::int64_t>(thumb, std::min(m.track, kMinThumb), m.track));
    // Position 500 of 1000 with free 80 puts the start at 10 + 40 = 50.
    const std::int64_t free = m.track - m.thumb;
    const std::int64_t start = end + (range > 0 ? std::int64_t{GetScrollCurrentPos()} * free / range : 0);
    m.start = static_cast<int>(std::clamp<std::int64_t>(start, end, end + free));
    return m;
}

bool MScrollBar::HasThumb() const {
    return Measure().thumb > 0;
}

CRect MScrollBar::Span(int from, int to) const {
    const CRect r = GetRect();
    return vertical_ ? CRect(r.left, r.top + from, r.right, r.top + to)
                     : CRect(r.left + from, r.top, r.left + to, r.bottom);
}

CRect MScrollBar::ThumbRect() const {
    const Metrics m = Measure();
    return m.thumb > 0 ? Span(m.start, m.start + m.thumb) : CRect();
}

void MScrollBar::SetThumbState(int state) {
    if (thumbState_.exchange(state) != state) {
        UpdateControl(1, 0);
    }
}

void MScrollBar::MoveRange(int d) {
    const Metrics m = Measure();
    if (m.thumb <= 0) {
        return;
    }
    const int end = endSize_;
    const int free = m.track - m.thumb;
    // Start 50, end 10, free 80 and range 1000 map back to (50 - 10) * 1000 / 80 = 500.
    const int start = std::clamp(m.start + d, end, end + free);
    const int position =
        free > 0 ? static_cast<int>(std::int64_t{start - end} * GetScrollMaxRange() / free) : 0;
    SetScrollCurrentPosEx(position);
}

int MScrollBar::OnControlMouseMove(unsigned, CPoint pt) {
    if (!IsEnabled() || !HasThumb()) {
        return 0;
    }
    if (changing_) {
        // The grip is kept: the thumb start moves exactly as far as the pointer has moved since
        // the press, and MoveRange gets the difference from where the thumb is now.
        const int target = dragStart_ + Along(pt) - dragPointer_;
        MoveRange(target - Measure().start);
        return 1;
    }
    SetThumbState(ThumbRect().PtInRect(pt) ? 1 : 0);
    return GetRect().PtInRect(pt) ? 1 : 0;
}

int MScrollBar::OnControlLButtonDown(unsigned, CPoint pt) {
    if (!IsEnabled() || !HasThumb() || !GetRect().PtInRect(pt)) {
        return 0;
    }
    const Metrics m = Measure();
    if (ThumbRect().PtInRect(pt)) {
        changing_ = 1;
        dragPointer_ = Along(pt);
        dragStart_ = m.start;
        SetThumbState(2);
        return 1;
    }
    // One page towards the point.
    const int page = static_cast<int>(
        std::max<std::int64_t>(1, std::int64_t{m.track} * m.visible / std::max(1, GetScrollMaxRange())));
    // The page is the thumb's share of the track in pixels, at least 1: track 180, visible 300 and
    // range 1000 give 54.
    MoveRange(Along(pt) < m.start ? -page : page);
    return 1;
}

int MScrollBar::OnControlLButtonUp(unsigned, CPoint pt) {
    // Only a release that ends a drag is claimed, but the hover state is refreshed either way.
    const bool was = changing_.exchange(0) != 0;
    SetThumbState(ThumbRect().PtInRect(pt) ? 1 : 0);
    return was ? 1 : 0;
}

void MScrollBar::DrawAlong(HDC hdc, int slice, const CRect& dst) const {
    const Image* image = GetImage();
    const CSize size = GetImageSize();
    const int sliceLength = vertical_ ? size.cy : size.cx;
    const int length = vertical_ ? dst.Height() : dst.Width();
    // Slices lie side by side in the strip, each size.cx wide. A slice or target too short for two
    // caps is stretched whole.
    const int sx = slice * size.cx;
    if (sliceLength <= 2 * kPieceLength || length <= 2 * kPieceLength) {
        MRender::DrawImage(hdc, image, dst, sx, 0, size.cx, size.cy);
        return;
    }
    const int p = kPieceLength;
    const int mid = sliceLength - 2 * p;
    if (vertical_) {
        // The caps keep their pixels and only the middle stretches.
        MRender::DrawImage(hdc, image, CRect(dst.left, dst.top, dst.right, dst.top + p), sx, 0, size.cx, p);
        MRender::DrawImage(hdc, image, CRect(dst.left, dst.top + p, dst.right, dst.bottom - p), sx, p,
                           size.cx, mid);
        MRender::DrawImage(hdc, image, CRect(dst.left, dst.bottom - p, dst.right, dst.bottom), sx,
                           size.cy - p, size.cx, p);
    } else {
        MRender::DrawImage(hdc, image, CRect(dst.left, dst.top, dst.left + p, dst.bottom), sx, 0, p, size.cy);
        MRender::DrawImage(hdc, image, CRect(dst.left + p, dst.top, dst.right - p, dst.bottom), sx + p, 0,
                           mid, size.cy);
        MRender::DrawImage(hdc, image, CRect(dst.right - p, dst.top, dst.right, dst.bottom), sx + size.cx - p,
                           0, p, size.cy);
    }
}

void MScrollBar::DrawControl(HDC& hdc, CRect) {
    const CRect thumb = ThumbRect();
    if (thumb.IsRectEmpty()) {
        return;
    }
    if (!GetImage()) {
        ControlPaint::FlatBar(hdc, thumb, ARGB(thumbState_ ? 0xC0A0A8B8 : 0x90A0A8B8));
        return;
    }
    // Slice 0 is the track along the whole bar.
    DrawAlong(hdc, 0, GetRect());
    DrawAlong(hdc, thumbState_ != 0 ? 1 : 2, thumb);
}

} // namespace vellum
