/*
 * Each appearance setter passes its arguments to the private CArea and queues a repaint. At draw
 * time the area first takes the control's current rectangle, paints the fill, and then MText draws
 * the text over it.
 */
#include "ui/controls/CTextArea.h"

namespace vellum {

CTextArea::CTextArea(MObject* parent, unsigned id, CRect rect, const wchar_t* title, int visible)
    : MText(parent, id, rect, title, visible), area_(nullptr, 0, rect) {}

void CTextArea::SetColor(COLORREF fill) {
    area_.SetColor(fill);
    UpdateControl(1, 0);
}

void CTextArea::SetTransparent(int start, int end, COLORREF fill) {
    area_.SetTransparent(start, end, fill);
    UpdateControl(1, 0);
}

void CTextArea::SetFrame(int on, ARGB frame, int width) {
    area_.SetFrame(on, frame, width);
    UpdateControl(1, 0);
}

void CTextArea::DrawControl(HDC& hdc, CRect clip) {
    // area_ never follows moves or resizes of the control, so its rectangle is set again before
    // each paint.
    area_.SetControlRect(GetRect());
    area_.DrawControl(hdc, clip);
    MText::DrawControl(hdc, clip);
}

} // namespace vellum
