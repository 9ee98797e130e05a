/*
 * Builds the settings page's controls, keeps them placed and titled, and turns their clicks into
 * ProgramSettings changes and calls to the program's actions. Build creates every control once.
 * Arrange then places them in one column, or in three columns under the keyboard once SetPicture
 * has given the keyboard a rectangle. State that arrives later (the connected model, whether the
 * layout names a firmware, the version read, download progress) is kept in fields. The firmware
 * and progress setters re-run ShowFirmwareArea or ReloadTexts, so titles and visibility come from
 * the current fields. Language and restore changes reload texts through the reloadTexts action
 * when one is given, else only this page's.
 */
#include "app/shell/settings/SettingsPage.h"

#include "app/device/link/CommandFrames.h"
#include "app/keys/page/PagePrompts.h"
#include "app/shell/Language.h"
#include "ui/controls/CCheckButton.h"
#include "ui/controls/ControlPalette.h"
#include "ui/controls/KeyboardCtrl.h"
#include "ui/controls/MButton.h"
#include "ui/controls/MComboBox.h"
#include "ui/controls/MText.h"
#include "ui/controls/UpgradeButton.h"
#include "ui/framework/CArea.h"
#include "ui/framework/Colors.h"
#include "ui/framework/ControlNotify.h"
#include "ui/framework/MDialog.h"

#include <algorithm>
#include <cstdio>
#include <tuple>
#include <type_traits>

