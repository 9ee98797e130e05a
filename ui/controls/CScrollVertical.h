#pragma once

// The vertical scroll bar panels create with id 1.

#include "ui/controls/MScrollBar.h"

namespace vellum {

class CScrollVertical : public MScrollBar {
public:
    CScrollVertical(MObject* parent, unsigned id, CRect rect, int visible = 0)
        : MScrollBar(parent, id, rect, true, visible) {}
};

} // namespace vellum
