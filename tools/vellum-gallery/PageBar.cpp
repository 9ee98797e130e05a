#include "tools/vellum-gallery/PageBar.h"

#include "app/shell/Language.h"
#include "ui/controls/ControlPalette.h"
#include "ui/framework/CArea.h"

namespace kw::gallery {

using namespace vellum;

GalleryButton* AddPageBar(MDialog& page, CRect client, unsigned closeId) {
    if (auto* bar = page.CreateArea<CArea>(1, CRect(1, 1, client.right - 1, 40))) {
        bar->SetColor(ARGBToColorRef(palette::kSurface));
    }
    // "Close" in the page's language; the first pages run before any language is chosen.
    const std::wstring close = LanguageId() == kLanguageChinese ? LoadText(1) : L"Close";
    return page.CreateControl<GalleryButton>(closeId, CRect(client.right - 110, 6, client.right - 10, 34),
                                             close.empty() ? L"Close" : close.c_str());
}

} // namespace kw::gallery
