#pragma once

// An animated picture. SetImage(file, count) takes the picture from the window's image cache: an
// animated GIF plays its own frames, each for the delay stored with it; any other picture is a strip
// of `count` side-by-side frames of which every fifth tick shows the next. The control takes part in
// the window's animation tick from the start but stays still until SetRunState starts it. While it
// runs and is visible the frames wrap after the last; the current frame is stretched over the control.
// With SetMouseMoveActive(true) the pointer entering the control starts the animation from frame 0 and
// leaving it stops it at frame 0.

#include "ui/framework/FrameTimeline.h"
#include "ui/framework/MControlFont.h"

#include <mutex>

namespace vellum {

class AnimatedImage;

class CGifPicture : public MControlFont {
public:
    static constexpr int kTicksPerFrame = 5;

    CGifPicture(MObject* parent, unsigned id, CRect rect, int visible = 1, int enabled = 1);

    int SetImage(const wchar_t* file, int count) override;
    using MControlFont::SetImage;
    // Only for more than one frame: shows `frame` and starts (run != 0) or stops the animation.
    // 0 when there is nothing to animate.
    int SetRunState(int run, int frame);
    void SetMouseMoveActive(bool on) { mouseActive_ = on; }
    int GetFrameCount() const;
    int GetFrame() const;
    int IsRunning() const;

    void InitControl(PaintManager* manager) override;
    void DrawControl(HDC& hdc, CRect clip) override;
    int OnControlTimer() override;
    int OnControlMouseMove(unsigned keys, CPoint pt) override;

private:
    mutable std::mutex lock_;
    const AnimatedImage* gif_ = nullptr; // owned by the window's image cache; null for a strip
    FrameTimeline timeline_;             // the GIF's frames and delays
    int frame_ = 0;                      // the strip's frame
    int running_ = 0;                    // the strip runs
    int ticks_ = 0;
    std::atomic<bool> mouseActive_ = false;
    std::atomic<bool> inside_ = false;
};

} // namespace vellum
