/*
 * Draws the control's own picture stretched over it, then lays over it the slice of a separately
 * loaded frame strip chosen by the button state.
 */
#include "ui/controls/CPhotoFrame.h"

#include "ui/framework/MRender.h"
#include "ui/framework/PaintManager.h"

#include <algorithm>

namespace vellum {

CPhotoFrame::CPhotoFrame(MObject* parent, unsigned id, CRect rect, int visible, int enabled)
    : MButton(parent, id, rect, L"", visible, enabled) {
    SetImageCount(1);
}

int CPhotoFrame::SetPhotoFrame(const wchar_t* file, int count) {
    PaintManager* manager = GetManager();
    // A missing manager, a null file or a count of zero or less fails and keeps the current frame.
    ImgResInfo* info = manager && file && count > 0 ? manager->AddImgResInfo(file, count) : nullptr;
    if (!info) {
        return 0;
    }
    frame_ = info;
    UpdateControl(1, 0);
    return 1;
}

void CPhotoFrame::RenderState(cairo_t* cache, const CRect& slot, int state) {
    DrawImageSlice(cache, 0, slot);
    if (frame_) {
        // The state clamps to the last slice, so a one-slice frame looks the same in every state.
        const int index = std::min(state, frame_->count - 1);
        MRender::DrawImage(cache, frame_->image.get(), slot, index * frame_->sliceWidth, 0,
                           frame_->sliceWidth, frame_->height);
    }
}

} // namespace vellum
