#pragma once

// The horizontal scroll bar panels create with id 2.

#include "ui/controls/MScrollBar.h"

namespace vellum {

class CScrollHorizontal : public MScrollBar {
public:
    CScrollHorizontal(MObject* parent, unsigned id, CRect rect, int visible = 0)
        : MScrollBar(parent, id, rect, false, visible) {}
};

} // namespace vellum
