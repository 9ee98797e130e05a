#include "ui/controls/CGifPicture.h"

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

int CGifPicture::SetRunState(int run, int frame) {
    const int frames = GetFrameCount();
    if (frames <= 1) {
        return 0;
    }
    frame_ = std::clamp(frame, 0, frames - 1);
    ticks_ = 0;
    running_ = run ? 1 : 0;
    UpdateControl(1, 0);
    return 1;
}

int CGifPicture::OnControlTimer() {
    const int frames = GetFrameCount();
    if (!running_ || !IsVisible() || frames <= 1) {
        return 0;
    }
    if (++ticks_ % kTicksPerFrame != 0) {
        return 0;
    }
    frame_ = (frame_ + 1) % frames;
    UpdateControl(1, 0);
    return 1;
}

int CGifPicture::OnControlMouseMove(unsigned, CPoint pt) {
    const bool inside = GetRect().PtInRect(pt);
    if (mouseActive_ && inside_.exchange(inside) != inside) {
        SetRunState(inside ? 1 : 0, 0);
    }
    return inside ? 1 : 0;
}

void CGifPicture::DrawControl(HDC& hdc, CRect) {
    DrawImageSlice(hdc, frame_, GetRect());
}

} // namespace vellum
