/*
 * Draws the control's title with the alignment it was given, wrapped within the control's
 * rectangle only when wrap_ is set.
 */
#include "app/shell/MessageText.h"

#include "ui/framework/MRender.h"

namespace kw {

using namespace vellum;

MessageText::MessageText(MObject* parent, unsigned id, CRect rect, const wchar_t* text, bool wrap)
    : MControlFont(parent, id, rect, text, 1, 1, 0), wrap_(wrap) {}

void MessageText::DrawControl(HDC& hdc, CRect) {
    unsigned h = kAlignLeft;
    unsigned v = kVAlignCenter;
    GetAlignment(h, v);
    MRender::DrawTextW(hdc, GetRect(), GetTitle(), GetTextColor(), GetTextStyle(), h, v, wrap_);
}

} // namespace kw
