#pragma once

// A complete colour picker: a row of eight preset swatches, a hue/lightness palette with its saturation
// bar, a swatch of the current colour, spin boxes for red, green and blue and a field for the colour as
// six hexadecimal digits. Each part keeps the others in step: picking on the palette, changing a spin
// box, pressing a swatch or typing six hexadecimal digits shows the colour in all of them, gives it to
// the current-colour swatch (while that is checked) and reports 27 with the colour as lParam. Every
// notification of a part is then passed on to the owner unchanged.

#include "ui/framework/MPanel.h"

#include <array>
#include <optional>
#include <string>

namespace vellum {

class CColorButton;
class MEdit;
class MPalette;
class MSpinButton;
class MText;

class CColorPalette : public MPanel {
public:
    static constexpr unsigned kPaletteId = 620;
    static constexpr unsigned kCurrentId = 622;
    static constexpr unsigned kFirstPresetId = 631;
    static constexpr int kPresetCount = 8;
    static constexpr unsigned kFirstLabelId = 650;
    static constexpr unsigned kFirstSpinId = 654;
    static constexpr unsigned kHexId = 657;

    CColorPalette(MObject* parent, unsigned id, CRect rect, int visible = 1, int enabled = 1);

    COLORREF GetSelectColor() const;
    // Shows `colour` (its low 24 bits) on the palette, the spin boxes, the hexadecimal field and the
    // checked current-colour swatch; sends nothing.
    void SetSelectColor(COLORREF colour);
    int SetThumbImage(const wchar_t* file);
    // Repaints the panel and every part.
    void UpdateControlEx(int redraw);

    // "RRGGBB", upper case.
    static std::wstring HexText(COLORREF colour);
    // The colour of exactly six hexadecimal digits "RRGGBB"; nothing for any other text.
    static std::optional<COLORREF> ParseHex(const std::wstring& text);

    MPalette* GetPalette() const { return palette_; }
    CColorButton* GetCurrentSwatch() const { return current_; }
    CColorButton* GetPreset(int index) const;
    MSpinButton* GetSpin(int channel) const;
    MEdit* GetHexEdit() const { return hex_; }

    void InitControl(PaintManager* manager) override;
    void DrawControl(HDC& hdc, CRect clip) override;
    long OnMessage(unsigned id, unsigned code, unsigned wParam, long lParam) override;
    void SetControlRect(CRect rect) override;
    void SetControlEnabled(int enabled) override;
    int OnControlMouseMove(unsigned keys, CPoint pt) override;
    int OnControlLButtonDown(unsigned keys, CPoint pt) override;
    int OnControlLButtonUp(unsigned keys, CPoint pt) override;
    int OnControlScroll(int bar, unsigned down, CPoint pt) override;
    void SetTextColor(ARGB color) override;
    int SetImage(const wchar_t* file, int count) override;
    using MPanel::SetImage;

private:
    void Layout(const CRect& r);
    void ShowOnSpins(COLORREF colour);
    void ShowOnHex(COLORREF colour);
    // The current-colour swatch takes the colour while checked; then 27 with it.
    void SetSelItemColor(COLORREF colour);

    std::array<CColorButton*, kPresetCount> presets_{};
    MPalette* palette_ = nullptr;
    CColorButton* current_ = nullptr;
    std::array<MText*, 4> labels_{};
    std::array<MSpinButton*, 3> spins_{};
    MEdit* hex_ = nullptr;
};

} // namespace vellum
