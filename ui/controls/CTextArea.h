#pragma once

// Text on an area: MText's text over a fill that is opaque, translucent with a vertical opacity ramp
// (SetTransparent), or framed (SetFrame), drawn as CArea draws it.

#include "ui/controls/MText.h"
#include "ui/framework/CArea.h"

namespace vellum {

class CTextArea : public MText {
public:
    CTextArea(MObject* parent, unsigned id, CRect rect, const wchar_t* title, int visible = 1);

    void SetColor(COLORREF fill);
    // `start` and `end` are the transparency percents at the top and the bottom.
    void SetTransparent(int start, int end, COLORREF fill);
    void SetFrame(int on, ARGB frame = ARGB(0xFF050505), int width = 1);

    void DrawControl(HDC& hdc, CRect clip) override;

private:
    CArea area_; // the look of the fill; never attached to a window
};

} // namespace vellum
