#pragma once

// The gallery's "colours" page: the colour wheel, the column of preset swatches, the complete picker,
// the hue/lightness palette on its own, a group of colour swatches and the colour drop-down face,
// normal and disabled. Whatever is picked on any of them is shown as "#RRGGBB" with the picker that
// chose it. Labelled in the user's language (LANG).

#include "tools/vellum-gallery/GalleryPages.h"
#include "tools/vellum-gallery/PageDialog.h"

namespace kw::gallery {

class ColoursPage : public PageDialog {
public:
    static constexpr unsigned kCloseId = 900;
    static constexpr unsigned kWheelId = 40;
    static constexpr unsigned kSelectId = 41;
    static constexpr unsigned kPickerId = 42;
    static constexpr unsigned kPaletteId = 43;
    static constexpr unsigned kComboId = 44;
    static constexpr unsigned kDisabledComboId = 45;
    static constexpr unsigned kPickedId = 46;
    static constexpr unsigned kFirstSwatchId = 50;

    void InitUI(vellum::CRect client) override;
    long OnMessage(unsigned id, unsigned code, unsigned wParam, long lParam) override;

private:
    // Shows `colour` as picked by `source`, and gives it to the drop-down face.
    void ShowPicked(const wchar_t* source, vellum::COLORREF colour);
};

int RunColoursPage(const GalleryRun& run);

} // namespace kw::gallery
