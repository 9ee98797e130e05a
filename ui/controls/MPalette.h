#pragma once

// A hue/lightness field with a saturation bar beside it. Across the field the hue runs from 0 to 360,
// down it the lightness from 20 to 200 (of 200); the bar runs the saturation from 0 at its top to 200 at
// its bottom. The colour is that hue, saturation and lightness.
//
// A press in the field or the bar that changes the colour reports 27 with the colour as wParam; a drag
// over the field reports the same whenever the colour changes, a drag of the bar reports 27 with 0, 0.
// A field or bar with no area picks nothing.

#include "ui/framework/ImgResInfo.h"
#include "ui/framework/MControlFont.h"

#include <memory>
#include <mutex>
#include <optional>

namespace vellum {

class MPalette : public MControlFont {
public:
    static constexpr int kHueRange = 360;
    static constexpr int kSaturationRange = 200;
    static constexpr int kLightnessMin = 20;
    static constexpr int kLightnessMax = 200;
    static constexpr int kDefaultPalletHeight = 150;
    static constexpr int kBarWidth = 16;
    static constexpr int kMaxPalletHeight = 1 << 15;

    MPalette(MObject* parent, unsigned id, CRect rect, int visible = 1, int enabled = 1);
    ~MPalette() override;

    // The colour shown: exactly the one last set by SetSelectColor until the user picks another.
    COLORREF GetSelectColor() const;
    // Places both thumbs for `colour` (its low 24 bits) and repaints; sends nothing.
    void SetSelectColor(COLORREF colour);
    // The bar thumb, a strip of four slices from the skin folder; 1, or 0 when it cannot be loaded.
    int SetThumbImage(const wchar_t* file);
    // The height of the field and the bar, brought into 0..kMaxPalletHeight. Lays the control out again.
    void SetPalletHeight(int height);
    int GetPalletHeight() const;

    int GetHue() const;
    int GetSaturation() const;
    int GetLightness() const;
    CRect GetFieldRect() const;
    CRect GetBarRect() const;
    CPoint GetThumbPos() const;
    // The colour at hue, saturation and lightness in the control's units (each brought into its range).
    static COLORREF ColourOf(int hue, int saturation, int lightness);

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
    // All under lock_.
    void Layout(const CRect& r);
    void PlaceThumb();
    void FillField();
    void FillBar();
    // Hue and lightness from a point of the field; false when the field has no area.
    bool PickInField(CPoint pt);
    // Saturation from a point level with the bar; false when the bar has no height.
    bool PickInBar(CPoint pt);
    COLORREF CurrentColour() const;
    // Reports 27 with the colour when it differs from the last one reported.
    void NotifyIfChanged();

    mutable std::mutex lock_;
    // The field in columns 0 to 359 of rows 0 to 199, the bar from column kBarColumn.
    std::unique_ptr<Image> bitmap_;
    bool fieldFilled_ = false;
    ImgResInfo* thumbImage_ = nullptr;
    COLORREF notified_;
    // The colour SetSelectColor was given, until the user picks another.
    std::optional<COLORREF> exact_;
    int hue_ = 180;
    int saturation_ = 200;
    int lightness_ = 120;
    int palletHeight_ = kDefaultPalletHeight;
    CRect field_;
    CRect bar_;
    CPoint thumb_;
    bool draggingBar_ = false;
    bool draggingField_ = false;
};

} // namespace vellum
