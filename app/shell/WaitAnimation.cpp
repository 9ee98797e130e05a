/*
 * Draws a skin picture and steps its frames by a FrameTimeline; lock_ guards picture_ and
 * timeline_ between the setters, the animation tick and painting, and each repaint request is made
 * after the lock is released.
 */
#include "app/shell/WaitAnimation.h"

#include "ui/framework/Clock.h"
#include "ui/framework/MRender.h"
#include "ui/framework/PaintManager.h"

namespace kw {

using vellum::Clock;
using vellum::CRect;

WaitAnimation::WaitAnimation(vellum::MObject* parent, unsigned id, CRect rect) : MControl(parent, id, rect) {
    SetRresponse(0); // the pointer goes through to the window, which drags
}

bool WaitAnimation::SetImage(const std::wstring& file) {
    vellum::PaintManager* manager = GetManager();
    // Loaded before taking the lock; a still picture leaves an empty timeline, so SetRunState and
    // the tick do nothing for it.
    vellum::ImgResInfo* picture = manager ? manager->AddImgResInfo(file.c_str(), 1) : nullptr;
    std::lock_guard guard(lock_);
    picture_ = picture;
    timeline_ = picture && picture->frames ? vellum::FrameTimeline(picture->frames->Delays())
                                           : vellum::FrameTimeline();
    return picture != nullptr;
}

bool WaitAnimation::SetRunState(bool run, int frame) {
    {
        std::lock_guard guard(lock_);
        if (timeline_.FrameCount() < 2) {
            return false;
        }
        timeline_.Start(frame, Clock::Get().NowMs(), run);
    }
    UpdateControl(1, 0);
    return true;
}

int WaitAnimation::GetFrame() const {
    std::lock_guard guard(lock_);
    return timeline_.Frame();
}

int WaitAnimation::GetFrameCount() const {
    std::lock_guard guard(lock_);
    return timeline_.FrameCount();
}

int WaitAnimation::OnControlTimer() {
    {
        std::lock_guard guard(lock_);
        // Advance is false when no frame is due yet; then 0 is returned and nothing repaints.
        if (!timeline_.Advance(Clock::Get().NowMs())) {
            return 0;
        }
    }
    UpdateControl(1, 0);
    return 1;
}

void WaitAnimation::DrawControl(vellum::HDC& hdc, CRect) {
    std::lock_guard guard(lock_);
    if (!picture_) {
        return;
    }
    // An animated picture draws its current frame, a still one its single image, taken at full
    // size into the control's rect.
    const vellum::Image* frame =
        picture_->frames ? picture_->frames->FrameImage(timeline_.Frame()) : picture_->image.get();
    if (frame) {
        vellum::MRender::DrawImage(hdc, frame, GetRect(), 0, 0, frame->Width(), frame->Height());
    }
}

} // namespace kw
