#pragma once

// The settings page: the language, starting with the desktop session, resetting the current
// profile's keys, restoring all settings and the two update buttons. The choices themselves live in
// ProgramSettings; what reaches beyond the page (the other pages' texts, the key page, the store and
// the keyboard) the program gives it as actions. When the layout gives the page a keyboard view,
// the keyboard is shown on top and the choices sit in a band below it. The firmware area (the
// firmware update button and the keyboard's version) is shown for a connected keyboard of the
// second protocol family whose layout names a firmware.

#include "app/shell/settings/ProgramSettings.h"
#include "app/shell/window/FirmwareView.h"
#include "app/shell/window/KeyboardViewTarget.h"
#include "app/shell/window/Page.h"
#include "app/shell/window/PageControls.h"

#include <functional>
#include <map>

namespace vellum {
class MControl;
class MComboBox;
class CCheckButton;
class UpgradeButton;
class KeyboardCtrl;
} // namespace vellum

namespace kw {

class PagePrompts;

class SettingsPage : public Page, public KeyboardViewTarget, public FirmwareView {
public:
    static constexpr unsigned kBackground = 238;
    static constexpr unsigned kLanguageLabel = 239;
    static constexpr unsigned kLanguageList = 240;
    static constexpr unsigned kStartWithSession = 241;
    static constexpr unsigned kResetKeys = 242;
    static constexpr unsigned kRestore = 243;
    static constexpr unsigned kUpdateSoftware = 244;
    static constexpr unsigned kUpdateFirmware = 245;
    static constexpr unsigned kKeyboard = 246;
    static constexpr unsigned kFirmwareVersion = 247;

    struct Actions {
        // Every text of the window again, this page's included.
        std::function<void()> reloadTexts;
        // The current profile's keys removed and made effective; false when they could not be.
        std::function<bool()> resetProfileKeys;
        // The store deleted and created afresh, the pages showing it again and the keyboard reset;
        // false when no fresh store could be made.
        std::function<bool()> restoreStore;
        // The update jobs; empty while the program has none, and the buttons stay disabled.
        std::function<void()> updateSoftware;
        std::function<void()> updateFirmware;
    };

    SettingsPage(ProgramSettings settings, PagePrompts& prompts, Actions actions);

    void Build(vellum::MDialog& dialog, vellum::MControl& area) override;
    void ReloadTexts() override;
    long OnNotify(unsigned id, unsigned code, unsigned wParam, long lParam) override;
    // Shown again: the session box reads the entry again (the desktop's own settings may have
    // changed it meanwhile).
    void OnShown(bool shown) override;

    // The handlers, as the controls run them.
    void SelectLanguage(int id);
    void SetStartWithSession(bool on);
    bool ResetProfileKeys();
    bool RestoreAll();
    void UpdateSoftware();
    void UpdateFirmware();

    // The update buttons' status (0 nothing newer known, 1 newer known), set by the version checks.
    void SetUpdateStatus(bool software, int status);
    // A download's progress on its button: 0 to 99 are shown after the button's text; 100 (done)
    // or a negative value (failed) show the text alone again.
    void ShowUpdateProgress(bool software, int percent);
    // Before a downloaded installer (or firmware tool) is started and the program ends: true when
    // the user agrees.
    bool AskToInstall(bool software);

    // KeyboardViewTarget: the layout's keyboard for this page.
    void ClearKeys() override;
    void SetPicture(const KeyboardPicture& picture) override;
    void AddKey(const KeyItem& key) override;

    // FirmwareView
    void LayoutNamesFirmware(bool named) override;
    void ConnectedModel(bool connected, int deviceType) override;
    void FirmwareVersionRead(int version) override;
    bool FirmwareAreaShown() const;

    // A version as the keyboard reports it, major and minor byte: "1.05" for 0x105; "" when negative.
    static std::wstring FirmwareVersionText(int version);

    vellum::MComboBox* LanguageList() const;
    vellum::CCheckButton* StartBox() const;
    vellum::MControl* Control(unsigned id) const;
    const ProgramSettings& Settings() const { return settings_; }

private:
    template <typename T>
    T* Add(vellum::MControl& area, unsigned id, int left, int top, int right, int bottom);
    void ShowLanguage();
    void ShowStartWithSession();
    // Places the controls: in one column without a keyboard picture, in a band below it with one.
    void Arrange();
    void ShowFirmwareArea();
    void PlaceControl(unsigned id, int left, int top, int right, int bottom);

    ProgramSettings settings_;
    PagePrompts& prompts_;
    Actions actions_;
    PageControls controls_;
    vellum::MControl* area_ = nullptr;
    vellum::KeyboardCtrl* keyboard_ = nullptr;
    bool hasPicture_ = false;
    bool firmwareNamed_ = false;
    bool connected_ = false;
    int deviceType_ = 0;
    int firmwareVersion_ = -1;
    int softwareProgress_ = -1; // -1: no download running
    int firmwareProgress_ = -1;
};

} // namespace kw
