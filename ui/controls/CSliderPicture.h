#pragma once

// A picture that steps or slides on the window's animation tick, drawn by MPicture's show modes.
// SetRun(run, kSliderStep) steps through the slices of its strip (SetImage(file, count)), one every
// fifth tick, wrapping after the last; SetRun(run, kSliderSlide) moves the picture left one pixel a
// tick, its start following on behind its end, as a band. SetRun(0, mode) stops it where it is.

#include "ui/controls/MPicture.h"

namespace vellum {

enum SLIDER_MODE : int {
    kSliderStep = 0,
    kSliderSlide = 1,
};

class CSliderPicture : public MPicture {
public:
    static constexpr int kTicksPerStep = 5;

    CSliderPicture(MObject* parent, unsigned id, CRect rect, int visible = 1, int enabled = 1);

    // A new picture starts still, at its first slice.
    int SetImage(const wchar_t* file, int count) override;
    using MPicture::SetImage;
    // 0 when there is nothing to move (no picture, or a single slice to step through).
    int SetRun(int run, SLIDER_MODE mode);
    int IsRun() const { return running_; }
    int GetSlice() const { return slice_; }
    // How far the band has slid, in pixels (0 .. picture width - 1).
    int GetOffset() const { return offset_; }

    void InitControl(PaintManager* manager) override;
    void DrawControl(HDC& hdc, CRect clip) override;
    int OnControlTimer() override;

protected:
    int ShownSlice() const override { return slice_; }

private:
    std::atomic<int> running_ = 0;
    std::atomic<int> mode_ = kSliderStep;
    std::atomic<int> slice_ = 0;
    std::atomic<int> offset_ = 0;
    std::atomic<int> ticks_ = 0;
};

} // namespace vellum
