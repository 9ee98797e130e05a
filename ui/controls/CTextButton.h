#pragma once

// A text-only push button: no face, the title (centred unless aligned otherwise) in one colour per state
// (SetTextButtonColor). Presses and
// releases report as MButton's (1 on press, 2 on a release inside after a press).

#include "ui/controls/MButton.h"

namespace vellum {

class CTextButton : public MButton {
public:
    CTextButton(MObject* parent, unsigned id, CRect rect, const wchar_t* title, int visible = 1,
                int enabled = 1);

    void SetTextButtonColor(ARGB normal, ARGB hover, ARGB pressed, ARGB disabled);
    ARGB GetStateColor(int state) const;

protected:
    void RenderState(cairo_t* cache, const CRect& slot, int state) override;

private:
    std::atomic<ARGB> colors_[4];
};

} // namespace vellum
