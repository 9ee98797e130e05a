/*
 * Keeps one colour for each of the four states, starting from the palette's text, accent hover,
 * accent pressed and disabled text colours. It draws no face, only the title in the colour of the
 * state being rendered.
 */
#include "ui/controls/CTextButton.h"

#include "ui/controls/ControlPalette.h"
#include "ui/framework/MRender.h"

#include <algorithm>

namespace vellum {

CTextButton::CTextButton(MObject* parent, unsigned id, CRect rect, const wchar_t* title, int visible,
                         int enabled)
    : MButton(parent, id, rect, title, visible, enabled), colors_{palette::kText, palette::kAccentHover,
                                                                  palette::kAccentPressed,
                                                                  palette::kTextDisabled} {
    SetAlignment(kAlignCenter, kVAlignCenter);
}

void CTextButton::SetTextButtonColor(ARGB normal, ARGB hover, ARGB pressed, ARGB disabled) {
    colors_[0] = normal;
    colors_[1] = hover;
    colors_[2] = pressed;
    colors_[3] = disabled;
    UpdateControl(1, 0);
}

ARGB CTextButton::GetStateColor(int state) const {
    // A state out of range takes the nearest end: 7 reads the disabled colour and -1 the normal
    // one.
    return colors_[std::clamp(state, 0, 3)];
}

void CTextButton::RenderState(cairo_t* cache, const CRect& slot, int state) {
    CRect area = TextArea(slot);
    // Besides the colour, the only change between states is this one-pixel shift of a pressed
    // title to the right and down.
    if (state == kPressed) {
        area.OffsetRect(1, 1);
    }
    unsigned h = kAlignCenter;
    unsigned v = kVAlignCenter;
    GetAlignment(h, v);
    MRender::DrawTextW(cache, area, GetTitle(), GetStateColor(state), GetTextStyle(), h, v);
}

} // namespace vellum
