#include "app/shell/settings/SettingsPage.h"

#include "app/keys/page/PagePrompts.h"
#include "app/shell/Language.h"
#include "ui/controls/CCheckButton.h"
#include "ui/controls/ControlPalette.h"
#include "ui/controls/MButton.h"
#include "ui/controls/MComboBox.h"
#include "ui/controls/MText.h"
#include "ui/controls/UpgradeButton.h"
#include "ui/framework/CArea.h"
#include "ui/framework/Colors.h"
#include "ui/framework/ControlNotify.h"
#include "ui/framework/MDialog.h"

#include <type_traits>

namespace kw {

using namespace vellum;

namespace {

// The right edge of the page's controls (page coordinates).
constexpr int kRight = 400;

constexpr int kTextLanguage = 150;
constexpr int kTextStartWithSession = 151;
constexpr int kTextResetKeys = 152;
constexpr int kTextRestore = 153;
constexpr int kTextUpdateSoftware = 156;
constexpr int kTextUpdateFirmware = 157;
constexpr int kTextResetKeysQuestion = 165;
constexpr int kTextResetKeysTitle = 166;
constexpr int kTextRestoreQuestion = 167;
constexpr int kTextRestoreTitle = 168;
constexpr int kTextNoNewerSoftware = 175;
constexpr int kTextNewerFirmware = 176;
constexpr int kTextNoNewerFirmware = 177;

// The buttons and the texts they carry.
struct ButtonText {
    unsigned id;
    int text;
};
constexpr ButtonText kButtons[] = {
    {SettingsPage::kResetKeys, kTextResetKeys},
    {SettingsPage::kRestore, kTextRestore},
    {SettingsPage::kUpdateSoftware, kTextUpdateSoftware},
    {SettingsPage::kUpdateFirmware, kTextUpdateFirmware},
};

} // namespace

SettingsPage::SettingsPage(ProgramSettings settings, PagePrompts& prompts, Actions actions)
    : settings_(std::move(settings)), prompts_(prompts), actions_(std::move(actions)) {}

MControl* SettingsPage::Control(unsigned id) const {
    return controls_.Find(id);
}

MComboBox* SettingsPage::LanguageList() const {
    return dynamic_cast<MComboBox*>(Control(kLanguageList));
}

CCheckButton* SettingsPage::StartBox() const {
    return dynamic_cast<CCheckButton*>(Control(kStartWithSession));
}

template <typename T>
T* SettingsPage::Add(MControl& area, unsigned id, int left, int top, int right, int bottom) {
    const CRect page = area.GetRect();
    const CRect rect(page.left + left, page.top + top, page.left + right, page.top + bottom);
    return controls_.Add<T>(area, id, rect);
}

void SettingsPage::Build(MDialog& /*dialog*/, MControl& area) {
    const int height = area.GetRect().Height();
    // One card holds the choices; wide enough for the longest label of either language.
    if (auto* card = Add<CArea>(area, kBackground, 80, 50, kRight + 20, height - 1)) {
        card->SetColor(ARGBToColorRef(palette::kSurface));
    }
    if (auto* label = Add<MText>(area, kLanguageLabel, 105, 120, kRight, 150)) {
        label->SetFontWidth(14);
        label->SetTextColor(palette::kTextSecondary);
    }
    if (auto* list = Add<MComboBox>(area, kLanguageList, 100, 150, kRight, 188)) {
        list->SetImage(L"img_combobox.png", 4);
        list->SetFontWidth(14);
        list->SetTextColor(palette::kText);
        list->AddItem(L"Chinese(简体中文)", kLanguageChinese);
        list->AddItem(L"English", kLanguageEnglish);
    }
    if (auto* box = Add<CCheckButton>(area, kStartWithSession, 100, 200, kRight, 238)) {
        box->SetImage(L"btn_checkbox.png", 8);
        box->SetFontWidth(14);
        box->SetTextColor(palette::kText);
    }
    // Resetting the keys has a place of its own, between the session box and the restore button.
    const int rows[][2] = {{305, 343}, {360, 398}, {415, 453}, {470, 508}};
    for (std::size_t i = 0; i < std::size(kButtons); ++i) {
        MButton* button = nullptr;
        if (kButtons[i].id == kUpdateSoftware || kButtons[i].id == kUpdateFirmware) {
            button = Add<UpgradeButton>(area, kButtons[i].id, 100, rows[i][0], kRight, rows[i][1]);
        } else {
            button = Add<MButton>(area, kButtons[i].id, 100, rows[i][0], kRight, rows[i][1]);
        }
        if (button) {
            button->SetImage(L"btn_apply.png", 4);
            button->SetFontWidth(14);
            button->SetTextColor(palette::kWhite);
        }
    }
    if (auto* button = Control(kUpdateSoftware)) {
        button->SetControlEnabled(actions_.updateSoftware ? 1 : 0);
    }
    if (auto* button = Control(kUpdateFirmware)) {
        button->SetControlEnabled(actions_.updateFirmware ? 1 : 0);
    }
    ShowLanguage();
    ShowStartWithSession();
    ReloadTexts();
}

void SettingsPage::ReloadTexts() {
    auto setText = [this](unsigned id, int text) {
        if (auto* control = dynamic_cast<MControlFont*>(Control(id))) {
            control->SetTitle(LoadText(text).c_str());
        }
    };
    setText(kLanguageLabel, kTextLanguage);
    setText(kStartWithSession, kTextStartWithSession);
    for (const ButtonText& button : kButtons) {
        setText(button.id, button.text);
    }
}

void SettingsPage::ShowLanguage() {
    MComboBox* list = LanguageList();
    if (!list) {
        return;
    }
    const int language = ProgramSettings::Language();
    for (int i = 0; i < list->GetCount(); ++i) {
        if (list->GetItemData(i) == language) {
            list->SetCurSel(i);
        }
    }
}

void SettingsPage::ShowStartWithSession() {
    if (CCheckButton* box = StartBox()) {
        box->SetControlCheck(settings_.StartsWithSession() ? 1 : 0);
    }
}

long SettingsPage::OnNotify(unsigned id, unsigned code, unsigned /*wParam*/, long /*lParam*/) {
    if (code != kNotifyClick) {
        return 1;
    }
    switch (id) {
    case kLanguageList:
        if (MComboBox* list = LanguageList(); list && list->GetCurSel() >= 0) {
            SelectLanguage(static_cast<int>(list->GetCurData()));
        }
        break;
    case kStartWithSession:
        if (CCheckButton* box = StartBox()) {
            SetStartWithSession(box->GetCheck() != 0);
        }
        break;
    case kResetKeys:
        ResetProfileKeys();
        break;
    case kRestore:
        RestoreAll();
        break;
    case kUpdateSoftware:
        UpdateSoftware();
        break;
    case kUpdateFirmware:
        UpdateFirmware();
        break;
    default:
        break;
    }
    return 1;
}

void SettingsPage::OnShown(bool shown) {
    if (shown) {
        ShowStartWithSession();
    }
}

void SettingsPage::SelectLanguage(int id) {
    const bool changed = id != ProgramSettings::Language();
    ProgramSettings::SelectLanguage(id);
    ShowLanguage();
    if (changed) {
        if (actions_.reloadTexts) {
            actions_.reloadTexts();
        } else {
            ReloadTexts();
        }
    }
}

void SettingsPage::SetStartWithSession(bool on) {
    settings_.SetStartWithSession(on);
    // The box shows what the session will do, whatever was clicked.
    ShowStartWithSession();
}

bool SettingsPage::ResetProfileKeys() {
    if (!prompts_.Message(LoadText(kTextResetKeysTitle), LoadText(kTextResetKeysQuestion), true)) {
        return false;
    }
    return actions_.resetProfileKeys && actions_.resetProfileKeys();
}

bool SettingsPage::RestoreAll() {
    if (!prompts_.Message(LoadText(kTextRestoreTitle), LoadText(kTextRestoreQuestion), true)) {
        return false;
    }
    settings_.RestoreDefaults();
    ShowLanguage();
    ShowStartWithSession();
    if (actions_.reloadTexts) {
        actions_.reloadTexts();
    } else {
        ReloadTexts();
    }
    return actions_.restoreStore && actions_.restoreStore();
}

void SettingsPage::UpdateSoftware() {
    auto* button = dynamic_cast<UpgradeButton*>(Control(kUpdateSoftware));
    if (button && button->GetUpgradeStatus() == 1 && actions_.updateSoftware) {
        actions_.updateSoftware();
        return;
    }
    prompts_.Message(LoadText(kTextUpdateSoftware), LoadText(kTextNoNewerSoftware), false);
}

void SettingsPage::UpdateFirmware() {
    auto* button = dynamic_cast<UpgradeButton*>(Control(kUpdateFirmware));
    const bool newer = button && button->GetUpgradeStatus() == 1;
    if (!prompts_.Message(LoadText(kTextUpdateFirmware),
                          LoadText(newer ? kTextNewerFirmware : kTextNoNewerFirmware), true)) {
        return;
    }
    if (actions_.updateFirmware) {
        actions_.updateFirmware();
    }
}

void SettingsPage::SetUpdateStatus(bool software, int status) {
    if (auto* button = dynamic_cast<UpgradeButton*>(Control(software ? kUpdateSoftware : kUpdateFirmware))) {
        button->SetUpgradeStatus(status);
    }
}

} // namespace kw
