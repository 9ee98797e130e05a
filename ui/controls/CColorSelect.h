#pragma once

// A column of seven preset colour swatches (red, green, blue, yellow, magenta, cyan and white), one
// below the other. Pressing one checks it alone and reports 27 with its index (0 to 6) as wParam and
// its colour as lParam before passing the swatch's own notification on; every notification of a
// swatch reaches the owner unchanged.

#include "ui/framework/MPanel.h"

#include <array>

namespace vellum {

class CColorButton;

class CColorSelect : public MPanel {
public:
    static constexpr unsigned kFirstSwatchId = 631;
    static constexpr int kSwatchCount = 7;
    static constexpr int kSwatchSize = 20;
    static constexpr int kSwatchStep = 25;
    static constexpr int kTopGap = 5;

    CColorSelect(MObject* parent, unsigned id, CRect rect, int visible = 1, int enabled = 1);

    // Checks swatch `index` (0 to 6) alone; -1 unchecks all; any other index changes nothing.
    void SetColorIndex(int index);
    // The index of the checked swatch, -1 for none.
    int GetColorIndex();
    // The colour of the checked swatch, 0 when none is checked.
    COLORREF GetSelectColor();
    // Checks the swatch of exactly that colour (its low 24 bits), or none when no swatch has it.
    void SetSelectColor(COLORREF colour);
    CColorButton* GetSwatch(int index) const;

    void InitControl(PaintManager* manager) override;
    void DrawControl(HDC& hdc, CRect clip) override;
    long OnMessage(unsigned id, unsigned code, unsigned wParam, long lParam) override;
    void SetControlRect(CRect rect) override;
    void SetControlEnabled(int enabled) override;
    int OnControlMouseMove(unsigned keys, CPoint pt) override;
    int OnControlLButtonDown(unsigned keys, CPoint pt) override;
    int OnControlLButtonUp(unsigned keys, CPoint pt) override;
    int OnControlScroll(int bar, unsigned down, CPoint pt) override;

private:
    void Layout(const CRect& r);
    // Swatch `index` checked, every other one not.
    void CheckOnly(int index);

    std::array<CColorButton*, kSwatchCount> swatches_{};
};

} // namespace vellum
