/*
 * Colour page. It lays out several colour controls, a row of swatches and two drop-down faces.
 * Every colour they report goes through ShowPicked, which writes "source: #RRGGBB" to the picked
 * label and repaints the enabled drop-down face in that colour. Heading ids are offset by
 * kLabelIdBase so they cannot collide with control ids. The page language, English or Chinese, is
 * chosen from the user's default language.
 */
#include "tools/vellum-gallery/ColoursPage.h"

#include "app/shell/Language.h"
#include "tools/vellum-gallery/GalleryShot.h"
#include "tools/vellum-gallery/PageBar.h"
#include "tools/vellum-gallery/PageText.h"
#include "ui/controls/CColorButton.h"
#include "ui/controls/CColorCombo.h"
#include "ui/controls/CColorPalette.h"
#include "ui/controls/CColorSelect.h"
#include "ui/controls/CirclePalette.h"
#include "ui/controls/ControlPalette.h"
#include "ui/controls/MPalette.h"
#include "ui/controls/MText.h"
#include "ui/framework/ControlNotify.h"

#include <string>

namespace kw::gallery {

using namespace vellum;

namespace {

// Headings take ids 1001 to 1007, above every control id on this page.
constexpr unsigned kLabelIdBase = 1000;
constexpr int kSwatchCount = 6;
// Swatch colours by index: the last swatch gets a visible border and the first starts checked.
const COLORREF kSwatchColours[kSwatchCount] = {RGB(0xFF, 0x3B, 0x30), RGB(0xFF, 0x95, 0x00),
                                               RGB(0x34, 0xC7, 0x59), RGB(0x10, 0xA8, 0xFD),
                                               RGB(0xAF, 0x52, 0xDE), RGB(0xFF, 0xFF, 0xFF)};

void AddHeading(MDialog& page, unsigned id, int x, int y, const wchar_t* text) {
    AddLabel(page, kLabelIdBase + id, CRect(x, y, x + 240, y + 22), text, 13, palette::kTextSecondary);
}

} // namespace

void ColoursPage::InitUI(CRect client) {
    AddPageBar(*this, client, kCloseId);

    AddHeading(*this, 1, 30, 64, Say(L"Colour wheel", L"色轮"));
    if (auto* wheel = CreateControl<CirclePalette>(kWheelId, CRect(30, 92, 170, 232))) {
        wheel->SetImage(L"img_circlepalette.png", 1);
    }

    AddHeading(*this, 2, 200, 64, Say(L"Presets", L"预设"));
    if (auto* select = CreateControl<CColorSelect>(kSelectId, CRect(200, 92, 230, 280))) {
        select->SetColorIndex(0);
    }

    AddHeading(*this, 3, 260, 64, Say(L"Picker", L"取色器"));
    if (auto* picker = CreateControl<CColorPalette>(kPickerId, CRect(260, 92, 590, 292))) {
        picker->SetTextColor(palette::kText);
    }

    AddHeading(*this, 4, 30, 310, Say(L"Hue and lightness", L"色相与亮度"));
    if (auto* field = CreateControl<MPalette>(kPaletteId, CRect(30, 338, 268, 498))) {
        field->SetThumbImage(L"img_palette_thumb.png");
        field->SetSelectColor(RGB(0x10, 0xA8, 0xFD));
    }

    AddHeading(*this, 5, 300, 310, Say(L"Swatches", L"色块"));
    for (int i = 0; i < kSwatchCount; ++i) {
        const int x = 300 + i * 36;
        // Swatch i sits at x = 300 + 36i with id 50 + i; for example, i = 5 spans 480 to 508 with
        // id 55.
        auto* swatch = CreateControl<CColorButton>(kFirstSwatchId + i, CRect(x, 338, x + 28, 366));
        swatch->SetColor(kSwatchColours[i]);
        swatch->SetGroupName(L"gallery_swatches");
        if (i == kSwatchCount - 1) {
            swatch->SetVisibleBorder(true);
        }
        if (i == 0) {
            swatch->SetCheck(1);
        }
    }
    // A seventh, disabled grey swatch gets id 56 at 516 to 544. That id is outside the press range
    // checked in OnMessage, so it never reports a colour.
    if (auto* off =
            CreateControl<CColorButton>(kFirstSwatchId + kSwatchCount,
                                        CRect(300 + kSwatchCount * 36, 338, 328 + kSwatchCount * 36, 366))) {
        off->SetColor(RGB(0x80, 0x80, 0x80));
        off->SetEnabled(0);
    }

    AddHeading(*this, 6, 300, 390, Say(L"Drop-down face", L"下拉色块"));
    if (auto* combo = CreateControl<CColorCombo>(kComboId, CRect(300, 418, 360, 442))) {
        combo->SetAreaColor(ARGB(0xFFFF3B30));
    }
    if (auto* off = CreateControl<CColorCombo>(kDisabledComboId, CRect(380, 418, 440, 442))) {
        off->SetAreaColor(ARGB(0xFFFF9500));
        off->SetEnabled(0);
    }

    AddHeading(*this, 7, 610, 64, Say(L"Picked", L"选中的颜色"));
    AddLabel(*this, kPickedId, CRect(610, 92, 800, 140), Say(L"Nothing yet", L"尚未选择"), 14,
             palette::kText);
}

void ColoursPage::ShowPicked(const wchar_t* source, COLORREF colour) {
    wchar_t hex[8] = {};
    // Eight characters hold the six hex digits plus the terminator.
    std::swprintf(hex, 8, L"%02X%02X%02X", colour.Red(), colour.Green(), colour.Blue());
    if (auto* label = dynamic_cast<MText*>(GetControl(kPickedId))) {
        label->SetTitle((std::wstring(source) + L": #" + hex).c_str());
    }
    // Only the enabled drop-down follows the picked colour; the disabled one keeps its own.
    if (auto* combo = dynamic_cast<CColorCombo*>(GetControl(kComboId))) {
        combo->SetAreaColor(ColorRefToARGB(colour));
    }
}

long ColoursPage::OnMessage(unsigned id, unsigned code, unsigned wParam, long lParam) {
    if (code == kNotifyClick && id == kCloseId) {
        DoClose();
        return 0;
    }
    // Swatch presses are matched by the id range 50 to 55, and the colour is read back from the
    // control rather than from the message.
    if (code == kNotifyPress && id >= kFirstSwatchId && id < kFirstSwatchId + kSwatchCount) {
        if (auto* swatch = dynamic_cast<CColorButton*>(GetControl(id))) {
            ShowPicked(Say(L"Swatch", L"色块"), swatch->GetColor());
        }
        return 0;
    }
    if (code != kNotifyColorChanged) {
        return 0;
    }
    // The wheel, the presets and the picker carry their colour in the low 24 bits of lParam.
    const COLORREF carried(static_cast<std::uint32_t>(lParam) & 0xFFFFFF);
    if (id == kWheelId) {
        ShowPicked(Say(L"Wheel", L"色轮"), carried);
    } else if (id == kSelectId) {
        ShowPicked(Say(L"Presets", L"预设"), carried);
    } else if (id == kPickerId) {
        ShowPicked(Say(L"Picker", L"取色器"), carried);
    } else if (id == kPaletteId && wParam != 0) {
        ShowPicked(Say(L"Hue and lightness", L"色相与亮度"), COLORREF(wParam & 0xFFFFFF));
    } else if (id == kPaletteId) {
        if (auto* field = dynamic_cast<MPalette*>(GetControl(kPaletteId))) {
            ShowPicked(Say(L"Hue and lightness", L"色相与亮度"), field->GetSelectColor());
        }
    }
    return 0;
}

int RunColoursPage(const GalleryRun& run) {
    // Labels in the user's language (LANG): English, or Chinese for a Chinese locale.
    SetLanguageId(UserDefaultLanguageId() == kLanguageChinese ? kLanguageChinese : kLanguageEnglish);
    ColoursPage page;
    return RunPage(page, page.onFirstFrame, run, L"VellumUI gallery: colours", CSize(820, 520));
}

} // namespace kw::gallery
