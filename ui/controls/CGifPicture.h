#pragma once

// An animated picture. Its frames are the slices of its image (SetImage(file, count)); it takes part in
// the window's animation tick from the start but stays still until SetRunState starts it. While it runs
// and is visible, every fifth tick shows the next frame, wrapping to the first; the current frame is
// stretched over the control. With SetMouseMoveActive(true) the pointer entering the control starts
// the animation from frame 0 and leaving it stops it at frame 0.

#include "ui/framework/MControlFont.h"

namespace vellum {

class CGifPicture : public MControlFont {
public:
    static constexpr int kTicksPerFrame = 5;

    CGifPicture(MObject* parent, unsigned id, CRect rect, int visible = 1, int enabled = 1);

    // Only for more than one frame: shows `frame` and starts (run != 0) or stops the animation.
    // 0 when there is nothing to animate.
    int SetRunState(int run, int frame);
    void SetMouseMoveActive(bool on) { mouseActive_ = on; }
    int GetFrameCount() const { return GetImage() ? GetImageCount() : 0; }
    int GetFrame() const { return frame_; }
    int IsRunning() const { return running_; }

    void InitControl(PaintManager* manager) override;
    void DrawControl(HDC& hdc, CRect clip) override;
    int OnControlTimer() override;
    int OnControlMouseMove(unsigned keys, CPoint pt) override;

private:
    std::atomic<int> frame_ = 0;
    std::atomic<int> running_ = 0;
    std::atomic<int> ticks_ = 0;
    std::atomic<bool> mouseActive_ = false;
    std::atomic<bool> inside_ = false;
};

} // namespace vellum
