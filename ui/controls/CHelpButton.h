#pragma once

// The small round "?" button that opens help. It draws itself: a ring and a question mark in the
// colours of its state, or its state strip when one is set. Notifications as MButton's.

#include "ui/controls/MButton.h"

namespace vellum {

class CHelpButton : public MButton {
public:
    CHelpButton(MObject* parent, unsigned id, CRect rect, const wchar_t* title = L"?", int visible = 1,
                int enabled = 1);

protected:
    void RenderState(cairo_t* cache, const CRect& slot, int state) override;
};

} // namespace vellum
