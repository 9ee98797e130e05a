#pragma once

// The model of a scroll bar, without drawing: a content length, a position in 0..length, the visible
// length and the step one row moves. CScrollVertical and CScrollHorizontal draw it and take the mouse.

#include "ui/framework/MControlFont.h"

namespace vellum {

class MScroll : public MControlFont {
public:
    static constexpr int kDefaultRange = 1000;
    static constexpr int kDefaultStep = 10;

    MScroll(MObject* parent, unsigned id, CRect rect, int visible = 0, int enabled = 1);

    // A negative length counts as 0. The position is kept within the new length, or goes back to 0
    // when the bar resets on a new length.
    void SetScrollMaxRange(int length);
    int GetScrollMaxRange() const { return range_; }
    // Clamped to 0..length; true when it moved. Neither repaints nor reports.
    bool SetScrollCurrentPos(int position);
    // The same, and when it moved: repaints and reports 8 with the new position.
    bool SetScrollCurrentPosEx(int position);
    // The position that shows the end of the content.
    bool SetScrollFinalPos() { return SetScrollCurrentPos(range_); }
    int GetScrollCurrentPos() const { return position_; }
    // The visible length (0 = worked out from the bar's length) and the step of one row.
    void SetScrollSize(int visible, int step);
    void SetScrollInfo(int length, int position, int visible, int step);
    int GetScrollVisible() const { return visible_; }
    // Moves by n steps, clamped to 0..length; true when it moved.
    bool ScrollRow(int n);
    // Whether the thumb is being dragged.
    int IsChangeing() const { return changing_; }
    // Whether a new length puts the position back to 0.
    void SetResetOnRange(bool on) { resetOnRange_ = on; }
    bool GetResetOnRange() const { return resetOnRange_; }

    // Short names the panels use.
    void SetRange(int length) { SetScrollMaxRange(length); }
    int GetRange() const { return GetScrollMaxRange(); }
    bool SetPosition(int position) { return SetScrollCurrentPos(position); }
    int GetPosition() const { return GetScrollCurrentPos(); }
    void SetStep(int step) { step_ = step; }
    int GetStep() const { return step_; }

    void DrawControl(HDC&, CRect) override {}

protected:
    std::atomic<int> changing_ = 0;

private:
    std::atomic<int> range_ = kDefaultRange;
    std::atomic<int> position_ = 0;
    std::atomic<int> visible_ = 0;
    std::atomic<int> step_ = kDefaultStep;
    std::atomic<bool> resetOnRange_ = true;
};

} // namespace vellum
