/*
 * Links the tray icon, its menu and the close behaviour to the main window. Tray reports arrive on
 * the bus thread and each is queued onto the window's thread before CloseBehaviour sees it, while
 * CloseBehaviour acts back on the window through the Window methods below. Start must come once
 * the window exists, and the icon is removed again when this object goes.
 */
#include "app/shell/ProgramTray.h"

#include "app/shell/CloseWindowTipDlg.h"
#include "app/shell/Language.h"
#include "app/shell/tray/TrayPixmaps.h"
#include "app/shell/window/KeyboardDlg.h"
#include "ui/framework/Manager.h"
#include "ui/framework/WindowApi.h"

namespace kw {

using namespace vellum;

namespace {

// The notification area's tip holds 127 characters.
constexpr size_t kMaxTooltip = 127;

} // namespace

// tray_ is declared before behaviour_, so it is built before behaviour_ receives it; the menu
// hands a choice straight to behaviour_, since it already runs on the window thread.
ProgramTray::ProgramTray(KeyboardDlg& window, std::function<void()> stopOwned)
    : window_(window), tray_(*this, "keywright"), behaviour_(*this, tray_, std::move(stopOwned)),
      menu_([this](int id) { behaviour_.TrayCommand(id); }) {}

ProgramTray::~ProgramTray() {
    tray_.Remove();
}

void ProgramTray::Start() {
    std::wstring tip = Manager::GetDeviceName();
    if (tip.size() > kMaxTooltip) {
        tip.resize(kMaxTooltip);
    }
    // The menu is set before Show, so the icon appears with its entries in place.
    ReloadTexts();
    tray_.Show(LoadTrayPixmaps(Manager::GetSkinFolder(), "Keywright"), tip);
    behaviour_.UpdateCloseTooltip();
}

std::vector<TrayMenuEntry> ProgramTray::MenuEntries() const {
    return {{CloseBehaviour::kMenuCloseBehaviour, LoadText(CloseBehaviour::kMenuCloseBehaviourText)},
            {CloseBehaviour::kMenuExit, LoadText(CloseBehaviour::kMenuExitText)}};
}

void ProgramTray::ReloadTexts() {
    tray_.SetMenu(MenuEntries());
}

void ProgramTray::OnTrayActivate() {
    window_.RunOnWindowThread([this](KeyboardDlg&) { behaviour_.TrayActivated(); });
}

void ProgramTray::OnTrayCommand(int id) {
    window_.RunOnWindowThread([this, id](KeyboardDlg&) { behaviour_.TrayCommand(id); });
}

void ProgramTray::OnTrayMenu(int x, int y) {
    window_.RunOnWindowThread([this, x, y](KeyboardDlg&) {
        // Checked on the window thread, so no menu opens once the program has ended.
        if (!behaviour_.Ended()) {
            menu_.Popup(CPoint(x, y), MenuEntries());
        }
    });
}

void ProgramTray::AskCloseBehaviour() {
    kw::AskCloseBehaviour(window_.GetSafeHwnd());
}

void ProgramTray::HidePopups() {
    window_.HidePopups();
}

void ProgramTray::Hide() {
    window_.ShowWindow(SW_HIDE);
}

void ProgramTray::Minimise() {
    window_.OnMinimize();
}

void ProgramTray::BringForward() {
    const HWND hwnd = window_.GetSafeHwnd();
    window_.ShowWindow(SW_SHOWNORMAL);
    vellum::SetForegroundWindow(hwnd);
    window_.InvalidateRect(nullptr, false);
    window_.SetWindowPos(HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

void ProgramTray::SetCloseHides(bool hides) {
    window_.SetCloseHides(hides);
}

void ProgramTray::EndLoop() {
    window_.DoClose();
}

} // namespace kw
