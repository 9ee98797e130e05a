/*
 * Opens the program's own menu at a screen point, owned by a hidden window of its own that is made
 * on the first Popup and kept until destruction; the chosen id comes back to that window as
 * kMsgTrayIcon and goes to the callback.
 */
#include "app/shell/TrayMenu.h"

#include "app/shell/ProgramMessages.h"
#include "ui/popups/MenuWnd.h"

namespace kw {

using namespace vellum;

namespace {

constexpr int kMenuWidth = 180;

} // namespace

TrayMenu::TrayMenu(std::function<void(int)> chosen) : chosen_(std::move(chosen)) {}

TrayMenu::~TrayMenu() {
    if (GetSafeHwnd()) {
        DestroyWindow();
    }
}

bool TrayMenu::Popup(CPoint at, const std::vector<TrayMenuEntry>& entries) {
    if (!GetSafeHwnd() && !Create(0, L"TrayMenu", WS_POPUP, WS_EX_TOOLWINDOW, CRect(0, 0, 1, 1))) {
        return false;
    }
    MenuWnd* menu = MenuWnd::New();
    // kMsgTrayIcon is the message this window handles for a choice, with the chosen entry's id in
    // wParam.
    if (!menu->Create(GetSafeHwnd(), at, kMsgTrayIcon, L"", 0, kMenuWidth, kBackModeNormal)) {
        return false; // the menu freed itself
    }
    for (const TrayMenuEntry& entry : entries) {
        menu->AddMenu(entry.label, static_cast<unsigned>(entry.id));
    }
    menu->ShowWindow(SW_SHOW);
    return true;
}

LRESULT TrayMenu::OnWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == kMsgTrayIcon) {
        if (chosen_) {
            chosen_(static_cast<int>(wParam));
        }
        return 0;
    }
    return MDialog::OnWindowMessage(msg, wParam, lParam);
}

} // namespace kw
