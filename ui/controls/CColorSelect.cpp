/*
 * Builds seven swatches as child controls in a column. A press, an index and a colour all select
 * through CheckOnly, which leaves at most one swatch checked. A press reaches OnMessage as the
 * swatch's own notification. The panel then checks that swatch alone and reports the choice with
 * its index and colour. Last, it passes the original notification to MPanel::OnMessage.
 */
#include "ui/controls/CColorSelect.h"

#include "ui/controls/CColorButton.h"
#include "ui/framework/ControlNotify.h"

namespace vellum {

namespace {

// The basic colours of the lighting modes, in order.
constexpr COLORREF kColours[CColorSelect::kSwatchCount] = {
    RGB(0xFF, 0, 0),    RGB(0, 0xFF, 0),    RGB(0, 0, 0xFF),      RGB(0xFF, 0xFF, 0),
    RGB(0xFF, 0, 0xFF), RGB(0, 0xFF, 0xFF), RGB(0xFF, 0xFF, 0xFF)};

} // namespace

CColorSelect::CColorSelect(MObject* parent, unsigned id, CRect rect, int visible, int enabled)
    : MPanel(parent, id, rect, visible) {
    for (int i = 0; i < kSwatchCount; ++i) {
        swatches_[i] = CreateControl<CColorButton>(kFirstSwatchId + i, CRect());
        swatches_[i]->SetColor(kColours[i]);
    }
    // Only the last swatch gets a group name; the others keep their default one.
    CColorButton* white = swatches_[kSwatchCount - 1];
    white->SetGroupName(L"clr_palette_group");
    // White on a light background needs its frame to be seen.
    white->SetVisibleBorder(true);
    Layout(rect);
    if (!enabled) {
        SetControlEnabled(0);
    }
}

void CColorSelect::Layout(const CRect& r) {
    for (int i = 0; i < kSwatchCount; ++i) {
        // Swatch i sits 5 + 25 × i below the top, so the seventh spans 155 to 175. Each is 20 wide
        // whatever the panel's width.
        const int top = r.top + kTopGap + i * kSwatchStep;
        swatches_[i]->SetControlRect(CRect(r.left, top, r.left + kSwatchSize, top + kSwatchSize));
    }
}

void CColorSelect::InitControl(PaintManager* manager) {
    MPanel::InitControl(manager);
}

void CColorSelect::SetControlRect(CRect rect) {
    MPanel::SetControlRect(rect);
    Layout(rect);
}

CColorButton* CColorSelect::GetSwatch(int index) const {
    return index >= 0 && index < kSwatchCount ? swatches_[index] : nullptr;
}

void CColorSelect::CheckOnly(int index) {
    for (int i = 0; i < kSwatchCount; ++i) {
        // Only swatches whose check differs are touched. SetControlCheck works while disabled and
        // skips the group reset. An index that matches no swatch, such as -1, leaves all of them
        // unchecked.
        if (swatches_[i]->GetCheck() != (i == index ? 1 : 0)) {
            swatches_[i]->SetControlCheck(i == index ? 1 : 0);
        }
    }
}

void CColorSelect::SetColorIndex(int index) {
    if (index == -1 || (index >= 0 && index < kSwatchCount)) {
        CheckOnly(index);
    }
}

int CColorSelect::GetColorIndex() {
    for (int i = 0; i < kSwatchCount; ++i) {
        // If several swatches are checked, the lowest index wins.
        if (swatches_[i]->GetCheck()) {
            return i;
        }
    }
    return -1;
}

COLORREF CColorSelect::GetSelectColor() {
    const int index = GetColorIndex();
    return index < 0 ? COLORREF(0) : swatches_[index]->GetColor();
}

void CColorSelect::SetSelectColor(COLORREF colour) {
    // Colours are compared on their low 24 bits. The first swatch in order with that colour is
    // checked, and found stays -1 when none matches.
    colour = COLORREF(colour.Value() & 0xFFFFFF);
    int found = -1;
    for (int i = 0; i < kSwatchCount && found < 0; ++i) {
        if (swatches_[i]->GetColor() == colour) {
            found = i;
        }
    }
    CheckOnly(found);
}

long CColorSelect::OnMessage(unsigned id, unsigned code, unsigned wParam, long lParam) {
    if (code == kNotifyPress && id >= kFirstSwatchId && id < kFirstSwatchId + kSwatchCount) {
        // The pressed swatch is the choice, whatever its group: the others let go of their check.
        const int index = static_cast<int>(id - kFirstSwatchId);
        CheckOnly(index);
        const COLORREF colour = swatches_[index]->GetColor();
        // A swatch whose colour value is 0 is checked but not reported.
        if (colour.Value() != 0) {
            SendMessageW(kNotifyColorChanged, static_cast<unsigned>(index),
                         static_cast<long>(colour.Value()));
        }
    }
    return MPanel::OnMessage(id, code, wParam, lParam);
}

void CColorSelect::SetControlEnabled(int enabled) {
    MPanel::SetControlEnabled(enabled);
}

void CColorSelect::DrawControl(HDC&, CRect) {}

int CColorSelect::OnControlMouseMove(unsigned, CPoint) {
    return IsEnabled();
}
int CColorSelect::OnControlLButtonDown(unsigned, CPoint) {
    return IsEnabled();
}
int CColorSelect::OnControlLButtonUp(unsigned, CPoint) {
    return IsEnabled();
}
int CColorSelect::OnControlScroll(int, unsigned, CPoint) {
    return 1;
}

} // namespace vellum
