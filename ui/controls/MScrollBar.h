#pragma once

// A drawn scroll bar along one axis (CScrollVertical and CScrollHorizontal pick the axis). The thumb
// exists only while the visible length is below the content length; otherwise the bar draws nothing
// and ignores the mouse. Dragging the thumb or pressing the track beside it moves the position and
// reports 8 with the new position.
//
// Geometry along the bar (length B): track T = B - 2E (E = end-button size); thumb length
// G = max(V / L * T, E / 2), raised to 100 pixels, or to T - 50 when that is not more than 100, and
// never longer than the track; thumb start = E + P / L * (T - G).

#include "ui/controls/MScroll.h"

namespace vellum {

class MScrollBar : public MScroll {
public:
    MScrollBar(MObject* parent, unsigned id, CRect rect, bool vertical, int visible = 0);

    bool IsVertical() const { return vertical_; }
    void SetEndButtonSize(int size);
    // Whether the content is longer than what is visible, so that there is a thumb.
    bool HasThumb() const;
    // The thumb in window coordinates; empty when there is none.
    CRect ThumbRect() const;
    // 0 normal, 1 hovered, 2 dragging.
    int GetThumbState() const { return thumbState_; }
    // Moves the thumb by `d` pixels within the track, takes the position from it, repaints and reports 8
    // when the position changed.
    void MoveRange(int d);

    void InitControl(PaintManager* manager) override;
    void DrawControl(HDC& hdc, CRect clip) override;
    int OnControlMouseMove(unsigned keys, CPoint pt) override;
    int OnControlLButtonDown(unsigned keys, CPoint pt) override;
    int OnControlLButtonUp(unsigned keys, CPoint pt) override;

private:
    struct Metrics {
        int length = 0;  // the bar's length B
        int track = 0;   // T
        int visible = 0; // V
        int thumb = 0;   // G
        int start = 0;   // the thumb's offset from the bar's start
    };
    Metrics Measure() const;
    int Along(CPoint pt) const { return vertical_ ? pt.y - GetRect().top : pt.x - GetRect().left; }
    void SetThumbState(int state);
    // The part [from, to) of the bar along its axis, across its whole thickness.
    CRect Span(int from, int to) const;
    // Draws `slice` of the strip in three pieces along the bar: 6 pixels, the stretched middle, 6 pixels.
    void DrawAlong(HDC hdc, int slice, const CRect& dst) const;

    const bool vertical_;
    std::atomic<int> endSize_ = 0;
    std::atomic<int> thumbState_ = 0;
    int dragPointer_ = 0;
    int dragStart_ = 0;
};

} // namespace vellum
