/*
 * A segmented level meter: each level from minimum to maximum gets one segment along a bar
 * barHeight_ high at the top. Segments up to the current level are lit, and the title, level and,
 * when the maximum is 100, a percent sign can be shown below. Releasing the button on a segment
 * sets its level and sends kNotifyClick. The segment count and rects are recomputed from the range
 * and the control's width each time they are used.
 */
#include "ui/controls/MLevelCtrl.h"

#include "ui/framework/ControlNotify.h"
#include "ui/framework/MRender.h"

#include <algorithm>
#include <cstdint>

namespace vellum {

MLevelCtrl::MLevelCtrl(MObject* parent, unsigned id, CRect rect, int visible, int enabled)
    : MControlFont(parent, id, rect, L"", visible, enabled, 1) {}

void MLevelCtrl::SetRangeValue(int minimum, int maximum) {
    minimum_ = minimum;
    maximum_ = maximum;
    UpdateControl(1, 0);
}

int MLevelCtrl::SetLevelValue(int value) {
    // std::clamp needs minimum <= maximum; a reversed range takes the maximum as the upper bound first.
    value = std::max(std::min(value, maximum_.load()), minimum_.load());
    // For example, a value of 15 in 0..10 becomes 10 and -3 becomes 0. The clamped value is
    // returned, and the meter repaints only on a change.
    if (level_.exchange(value) != value) {
        UpdateControl(1, 0);
    }
    return value;
}

void MLevelCtrl::SetBarHeight(int height) {
    barHeight_ = std::max(0, height);
    UpdateControl(1, 0);
}

void MLevelCtrl::SetShowText(int on) {
    showText_ = on ? 1 : 0;
    UpdateControl(1, 0);
}

int MLevelCtrl::SegmentWidth(int count) const {
    // Each segment gets an equal share of the width left after one kGap per segment; a count of 0
    // or less gives 0.
    return count > 0 ? (GetRect().Width() - kGap * count) / count : 0;
}

int MLevelCtrl::SegmentCount() const {
    // Computed in 64 bits, so maximum − minimum + 1 cannot overflow. An empty or reversed range,
    // or one too wide for the pixels, gives no segments, so nothing is drawn and clicks change
    // nothing.
    const std::int64_t count = std::int64_t{maximum_} - minimum_ + 1;
    // Each segment needs a pixel and its gap: more levels than that cannot be told apart.
    if (count <= 0 || count > GetRect().Width() / (kGap + 1)) {
        return 0;
    }
    return SegmentWidth(static_cast<int>(count)) > 0 ? static_cast<int>(count) : 0;
}

CRect MLevelCtrl::SegmentRect(int k) const {
    const int count = SegmentCount();
    if (k < 0 || k >= count) {
        return {};
    }
    const CRect r = GetRect();
    const int w = SegmentWidth(count);
    // Segments run left to right, each w + kGap after the previous one, and are barHeight_ tall.
    const int left = r.left + k * (w + kGap);
    return {left, r.top, left + w, r.top + barHeight_};
}

std::wstring MLevelCtrl::LevelText() const {
    std::wstring text = GetTitle() + std::to_wstring(level_.load());
    if (maximum_ == 100) {
        text += L"%";
    }
    return text;
}

void MLevelCtrl::DrawControl(HDC& hdc, CRect) {
    DrawStatePictures(hdc, 1, 0, [&](cairo_t* cache, const CRect& slot, int) {
        const CRect r = GetRect();
        const int count = SegmentCount();
        for (int k = 0; k < count; ++k) {
            CRect segment = SegmentRect(k);
            segment.OffsetRect(slot.left - r.left, slot.top - r.top);
            MRender::DrawColor(cache, segment, kSegmentColor);
            // Level 3 in 0..10 lights segments 0 through 3. The lit fill is inset by 1 so the
            // segment colour remains as a border.
            if (minimum_ + k <= level_) {
                MRender::DrawColor(
                    cache, CRect(segment.left + 1, segment.top + 1, segment.right - 1, segment.bottom - 1),
                    kLitColor);
            }
        }
        if (showText_) {
            MRender::DrawTextW(cache, CRect(slot.left, slot.top + barHeight_, slot.right, slot.bottom),
                               LevelText(), GetTextColor(), GetTextStyle(), kAlignCenter, kVAlignCenter);
        }
    });
}

int MLevelCtrl::OnControlLButtonUp(unsigned, CPoint pt) {
    if (!IsEnabled()) {
        return 0;
    }
    if (!GetRect().PtInRect(pt)) {
        // A release outside the control is still reported as handled (1) but changes nothing. A
        // release on a gap between segments also changes nothing.
        return 1;
    }
    const int count = SegmentCount();
    for (int k = 0; k < count; ++k) {
        if (SegmentRect(k).PtInRect(pt)) {
            const int level = minimum_ + k;
            // The new level goes to the owner in wParam, and only when it differs from the old
            // one.
            if (level_.exchange(level) != level) {
                SendMessageW(kNotifyClick, static_cast<unsigned>(level), 0);
                UpdateControl(1, 0);
            }
            break;
        }
    }
    return 1;
}

} // namespace vellum