namespace kw {

using namespace vellum;

namespace {

// The right edge of the page's controls (page coordinates).
constexpr int kRight = 400;
// Around the keyboard's picture in its view.
constexpr int kViewMargin = 6;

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
constexpr int kTextInstallNow = 197;
constexpr int kTextFirmwareVersion = 198;
constexpr int kTextVersionUnknown = 199;

// The buttons and the texts they carry.
struct ButtonText {
    unsigned id;
    int text;
};
// Build walks this table to create one button per entry and ReloadTexts walks it to title them, so
// a new button needs an entry here and a place in both branches of Arrange.
constexpr ButtonText kButtons[] = {
    {SettingsPage::kResetKeys, kTextResetKeys},
    {SettingsPage::kRestore, kTextRestore},
    {SettingsPage::kUpdateSoftware, kTextUpdateSoftware},
    {SettingsPage::kUpdateFirmware, kTextUpdateFirmware},
};

} // namespace

SettingsPage::SettingsPage(ProgramSettings settings, PagePrompts& prompts, Actions actions)
    : settings_(std::move(settings)), prompts_(prompts), actions_(std::move(actions)) {}

// Looks the id up among the controls made by Add and gives null when no control has that id, which
// is why every caller checks the pointer.
MControl* SettingsPage::Control(unsigned id) const {
    return controls_.Find(id);
}

MComboBox* SettingsPage::LanguageList() const {
    return dynamic_cast<MComboBox*>(Control(kLanguageList));
}

CCheckButton* SettingsPage::StartBox() const {
    return dynamic_cast<CCheckButton*>(Control(kStartWithSession));
}

// Turns a rectangle given relative to the page area into the area's coordinates: with the area at
// (200, 80), left 100 and top 150 become x 300 and y 230. Build passes zeros everywhere because
// Arrange places the controls afterwards.
template <typename T>
T* SettingsPage::Add(MControl& area, unsigned id, int left, int top, int right, int bottom) {
    const CRect page = area.GetRect();
    const CRect rect(page.left + left, page.top + top, page.left + right, page.top + bottom);
    return controls_.Add<T>(area, id, rect);
}

// The area is stored before anything else because PlaceControl, Arrange and ShowFirmwareArea do
// nothing without it.
void SettingsPage::Build(MDialog& /*dialog*/, MControl& area) {
    area_ = &area;
    // The keyboard first, so the card is drawn over nothing of it.
    keyboard_ = Add<KeyboardCtrl>(area, kKeyboard, 0, 0, 0, 0);
    if (keyboard_) {
        keyboard_->SetKeyboardCtrlMode(KeyboardCtrl::kModePreview);
        // Hidden until SetPicture supplies an image and size; until then Arrange uses the
        // single-column layout.
        keyboard_->SetControlVisible(0);
    }
    if (auto* card = Add<CArea>(area, kBackground, 0, 0, 0, 0)) {
        card->SetColor(ARGBToColorRef(palette::kSurface));
    }
    if (auto* label = Add<MText>(area, kLanguageLabel, 0, 0, 0, 0)) {
        label->SetFontWidth(14);
        label->SetTextColor(palette::kTextSecondary);
    }
    if (auto* list = Add<MComboBox>(area, kLanguageList, 0, 0, 0, 0)) {
        list->SetImage(L"img_combobox.png", 4);
        list->SetFontWidth(14);
        list->SetTextColor(palette::kText);
        // The item data is the language id: ShowLanguage matches it and OnNotify passes it to
        // SelectLanguage. These labels are fixed and are not retitled by ReloadTexts.
        list->AddItem(L"Chinese(简体中文)", kLanguageChinese);
        list->AddItem(L"English", kLanguageEnglish);
    }
    if (auto* box = Add<CCheckButton>(area, kStartWithSession, 0, 0, 0, 0)) {
        box->SetImage(L"btn_checkbox.png", 8);
        box->SetFontWidth(14);
        box->SetTextColor(palette::kText);
    }
    for (const ButtonText& entry : kButtons) {
        MButton* button = nullptr;
        // Only the two update buttons are created as UpgradeButton, so the casts in
        // UpdateSoftware, UpdateFirmware and SetUpdateStatus find only them; the reset and restore
        // buttons are plain MButton.
        if (entry.id == kUpdateSoftware || entry.id == kUpdateFirmware) {
            button = Add<UpgradeButton>(area, entry.id, 0, 0, 0, 0);
        } else {
            button = Add<MButton>(area, entry.id, 0, 0, 0, 0);
        }
        if (button) {
            button->SetImage(L"btn_apply.png", 4);
            button->SetFontWidth(14);
            button->SetTextColor(palette::kWhite);
        }
    }
    if (auto* version = Add<MText>(area, kFirmwareVersion, 0, 0, 0, 0)) {
        version->SetFontWidth(13);
        version->SetTextColor(palette::kTextSecondary);
    }
    if (auto* button = Control(kUpdateSoftware)) {
        button->SetControlEnabled(actions_.updateSoftware ? 1 : 0);
    }
    if (auto* button = Control(kUpdateFirmware)) {
        button->SetControlEnabled(actions_.updateFirmware ? 1 : 0);
    }
    Arrange();
    ShowFirmwareArea();
    ShowLanguage();
    ShowStartWithSession();
    ReloadTexts();
}

void SettingsPage::PlaceControl(unsigned id, int left, int top, int right, int bottom) {
    // Does nothing before Build has stored the area or for an id without a control, so Arrange may
    // run at any time.
    if (MControl* control = Control(id); control && area_) {
        const CRect page = area_->GetRect();
        control->SetRect(CRect(page.left + left, page.top + top, page.left + right, page.top + bottom));
    }
}

void SettingsPage::Arrange() {
    if (!area_) {
        return;
    }
    const CRect page = area_->GetRect();
    const int height = page.Height();
    // Without a picture the column uses fixed page coordinates and does not depend on the
    // keyboard's rectangle.
    if (!hasPicture_ || !keyboard_) {
        // One card holds the choices; wide enough for the longest label of either language.
        // Resetting the keys has a place of its own, between the session box and the restore button.
        PlaceControl(kBackground, 80, 50, kRight + 20, height - 1);
        PlaceControl(kLanguageLabel, 105, 120, kRight, 150);
        PlaceControl(kLanguageList, 100, 150, kRight, 188);
        PlaceControl(kStartWithSession, 100, 200, kRight, 238);
        PlaceControl(kResetKeys, 100, 305, kRight, 343);
        PlaceControl(kRestore, 100, 360, kRight, 398);
        PlaceControl(kUpdateSoftware, 100, 415, kRight, 453);
        PlaceControl(kUpdateFirmware, 100, 470, kRight, 508);
        PlaceControl(kFirmwareVersion, 105, 514, kRight, 540);
        return;
    }
    // The card spans the keyboard's width below it, with three columns: the language and the
    // session, the two resets, the two updates with the keyboard's firmware version.
    // The view's rectangle has a margin around the keyboard's own frame.
    const CRect view = keyboard_->GetRect();
    // SetPicture widened the view by kViewMargin on the left and right, so removing it here lines
    // the card up with the picture itself: a picture at x 50 and 900 wide, in an area whose left
    // is 0, gives left 50 and right 950.
    const int left = view.left - page.left + kViewMargin;
    const int right = view.right - page.left - kViewMargin;
    // The view's bottom already includes the margin, so the card starts 18 below the picture: ypos
    // 40 and height 300 give a view bottom of 346 and a top of 358.
    const int top = view.bottom - page.top + 12;
    // The card is at most 196 high and is clipped to the area's last row.
    PlaceControl(kBackground, left, top, right, std::min(height - 1, top + 196));
    constexpr int kPadding = 24;
    constexpr int kGap = 32;
    // Three equal columns share the inner width: with left 50 and right 950, (900 - 48 - 64) / 3 =
    // 262, so x1 is 74, x2 is 368 and x3 is 662; the remainder of the division stays unused at the
    // right.
    const int column = (right - left - 2 * kPadding - 2 * kGap) / 3;
    const int x1 = left + kPadding;
    const int x2 = x1 + column + kGap;
    const int x3 = x2 + column + kGap;
    PlaceControl(kLanguageLabel, x1 + 5, top + 18, x1 + column, top + 46);
    PlaceControl(kLanguageList, x1, top + 48, x1 + column, top + 86);
    PlaceControl(kStartWithSession, x1, top + 98, x1 + column, top + 136);
    PlaceControl(kResetKeys, x2, top + 48, x2 + column, top + 86);
    PlaceControl(kRestore, x2, top + 103, x2 + column, top + 141);
    PlaceControl(kUpdateSoftware, x3, top + 48, x3 + column, top + 86);
    PlaceControl(kUpdateFirmware, x3, top + 103, x3 + column, top + 141);
    PlaceControl(kFirmwareVersion, x3 + 5, top + 147, x3 + column, top + 173);
}

void SettingsPage::ReloadTexts() {
    // Titles are set only through MControlFont; a control of another type is left untitled without
    // error.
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
    // A running download shows how far it got.
    for (const auto& [id, text, percent] :
         {std::tuple{kUpdateSoftware, kTextUpdateSoftware, softwareProgress_},
          std::tuple{kUpdateFirmware, kTextUpdateFirmware, firmwareProgress_}}) {
        // This pass overwrites the plain titles set just above when a download runs: progress 42
        // gives the button's text followed by " 42%". A value of -1 keeps the plain title.
        if (auto* control = dynamic_cast<MControlFont*>(Control(id)); control && percent >= 0) {
            control->SetTitle((LoadText(text) + L" " + std::to_wstring(percent) + L"%").c_str());
        }
    }
    // Titled even while hidden, so the label is current the moment ShowFirmwareArea shows it; an
    // unread version (-1) gives the unknown text.
    if (auto* version = dynamic_cast<MControlFont*>(Control(kFirmwareVersion))) {
        const std::wstring text = FirmwareVersionText(firmwareVersion_);
        version->SetTitle(
            (LoadText(kTextFirmwareVersion) + L": " + (text.empty() ? LoadText(kTextVersionUnknown) : text))
                .c_str());
    }
}

void SettingsPage::ShowLanguage() {
    MComboBox* list = LanguageList();
    if (!list) {
        return;
    }
    const int language = ProgramSettings::Language();
    // When no item's data matches, the selection is left as it was.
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
    // Only clicks are handled, and every notification returns 1 whatever it was.
    if (code != kNotifyClick) {
        return 1;
    }
    switch (id) {
    case kLanguageList:
        // A negative selection means no item is chosen, and no language is stored then.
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
    // Compared before storing, since ProgramSettings::SelectLanguage changes what Language()
    // returns. ShowLanguage then puts the list back on the language in effect. Picking the
    // language already in effect reloads no text.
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
    // Nothing is reset unless the prompt returns true; without a resetProfileKeys action the
    // result is false as well.
    if (!prompts_.Message(LoadText(kTextResetKeysTitle), LoadText(kTextResetKeysQuestion), true)) {
        return false;
    }
    return actions_.resetProfileKeys && actions_.resetProfileKeys();
}

bool SettingsPage::RestoreAll() {
    if (!prompts_.Message(LoadText(kTextRestoreTitle), LoadText(kTextRestoreQuestion), true)) {
        return false;
    }
    // Settings are restored and shown again before the store action runs, so they stay restored
    // even when it fails; the return value reflects only the store.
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
    // Status 1 means a newer version is known. Otherwise, or without an action, the user is only
    // told that nothing newer exists.
    if (button && button->GetUpgradeStatus() == 1 && actions_.updateSoftware) {
        actions_.updateSoftware();
        return;
    }
    prompts_.Message(LoadText(kTextUpdateSoftware), LoadText(kTextNoNewerSoftware), false);
}

void SettingsPage::UpdateFirmware() {
    auto* button = dynamic_cast<UpgradeButton*>(Control(kUpdateFirmware));
    const bool newer = button && button->GetUpgradeStatus() == 1;
    // The user is asked in both cases, with the wording chosen by the status; on agreement the
    // firmware action runs even when no newer firmware is known.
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

bool SettingsPage::AskToInstall(bool software) {
    return prompts_.Message(LoadText(software ? kTextUpdateSoftware : kTextUpdateFirmware),
                            LoadText(kTextInstallNow), true);
}

// Keeps 0 to 99 as they are and turns 100 or more and anything below -1 into -1: 150 gives -1, -5
// gives -1, 37 stays 37.
void SettingsPage::ShowUpdateProgress(bool software, int percent) {
    (software ? softwareProgress_ : firmwareProgress_) = percent >= 100 ? -1 : std::max(percent, -1);
    ReloadTexts();
}

void SettingsPage::ClearKeys() {
    if (keyboard_) {
        keyboard_->ClearItem();
        keyboard_->UpdateControl();
    }
}

void SettingsPage::SetPicture(const KeyboardPicture& picture) {
    if (!keyboard_) {
        return;
    }
    // The view is the picture grown by kViewMargin on the left, right and bottom but not the top;
    // Arrange depends on that margin to recover the picture's edges.
    keyboard_->SetRect(CRect(picture.xpos - kViewMargin, picture.ypos,
                             picture.xpos + picture.width + kViewMargin,
                             picture.ypos + picture.height + kViewMargin));
    keyboard_->SetKeyboardImage(picture.image);
    keyboard_->SetWidthAndHeight(picture.width, picture.height);
    keyboard_->SetControlVisible(1);
    // From here on Arrange uses the band layout; ClearKeys does not reset the flag, so the layout
    // stays.
    hasPicture_ = true;
    Arrange();
    if (area_) {
        area_->UpdateControl();
    }
}

void SettingsPage::AddKey(const KeyItem& key) {
    if (keyboard_) {
        // A key without a description shows its name as the description.
        keyboard_->AddKeyItem(key.name, key.desc.empty() ? key.name : key.desc,
                              static_cast<unsigned long>(key.code),
                              CRect(key.rect.left, key.rect.top, key.rect.right, key.rect.bottom), key.icon);
    }
}

std::wstring SettingsPage::FirmwareVersionText(int version) {
    if (version < 0) {
        return {};
    }
    wchar_t text[16];
    // The high byte is printed in hex without padding and the low byte in hex with two digits:
    // 0x105 gives "1.05" and 0x10A gives "1.0a". Bits above the low 16 are masked off.
    std::swprintf(text, std::size(text), L"%x.%02x", (version >> 8) & 0xFF, version & 0xFF);
    return text;
}

bool SettingsPage::FirmwareAreaShown() const {
    // All three must hold: a disconnect hides the area even when the layout names a firmware.
    return firmwareNamed_ && connected_ && IsFamilyB(deviceType_);
}

void SettingsPage::ShowFirmwareArea() {
    const int shown = FirmwareAreaShown() ? 1 : 0;
    for (unsigned id : {kUpdateFirmware, kFirmwareVersion}) {
        if (MControl* control = Control(id)) {
            control->SetControlVisible(shown);
        }
    }
    ReloadTexts();
    if (area_) {
        area_->UpdateControl();
    }
}

void SettingsPage::LayoutNamesFirmware(bool named) {
    firmwareNamed_ = named;
    ShowFirmwareArea();
}

void SettingsPage::ConnectedModel(bool connected, int deviceType) {
    // A repeated call for the same connected model keeps the version already read; only a
    // disconnect or another device type clears it.
    if (!connected || deviceType != deviceType_) {
        firmwareVersion_ = -1; // read again for the keyboard now connected
    }
    connected_ = connected;
    deviceType_ = deviceType;
    ShowFirmwareArea();
}

void SettingsPage::FirmwareVersionRead(int version) {
    firmwareVersion_ = version;
    ShowFirmwareArea();
}

} // namespace kw
