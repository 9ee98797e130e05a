#pragma once

// The program's tray icon and close behaviour around the main window: the icon with its menu on the
// session bus, the close button's choice, and the window's side of both. Whatever the tray reports
// is carried out on the window's thread.

#include "app/shell/CloseBehaviour.h"
#include "app/shell/TrayMenu.h"
#include "app/shell/tray/FallbackTray.h"

#include <functional>

namespace kw {

class KeyboardDlg;

class ProgramTray : public TrayListener, private CloseBehaviour::Window {
public:
    // `stopOwned`: see CloseBehaviour.
    ProgramTray(KeyboardDlg& window, std::function<void()> stopOwned);
    ~ProgramTray() override;

    // Once the window exists: the icon, its menu and the close button's tooltip.
    void Start();
    // The menu's texts again (language change).
    void ReloadTexts();

    // The main window's close button.
    void CloseClicked() { behaviour_.CloseClicked(); }
    void EndProgram() { behaviour_.EndProgram(); }

    // TrayListener, on the bus thread.
    void OnTrayActivate() override;
    void OnTrayCommand(int id) override;
    void OnTrayMenu(int x, int y) override;

private:
    // CloseBehaviour::Window
    void AskCloseBehaviour() override;
    void HidePopups() override;
    void Hide() override;
    void Minimise() override;
    void BringForward() override;
    void SetCloseHides(bool hides) override;
    void EndLoop() override;

    std::vector<TrayMenuEntry> MenuEntries() const;

    KeyboardDlg& window_;
    FallbackTray tray_;
    CloseBehaviour behaviour_;
    TrayMenu menu_;
};

} // namespace kw
