/*
 * Draws one image over the control's rectangle by the show mode, clipped to that rectangle. The
 * mode, corner and borders are atomics and the part rectangle is guarded by partLock_, so
 * DrawControl reads each of them in one step.
 */
#include "ui/controls/MPicture.h"

#include "ui/framework/MRender.h"

namespace vellum {

MPicture::MPicture(MObject* parent, unsigned id, CRect rect, int visible, int enabled)
    : MControlFont(parent, id, rect, L"", visible, enabled, 1) {
    SetImageCount(1);
}

int MPicture::SetShowMode(enumShowMode mode, int corner) {
    // Modes outside kShowOwnSize..kShowPart are refused with 0 and leave the control as it is.
    if (mode < kShowOwnSize || mode > kShowPart) {
        return 0;
    }
    const bool changed = mode_.exchange(mode) != mode || corner_.exchange(corner) != corner;
    if (changed) {
        UpdateControl(1, 0);
    }
    return changed ? 1 : 0;
}

void MPicture::SetShowModeMID(int left, int top, int right, int bottom) {
    borders_[0] = left;
    borders_[1] = top;
    borders_[2] = right;
    borders_[3] = bottom;
    mode_ = kShowFrameBorders;
    UpdateControl(1, 0);
}

void MPicture::SetCustomRect(CRect part) {
    {
        std::lock_guard guard(partLock_);
        part_ = part;
    }
    UpdateControl(1, 0);
}

void MPicture::DrawControl(HDC& hdc, CRect) {
    const Image* image = GetImage();
    const CRect r = GetRect();
    if (!image || r.IsRectEmpty()) {
        return;
    }
    const CSize size = GetImageSize();
    // An image with no size draws nothing, which also keeps the tiling loops from stepping by 0
    // forever.
    if (size.cx <= 0 || size.cy <= 0) {
        return;
    }
    const int slice = ShownSlice();
    cairo_save(hdc);
    PathRect(hdc, r);
    cairo_clip(hdc);
    switch (mode_.load()) {
    case kShowOwnSize: {
        unsigned hAlign = 0;
        unsigned vAlign = 0;
        GetAlignment(hAlign, vAlign);
        // GetOriginPoint places the image inside the rectangle by the alignments; its result is
        // relative to the rectangle's corner.
        const CPoint at = MRender::GetOriginPoint(r.Width(), r.Height(), size.cx, size.cy, hAlign, vAlign);
        DrawImageSlice(hdc, slice, CRect(CPoint{r.left + at.x, r.top + at.y}, size));
        break;
    }
    case kShowTiled:
        // Tiles start at the top-left corner and the clip crops the last row and column: 100 wide
        // with 30-wide tiles draws at 0, 30, 60 and 90, the last showing 10 pixels.
        for (int y = r.top; y < r.bottom; y += size.cy) {
            for (int x = r.left; x < r.right; x += size.cx) {
                DrawImageSlice(hdc, slice, CRect(CPoint{x, y}, size));
            }
        }
        break;
    case kShowStretched:
        DrawImageSlice(hdc, slice, r);
        break;
    case kShowFrame:
        // A corner below 1 is drawn as 1.
        DrawImageSlice(hdc, slice, r, std::max(1, corner_.load()));
        break;
    case kShowFrameBorders:
        // The slice's source starts slice * size.cx across the image.
        MRender::DrawImageFrameMID(hdc, image, r, slice * size.cx, 0, size.cx, size.cy, borders_[0],
                                   borders_[1], borders_[2], borders_[3]);
        break;
    case kShowPart: {
        CRect part;
        {
            std::lock_guard guard(partLock_);
            // Copied under the lock so the paint uses one rectangle throughout; an empty part
            // draws nothing.
            part = part_;
        }
        if (!part.IsRectEmpty()) {
            MRender::DrawImage(hdc, image, r, part.left, part.top, part.Width(), part.Height());
        }
        break;
    }
    }
    cairo_restore(hdc);
}

} // namespace vellum
