/*
 * Combo-box page. AddCombo places a small label with a combo box 4 px under it. Four boxes are
 * filled in two columns, and any choice made in them is reported at the bottom of the page.
 * OpenPopups drops the report-rate list open. Each label's id is its combo's id plus 1000.
 */
#include "tools/vellum-gallery/CombosPage.h"

#include "app/shell/Language.h"
#include "tools/vellum-gallery/PageBar.h"
#include "tools/vellum-gallery/PageText.h"
#include "ui/controls/ControlPalette.h"
#include "ui/controls/MComboBox.h"
#include "ui/controls/MText.h"
#include "ui/framework/ControlNotify.h"

#include <string>

namespace kw::gallery {

using namespace vellum;

namespace {

constexpr int kComboWidth = 240;
constexpr int kComboHeight = 38;
constexpr int kLabelHeight = 22;
constexpr int kLeftColumn = 30;
constexpr int kRightColumn = 340;
constexpr unsigned kLabelIdBase = 1000;

// A label with a combo box under it at (x, y); the combo box is returned.
MComboBox* AddCombo(MDialog& page, unsigned id, int x, int y, const wchar_t* label) {
    auto* text =
        page.CreateControl<MText>(kLabelIdBase + id, CRect(x, y, x + kComboWidth, y + kLabelHeight), label);
    text->SetFontWidth(13);
    text->SetTextColor(palette::kTextSecondary);
    // For example, y = 60 puts the label at 60 to 82 and the combo at 86 to 124.
    const int top = y + kLabelHeight + 4;
    auto* combo = page.CreateControl<MComboBox>(id, CRect(x, top, x + kComboWidth, top + kComboHeight));
    combo->SetImage(L"img_combobox.png", 4);
    combo->SetFontWidth(14);
    combo->SetTextColor(palette::kText);
    return combo;
}

} // namespace

void CombosPage::InitUI(CRect client) {
    AddPageBar(*this, client, kCloseId);

    MComboBox* mode = AddCombo(*this, kModeId, kLeftColumn, 60, Say(L"Lighting mode", L"灯效模式"));
    const wchar_t* modes[][2] = {{L"Static", L"常亮"},
                                 {L"Breathing", L"呼吸"},
                                 {L"Wave", L"波浪"},
                                 {L"Ripple", L"涟漪"},
                                 {L"Spectrum cycle", L"光谱循环"}};
    for (int i = 0; i < 5; ++i) {
        // Item data runs 1 to 5 in list order; index 1, Breathing, starts selected.
        mode->AddItem(Say(modes[i][0], modes[i][1]), i + 1);
    }
    mode->SetCurSel(1);

    MComboBox* rate =
        AddCombo(*this, kRateId, kRightColumn, 60, Say(L"Report rate (8 items)", L"回报率（8 项）"));
    const wchar_t* rates[] = {L"125 Hz",  L"250 Hz",  L"500 Hz", L"1000 Hz",
                              L"2000 Hz", L"4000 Hz", L"8000 Hz"};
    for (int i = 0; i < 7; ++i) {
        // Item data is the rate in Hz: 125 << i gives 125, 250 and so on up to 8000 at i = 6.
        // "Automatic" is the eighth item, with data 0.
        rate->AddItem(rates[i], 125 << i);
    }
    rate->AddItem(Say(L"Automatic", L"自动"), 0);
    // Index 3 is 1000 Hz.
    rate->SetCurSel(3);

    MComboBox* function = AddCombo(*this, kFunctionId, kLeftColumn, 150, Say(L"Key function", L"按键功能"));
    function->AddItem(Say(L"Keyboard key", L"键盘按键"), 1, L"icon/icon_keyboard.png");
    function->AddItem(Say(L"Macro", L"宏"), 3, L"icon/icon_macro.png");
    function->AddItem(Say(L"Media", L"多媒体"), 5, L"icon/icon_multimedia.png");
    function->AddItem(Say(L"Lighting", L"灯效"), 7, L"icon/icon_lightmode.png");
    // This is the only item given its own colour.
    function->AddItem(Say(L"Disable the key", L"禁用按键"), 0, L"icon/icon_config.png", ARGB(0xFFFF4D5E));
    function->SetCurSel(0);

    MComboBox* disabled = AddCombo(*this, kDisabledId, kLeftColumn, 240, Say(L"Disabled", L"禁用"));
    disabled->AddItem(Say(L"Game 1", L"游戏 1"), 1);
    disabled->SetCurSel(0);
    disabled->SetEnabled(0);
}

long CombosPage::OnMessage(unsigned id, unsigned code, unsigned wParam, long) {
    if (code != kNotifyClick) {
        return 0;
    }
    if (id == kCloseId) {
        DoClose();
        return 0;
    }
    // A click from any combo box is reported; wParam is used as the chosen item's index for
    // GetItemText.
    if (auto* combo = dynamic_cast<MComboBox*>(GetControl(id))) {
        const std::wstring text =
            std::wstring(Say(L"Chosen: ", L"已选择：")) + combo->GetItemText(int(wParam));
        SetMessage(text, CRect(30, 420, 330, 470), kMsgInfo);
    }
    return 0;
}

void CombosPage::OpenPopups() {
    if (auto* rate = dynamic_cast<MComboBox*>(GetControl(kRateId))) {
        rate->ShowDropList();
    }
}

} // namespace kw::gallery
