/*
 * Mouse handlers of the tab page; each one claims a move or button event (returns 1) only when the
 * point falls inside the panel's rectangle.
 */
#include "ui/controls/MTabLayout.h"

namespace vellum {

MTabLayout::MTabLayout(MObject* parent, unsigned id, CRect rect, int visible)
    : MPanel(parent, id, rect, visible) {}

// Outside the rectangle, 0 leaves the event to other controls.
int MTabLayout::OnControlMouseMove(unsigned, CPoint pt) {
    return GetRect().PtInRect(pt) ? 1 : 0;
}

int MTabLayout::OnControlLButtonDown(unsigned, CPoint pt) {
    return GetRect().PtInRect(pt) ? 1 : 0;
}

int MTabLayout::OnControlLButtonUp(unsigned, CPoint pt) {
    return GetRect().PtInRect(pt) ? 1 : 0;
}

int MTabLayout::OnControlRButtonDown(unsigned, CPoint pt) {
    return GetRect().PtInRect(pt) ? 1 : 0;
}

int MTabLayout::OnControlRButtonUp(unsigned, CPoint pt) {
    return GetRect().PtInRect(pt) ? 1 : 0;
}

} // namespace vellum
