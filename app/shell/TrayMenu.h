#pragma once

// The tray icon's menu where the host leaves the menu to the program (the X system tray): the
// program's own menu at the pointer, its choice handed to a callback. A hidden window of its own
// receives the choice, so the main window may be hidden meanwhile. Window thread only.

#include "app/shell/tray/TrayIcon.h"
#include "ui/framework/MDialog.h"

#include <functional>
#include <vector>

namespace kw {

class TrayMenu : public vellum::MDialog {
public:
    explicit TrayMenu(std::function<void(int id)> chosen);
    ~TrayMenu() override;

    const wchar_t* GetClassNameW() const override { return L"TrayMenu"; }

    // Opens the menu with `entries` at the screen point; false without a window.
    bool Popup(vellum::CPoint at, const std::vector<TrayMenuEntry>& entries);

    vellum::LRESULT OnWindowMessage(vellum::UINT msg, vellum::WPARAM wParam, vellum::LPARAM lParam) override;

private:
    std::function<void(int)> chosen_;
};

} // namespace kw
