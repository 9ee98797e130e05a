/*
 * Paints the panel's surface colour; while scrolling, it draws the scrolled content instead of the
 * children and returns 1; otherwise MPanel draws the children.
 */
#include "tools/vellum-gallery/ScrollingList.h"

#include "ui/controls/ControlPalette.h"
#include "ui/framework/MRender.h"

namespace kw::gallery {

using namespace vellum;

void ScrollingList::DrawControl(HDC& hdc, CRect) {
    const CRect r = GetRect();
    MRender::DrawColor(hdc, r, palette::kSurface);
}

int ScrollingList::DrawSubControls(HDC& hdc, CRect clip) {
    if (IsScrolling()) {
        DrawScrolledContent(hdc, clip);
        return 1;
    }
    return MPanel::DrawSubControls(hdc, clip);
}

} // namespace kw::gallery
