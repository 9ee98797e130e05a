#pragma once

// A clickable picture: its image stretched over the control with a frame image laid over it. Reports 1
// when pressed and 2 when released inside after a press, as a push button does.

#include "ui/controls/MButton.h"
#include "ui/framework/ImgResInfo.h"

namespace vellum {

class CPhotoFrame : public MButton {
public:
    CPhotoFrame(MObject* parent, unsigned id, CRect rect, int visible = 1, int enabled = 1);

    // The frame from the skin folder (one slice, or a strip of four states); 0 when it cannot be loaded.
    int SetPhotoFrame(const wchar_t* file, int count = 1);

protected:
    void RenderState(cairo_t* cache, const CRect& slot, int state) override;

private:
    ImgResInfo* frame_ = nullptr;
};

} // namespace vellum
