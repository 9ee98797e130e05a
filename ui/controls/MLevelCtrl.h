#pragma once

// A row of level segments, one per level from the minimum to the maximum, 5 pixels apart across the
// control's width and the bar height tall; the segments up to the current level are lit. Beneath the
// bar the title is followed by the level (and "%" when the maximum is 100). Releasing the button on a
// segment chooses its level and reports 2 with it.

#include "ui/framework/MControlFont.h"

namespace vellum {

class MLevelCtrl : public MControlFont {
public:
    static constexpr int kGap = 5;
    static constexpr ARGB kSegmentColor{0xFEA0A0A0};
    static constexpr ARGB kLitColor{0xFEFFE100};

    MLevelCtrl(MObject* parent, unsigned id, CRect rect, int visible = 1, int enabled = 1);

    // Stores the range and repaints; the level is not clamped into it until the next SetLevelValue.
    void SetRangeValue(int minimum, int maximum);
    int GetMinValue() const { return minimum_; }
    int GetMaxValue() const { return maximum_; }
    // Clamps `value` into the range and repaints when the level changed. Returns the level.
    int SetLevelValue(int value);
    int GetLevelValue() const { return level_; }
    void SetBarHeight(int height);
    int GetBarHeight() const { return barHeight_; }
    void SetShowText(int on);

    // The number of segments; 0 when the maximum is below the minimum or they do not fit the width.
    int SegmentCount() const;
    // Segment `k` (level minimum + k) in window coordinates; empty for a segment that does not exist.
    CRect SegmentRect(int k) const;
    // The text beneath the bar.
    std::wstring LevelText() const;

    void DrawControl(HDC& hdc, CRect clip) override;
    int OnControlLButtonUp(unsigned keys, CPoint pt) override;

private:
    // The segment width for `count` segments.
    int SegmentWidth(int count) const;

    std::atomic<int> level_ = 0;
    std::atomic<int> minimum_ = 0;
    std::atomic<int> maximum_ = 15;
    std::atomic<int> barHeight_ = 12;
    std::atomic<int> showText_ = 1;
};

} // namespace vellum
