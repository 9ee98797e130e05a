/*
 * Sends the close button and the tray events to the Window interface, reading exit_mode through
 * ReadUserSetting each time. After EndProgram has run, ended_ makes every later call do nothing.
 */
#include "app/shell/CloseBehaviour.h"

#include "app/shell/UserSetting.h"
#include "app/shell/tray/TrayIcon.h"

namespace kw {

CloseBehaviour::CloseBehaviour(Window& window, TrayIcon& tray, std::function<void()> stopOwned)
    : window_(window), tray_(tray), stopOwned_(std::move(stopOwned)) {}

void CloseBehaviour::CloseClicked() {
    if (ended_) {
        return;
    }
    int mode = ReadUserSetting(kExitModeSetting);
    if (mode == kExitModeAsk) {
        window_.AskCloseBehaviour();
        if (ended_) { // the tray's exit while the question was open
            return;
        }
        // Read again because the question may have stored a new choice.
        mode = ReadUserSetting(kExitModeSetting);
        UpdateCloseTooltip();
    }
    switch (mode) {
    case kExitModeAsk:
        // The question was closed without an answer: the window stays.
        return;
    case kExitModeHide:
        HideOrMinimise();
        return;
    // kExitModeEnd and any unknown stored value end the program.
    default:
        EndProgram();
        return;
    }
}

void CloseBehaviour::HideOrMinimise() {
    if (tray_.HostShows()) {
        window_.Hide();
    } else {
        window_.Minimise();
    }
}

void CloseBehaviour::TrayActivated() {
    if (!ended_) {
        window_.BringForward();
    }
}

void CloseBehaviour::TrayCommand(int id) {
    if (ended_) {
        return;
    }
    if (id == kMenuCloseBehaviour) {
        window_.HidePopups();
        window_.AskCloseBehaviour();
        if (!ended_) {
            UpdateCloseTooltip();
        }
    } else if (id == kMenuExit) {
        EndProgram();
    }
}

void CloseBehaviour::UpdateCloseTooltip() {
    // Every mode except kExitModeEnd, asking included, gives the tooltip for hiding.
    window_.SetCloseHides(ReadUserSetting(kExitModeSetting) != kExitModeEnd);
}

void CloseBehaviour::EndProgram() {
    if (ended_) {
        return;
    }
    // Set before the teardown steps, so a second call made while they run returns at the check
    // above.
    ended_ = true;
    if (stopOwned_) {
        stopOwned_();
    }
    tray_.Remove();
    window_.EndLoop();
}

} // namespace kw
