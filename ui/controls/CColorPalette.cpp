/*
 * Builds the picker's parts as child controls, places them at fixed offsets from the panel's
 * corner and keeps them all showing one colour. Each change reaches OnMessage keyed by the part's
 * id. The handler reads the colour from the part that changed and writes it to the others through
 * ShowOnSpins, ShowOnHex and the palette's SetSelectColor. SetSelItemColor then updates the
 * checked current swatch and notifies the owner. The part that changed is not written back, and
 * every message finally goes to MPanel::OnMessage.
 */
#include "ui/controls/CColorPalette.h"

#include "ui/controls/CColorButton.h"
#include "ui/controls/MEdit.h"
#include "ui/controls/MPalette.h"
#include "ui/controls/MSpinButton.h"
#include "ui/controls/MText.h"
#include "ui/framework/ControlNotify.h"

#include <algorithm>
#include <cwchar>

namespace vellum {

namespace {

constexpr COLORREF kPresetColours[CColorPalette::kPresetCount] = {
    COLORREF(0x001B55), COLORREF(0x23A2F9), COLORREF(0x31FEFE), COLORREF(0x29FF4C),
    COLORREF(0xFEFF50), COLORREF(0xFC1517), COLORREF(0x7F007C), COLORREF(0xFC00F7)};
constexpr COLORREF kCurrentColour(0x00E1FF);
// Presets are 20 pixels square, one every 25, which leaves 5-pixel gaps; the eighth starts 175
// right of the left edge and ends at 195.
constexpr int kSwatch = 20;
constexpr int kSwatchStep = 25;
constexpr int kPaletteTop = 27;
constexpr int kPaletteWidth = 233;
constexpr int kSideLeft = 235;
constexpr int kSideRight = 320;
// Side rows begin 62 below the top, one every 28 pixels and 24 high, so row 3 (the hex field)
// spans 146 to 170. The fields start at 260 and are 60 wide, so they end at 320, flush with the
// current swatch.
constexpr int kRowsTop = 62;
constexpr int kRowStep = 28;
constexpr int kRowHeight = 24;
constexpr int kLabelWidth = 20;
constexpr int kFieldLeft = 260;
constexpr int kFieldWidth = 60;
const wchar_t* const kLabels[4] = {L"R", L"G", L"B", L"#"};

// Returns 0 to 15 for one hexadecimal digit in either case, or -1 for anything else.
int HexDigit(wchar_t c) {
    if (c >= L'0' && c <= L'9') {
        return c - L'0';
    }
    if (c >= L'a' && c <= L'f') {
        return c - L'a' + 10;
    }
    if (c >= L'A' && c <= L'F') {
        return c - L'A' + 10;
    }
    return -1;
}

} // namespace

CColorPalette::CColorPalette(MObject* parent, unsigned id, CRect rect, int visible, int enabled)
    : MPanel(parent, id, rect, visible) {
    for (int i = 0; i < kPresetCount; ++i) {
        presets_[i] = CreateControl<CColorButton>(kFirstPresetId + i, CRect());
        presets_[i]->SetColor(kPresetColours[i]);
    }
    // Only the last preset is given a group name; the others keep their default one.
    presets_[kPresetCount - 1]->SetGroupName(L"clr_palette_group");
    palette_ = CreateControl<MPalette>(kPaletteId, CRect());
    current_ = CreateControl<CColorButton>(kCurrentId, CRect());
    current_->SetColor(kCurrentColour);
    current_->SetGroupName(L"clr_sel_group");
    // SetControlCheck checks the swatch without the enabled test or the group reset of SetCheck.
    current_->SetControlCheck(1);
    for (int i = 0; i < 4; ++i) {
        labels_[i] = CreateControl<MText>(kFirstLabelId + i, CRect(), kLabels[i]);
    }
    for (int i = 0; i < 3; ++i) {
        spins_[i] = CreateControl<MSpinButton>(kFirstSpinId + i, CRect());
        // Each spin box holds one 8-bit channel, shown in at most three digits.
        spins_[i]->SetRange(0, 255);
        spins_[i]->SetLimitLength(3);
    }
    hex_ = CreateControl<MEdit>(kHexId, CRect(), L"");
    hex_->SetLimitText(6);
    hex_->SetFontWidth(12);
    // The parts are created with empty rectangles and get their places only here.
    Layout(rect);
    // Every part starts at the current colour.
    palette_->SetSelectColor(kCurrentColour);
    ShowOnSpins(kCurrentColour);
    ShowOnHex(kCurrentColour);
    // Disabling comes last, once every part exists and shows its colour.
    if (!enabled) {
        SetControlEnabled(0);
    }
}

void CColorPalette::Layout(const CRect& r) {
    const int left = r.left;
    const int top = r.top;
    for (int i = 0; i < kPresetCount; ++i) {
        const int x = left + i * kSwatchStep;
        presets_[i]->SetControlRect(CRect(x, top + 5, x + kSwatch, top + 5 + kSwatch));
    }
    // The bottom never rises above the palette's top, and the height passed on never drops below
    // 0. A panel 200 high gives a palette 169 high and a palette height of 167.
    const CRect paletteRect(left, top + kPaletteTop, left + kPaletteWidth,
                            std::max(top + kPaletteTop, r.bottom - 4));
    palette_->SetControlRect(paletteRect);
    palette_->SetPalletHeight(std::max(0, paletteRect.Height() - 2));
    // The current swatch is 85 by 52 pixels at the top of the side column.
    current_->SetControlRect(CRect(left + kSideLeft, top + 5, left + kSideRight, top + 57));
    for (int i = 0; i < 4; ++i) {
        const int y = top + kRowsTop + i * kRowStep;
        labels_[i]->SetControlRect(
            CRect(left + kSideLeft, y, left + kSideLeft + kLabelWidth, y + kRowHeight));
        const CRect field(left + kFieldLeft, y, left + kFieldLeft + kFieldWidth, y + kRowHeight);
        if (i < 3) {
            spins_[i]->SetControlRect(field);
        } else {
            hex_->SetControlRect(field);
        }
    }
}

void CColorPalette::InitControl(PaintManager* manager) {
    MPanel::InitControl(manager);
    // The palette takes its thumb from the window's images now; the parts are given the manager
    // after this as well.
    palette_->SetManager(manager);
    palette_->SetThumbImage(L"img_palette_thumb.png");
}

void CColorPalette::SetControlRect(CRect rect) {
    MPanel::SetControlRect(rect);
    // Every part moves so that it keeps its offset from the new corner.
    Layout(rect);
}

CColorButton* CColorPalette::GetPreset(int index) const {
    // An index out of range gives nullptr.
    return index >= 0 && index < kPresetCount ? presets_[index] : nullptr;
}

MSpinButton* CColorPalette::GetSpin(int channel) const {
    return channel >= 0 && channel < 3 ? spins_[channel] : nullptr;
}

COLORREF CColorPalette::GetSelectColor() const {
    return palette_->GetSelectColor();
}

void CColorPalette::SetSelectColor(COLORREF colour) {
    colour = COLORREF(colour.Value() & 0xFFFFFF);
    palette_->SetSelectColor(colour);
    ShowOnSpins(colour);
    ShowOnHex(colour);
    if (current_->GetCheck()) {
        current_->SetColor(colour);
    }
}

int CColorPalette::SetThumbImage(const wchar_t* file) {
    return palette_->SetThumbImage(file);
}

void CColorPalette::UpdateControlEx(int redraw) {
    UpdateControl(redraw, 0);
    // Each child is repainted with the same flag as the panel.
    for (MControl* child : GetControls()) {
        child->UpdateControl(redraw, 0);
    }
}

std::wstring CColorPalette::HexText(COLORREF colour) {
    wchar_t text[8] = {};
    // Two upper-case digits per channel fill six of the eight places, and the terminator takes one
    // more: red 255, green 16 and blue 0 give "FF1000".
    std::swprintf(text, 8, L"%02X%02X%02X", colour.Red(), colour.Green(), colour.Blue());
    return text;
}

std::optional<COLORREF> CColorPalette::ParseHex(const std::wstring& text) {
    // Shorter text, as while typing, fails here; a leading '#' fails the digit test below.
    if (text.size() != 6) {
        return std::nullopt;
    }
    unsigned bytes[3] = {};
    for (int i = 0; i < 3; ++i) {
        const int high = HexDigit(text[2 * i]);
        const int low = HexDigit(text[2 * i + 1]);
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        // Each pair is the high digit times 16 plus the low one: "1a2B3c" gives 26, 43 and 60.
        bytes[i] = static_cast<unsigned>(high * 16 + low);
    }
    return RGB(bytes[0], bytes[1], bytes[2]);
}

void CColorPalette::ShowOnSpins(COLORREF colour) {
    const int channels[3] = {int(colour.Red()), int(colour.Green()), int(colour.Blue())};
    for (int i = 0; i < 3; ++i) {
        // A spin box is set only when its value differs.
        if (spins_[i]->GetCurValue() != channels[i]) {
            spins_[i]->SetCurValue(channels[i]);
        }
    }
}

void CColorPalette::ShowOnHex(COLORREF colour) {
    const std::wstring text = HexText(colour);
    if (hex_->GetControlTitle() != text) {
        hex_->SetEditText(text.c_str());
    }
}

void CColorPalette::SetSelItemColor(COLORREF colour) {
    // Only a checked current swatch takes the colour, and only when the colour differs.
    if (current_->GetCheck() && current_->GetColor() != colour) {
        current_->SetColor(colour);
    }
    // The notification goes out even when nothing changed, with the colour's value as lParam.
    SendMessageW(kNotifyColorChanged, 0, static_cast<long>(colour.Value()));
}

long CColorPalette::OnMessage(unsigned id, unsigned code, unsigned wParam, long lParam) {
    // The palette already shows the colour, so only the spin boxes, the field and the swatch
    // follow it.
    if (id == kPaletteId && code == kNotifyColorChanged) {
        const COLORREF colour = palette_->GetSelectColor();
        ShowOnSpins(colour);
        ShowOnHex(colour);
        SetSelItemColor(colour);
    } else if (id >= kFirstSpinId && id < kFirstSpinId + 3 && code == kNotifySpinChanged) {
        // All three spin boxes are read, so changing one channel keeps the other two; the spin
        // boxes themselves are not written back.
        const COLORREF colour = RGB(static_cast<unsigned>(spins_[0]->GetCurValue()),
                                    static_cast<unsigned>(spins_[1]->GetCurValue()),
                                    static_cast<unsigned>(spins_[2]->GetCurValue()));
        palette_->SetSelectColor(colour);
        ShowOnHex(colour);
        SetSelItemColor(colour);
    } else if (id == kCurrentId && code == kNotifyPress) {
        // Pressing the current swatch loads its colour into every other part.
        const COLORREF colour = current_->GetColor();
        ShowOnSpins(colour);
        palette_->SetSelectColor(colour);
        ShowOnHex(colour);
        SetSelItemColor(colour);
    } else if (id >= kFirstPresetId && id < kFirstPresetId + kPresetCount && code == kNotifyPress) {
        // The pressed preset is the choice, whatever its group: the other presets let go of their check.
        const int index = static_cast<int>(id - kFirstPresetId);
        for (int i = 0; i < kPresetCount; ++i) {
            if (i != index && presets_[i]->GetCheck()) {
                presets_[i]->SetControlCheck(0);
            }
        }
        // A preset whose colour value is 0 only takes the check; nothing else changes and nothing
        // is reported.
        const COLORREF colour = presets_[index]->GetColor();
        if (colour.Value() != 0) {
            ShowOnSpins(colour);
            palette_->SetSelectColor(colour);
            ShowOnHex(colour);
            SetSelItemColor(colour);
        }
    } else if (id == kHexId && code == kNotifyTextChanged) {
        // Text that is not six hexadecimal digits, such as a half-typed value, changes nothing,
        // and the field itself is never rewritten here.
        if (const std::optional<COLORREF> colour = ParseHex(hex_->GetControlTitle())) {
            ShowOnSpins(*colour);
            palette_->SetSelectColor(*colour);
            SetSelItemColor(*colour);
        }
    }
    return MPanel::OnMessage(id, code, wParam, lParam);
}

void CColorPalette::SetControlEnabled(int enabled) {
    MPanel::SetControlEnabled(enabled);
}

// The panel draws nothing of its own.
void CColorPalette::DrawControl(HDC&, CRect) {}

int CColorPalette::OnControlMouseMove(unsigned, CPoint) {
    return IsEnabled();
}
int CColorPalette::OnControlLButtonDown(unsigned, CPoint) {
    return IsEnabled();
}
int CColorPalette::OnControlLButtonUp(unsigned, CPoint) {
    return IsEnabled();
}
int CColorPalette::OnControlScroll(int, unsigned, CPoint) {
    return 1;
}

void CColorPalette::SetTextColor(ARGB color) {
    MPanel::SetTextColor(color);
    // Only the labels, the spin boxes and the field take the text colour; the swatches and the
    // palette keep theirs.
    for (MText* label : labels_) {
        label->SetTextColor(color);
    }
    for (MSpinButton* spin : spins_) {
        spin->SetTextColor(color);
    }
    hex_->SetTextColor(color);
}

int CColorPalette::SetImage(const wchar_t* file, int count) {
    // The result is ANDed with each part's, and every part is still tried after one of them fails.
    int result = 1;
    for (MText* label : labels_) {
        result &= label->SetImage(file, count);
    }
    for (MSpinButton* spin : spins_) {
        result &= spin->SetImage(file, count);
    }
    result &= hex_->SetImage(file, count);
    return result;
}

} // namespace vellum
