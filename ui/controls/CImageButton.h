#pragma once

// A push button whose state slices are pictures drawn at their own size, centred on the button (not
// stretched as a frame), with the icon centred over them 2 pixels right of centre and 4 above. Without
// a state strip it draws MButton's flat faces. Notifications as MButton's.

#include "ui/controls/MButton.h"

namespace vellum {

class CImageButton : public MButton {
public:
    CImageButton(MObject* parent, unsigned id, CRect rect, const wchar_t* title, int visible = 1,
                 int enabled = 1);

protected:
    void RenderState(cairo_t* cache, const CRect& slot, int state) override;
};

} // namespace vellum
