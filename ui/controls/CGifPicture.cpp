/*
 * Plays either a GIF's own frames through a FrameTimeline driven by clock milliseconds, or a strip
 * whose frame_ advances on the window's timer ticks; gif_ decides which path each method takes.
 * lock_ guards that state against the timer, the pointer and callers. Each change of frame ends
 * with a repaint requested after the lock is released.
 */
#include "ui/controls/CGifPicture.h"

#include "ui/framework/AnimatedImage.h"
#include "ui/framework/Clock.h"
#include "ui/framework/MRender.h"
#include "ui/framework/PaintManager.h"

#include <algorithm>

namespace vellum {

CGifPicture::CGifPicture(MObject* parent, unsigned id, CRect rect, int visible, int enabled)
    : MControlFont(parent, id, rect, L"", visible, enabled, 1) {
    SetImageCount(1);
    SetRunTimer(1);
}

void CGifPicture::InitControl(PaintManager*) {
    AddMTimer();
}

int CGifPicture::SetImage(const wchar_t* file, int count) {
    PaintManager* manager = GetManager();
    // The cache entry of a GIF keeps its frames; the strip's count does not apply to them.
    ImgResInfo* info = manager && file ? manager->AddImgResInfo(file, std::max(1, count)) : nullptr;
    const AnimatedImage* gif =
        info && info->frames && info->frames->FrameCount() > 0 ? info->frames.get() : nullptr;
    // A GIF is handed to the base as a single image; on failure 0 is returned and the earlier
    // animation state stays as it was.
    if (!MControlFont::SetImage(file, gif ? 1 : count)) {
        return 0;
    }
    {
        std::lock_guard guard(lock_);
        gif_ = gif;
        // A new picture always starts stopped at frame 0.
        timeline_ = gif ? FrameTimeline(gif->Delays()) : FrameTimeline();
        frame_ = 0;
        running_ = 0;
        ticks_ = 0;
    }
    UpdateControl(1, 0);
    return 1;
}

int CGifPicture::GetFrameCount() const {
    std::lock_guard guard(lock_);
    if (gif_) {
        return timeline_.FrameCount();
    }
    return GetImage() ? GetImageCount() : 0;
}

int CGifPicture::GetFrame() const {
    std::lock_guard guard(lock_);
    return gif_ ? timeline_.Frame() : frame_;
}

int CGifPicture::IsRunning() const {
    std::lock_guard guard(lock_);
    return gif_ ? (timeline_.IsRunning() ? 1 : 0) : running_;
}

int CGifPicture::SetRunState(int run, int frame) {
    // Taken before locking, because GetFrameCount locks the same non-recursive mutex.
    const int frames = GetFrameCount();
    if (frames <= 1) {
        return 0;
    }
    {
        std::lock_guard guard(lock_);
        if (gif_) {
            timeline_.Start(frame, Clock::Get().NowMs(), run != 0);
        } else {
            // With four frames, frame 7 shows frame 3 and -2 shows frame 0; ticks_ restarts so the
            // next change comes a full five ticks later.
            frame_ = std::clamp(frame, 0, frames - 1);
            ticks_ = 0;
            running_ = run ? 1 : 0;
        }
    }
    UpdateControl(1, 0);
    return 1;
}

int CGifPicture::OnControlTimer() {
    // A hidden strip counts no ticks, so it resumes from the frame where it stopped.
    if (!IsVisible()) {
        return 0;
    }
    {
        std::lock_guard guard(lock_);
        if (gif_) {
            // A hidden picture's clock keeps going: shown again, it goes on where the time says.
            if (!timeline_.Advance(Clock::Get().NowMs())) {
                return 0;
            }
        } else {
            const int frames = GetImage() ? GetImageCount() : 0;
            // Ticks 1 to 4 return 0 and tick 5 advances; with three frames, frame 2 wraps to 0.
            if (!running_ || frames <= 1 || ++ticks_ % kTicksPerFrame != 0) {
                return 0;
            }
            frame_ = (frame_ + 1) % frames;
        }
    }
    UpdateControl(1, 0);
    return 1;
}

int CGifPicture::OnControlMouseMove(unsigned, CPoint pt) {
    const bool inside = GetRect().PtInRect(pt);
    // Because of the short-circuit, inside_ is updated only while mouse activation is on; each
    // crossing of the edge then calls SetRunState with frame 0.
    if (mouseActive_ && inside_.exchange(inside) != inside) {
        SetRunState(inside ? 1 : 0, 0);
    }
    return inside ? 1 : 0;
}

void CGifPicture::DrawControl(HDC& hdc, CRect) {
    std::lock_guard guard(lock_);
    if (gif_) {
        if (const Image* picture = gif_->FrameImage(timeline_.Frame())) {
            // The whole frame is stretched over the control; a frame the GIF cannot give draws
            // nothing.
            MRender::DrawImage(hdc, picture, GetRect(), 0, 0, picture->Width(), picture->Height());
        }
        return;
    }
    DrawImageSlice(hdc, frame_, GetRect());
}

} // namespace vellum
