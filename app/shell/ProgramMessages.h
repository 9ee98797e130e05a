#pragma once

// Window messages of the program itself, as the main window receives them. The numbers are fixed: some
// arrive from other processes (the end request) or from the shell (the tray icon), so they keep their
// values. The framework's own messages (WM_..., WM_USER_CLOSE_WINDOW) are in ui/framework/WinTypes.h.

#include "ui/framework/WinTypes.h"

namespace kw {

using vellum::UINT;

// Run a host key action of types 8 to 11; lParam is the t_key_otherdata row id.
constexpr UINT kMsgRunHostFunction = 0x444; // 1092

// Macro recording: one key event of the low-level keyboard hook to be named and recorded;
// wParam is the keyboard message, lParam the hook's key event.
constexpr UINT kMsgRecordKeyEvent = 0x676; // 1654

// The tray icon's notification; lParam is the mouse message.
constexpr UINT kMsgTrayIcon = 0x69A;
// Download progress of the update module shares the tray icon's number: wParam 0, lParam the percentage.
constexpr UINT kMsgDownloadProgress = kMsgTrayIcon;

// End request sent from outside the program; only lParam == kEndRequestCode ends the program.
constexpr UINT kMsgEndRequest = 0x69B;
constexpr vellum::LPARAM kEndRequestCode = 610;

// Notifications of the custom-key dialog and of the profile list to the main window, 0x721 to 0x723.
constexpr UINT kMsgKeyAndProfileFirst = 0x721;
constexpr UINT kMsgKeyAndProfileLast = 0x723;
constexpr bool IsKeyAndProfileMessage(UINT msg) {
    return msg >= kMsgKeyAndProfileFirst && msg <= kMsgKeyAndProfileLast;
}

// Re-read every text of every page and control (language change, restored settings).
constexpr UINT kMsgReloadTexts = 0x7E6;

} // namespace kw
