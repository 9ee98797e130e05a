#include "ui/controls/CImageButton.h"

#include "ui/controls/ControlPaint.h"
#include "ui/framework/MRender.h"

#include <algorithm>

namespace vellum {

CImageButton::CImageButton(MObject* parent, unsigned id, CRect rect, const wchar_t* title, int visible,
                           int enabled)
    : MButton(parent, id, rect, title, visible, enabled) {}

void CImageButton::RenderState(cairo_t* cache, const CRect& slot, int state) {
    if (GetImage()) {
        const CSize size = GetImageSize();
        const CPoint at = MRender::GetOriginPoint(slot.Width(), slot.Height(), size.cx, size.cy, kAlignCenter,
                                                  kVAlignCenter);
        const CRect dst(slot.left + at.x, slot.top + at.y, slot.left + at.x + size.cx,
                        slot.top + at.y + size.cy);
        DrawImageSlice(cache, std::min(state, GetImageCount() - 1), dst);
    } else {
        ControlPaint::FlatButtonFace(cache, slot, state);
    }
    DrawIcon(cache, IconArea(slot), state, CPoint(2, -4));
    DrawTitle(cache, TextArea(slot), state, GetTextColor(), GetTitle());
}

} // namespace vellum
