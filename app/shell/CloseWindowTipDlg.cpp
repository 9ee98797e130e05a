/*
 * Runs the close question. Open creates the window without showing it and centres it on the work
 * area. InitUI lays out the question, two radio options sharing one group name, and OK.
 * OnInitDialog checks the option that matches the stored exit_mode. OnMessage writes the choice
 * only when OK is clicked, then ends the modal loop.
 */
#include "app/shell/CloseWindowTipDlg.h"

#include "app/shell/Language.h"
#include "app/shell/UserSetting.h"
#include "ui/controls/CRadioButton.h"
#include "ui/controls/MButton.h"
#include "ui/controls/MText.h"
#include "ui/framework/ControlNotify.h"
#include "ui/framework/WindowApi.h"

namespace kw {

using namespace vellum;

namespace {

constexpr ARGB kWhite{0xFFFFFFFF};
constexpr int kQuestionText = 170;
constexpr int kHideText = 171;
constexpr int kEndText = 172;
constexpr int kOkText = 22;
constexpr const wchar_t* kGroup = L"exit_mode";

} // namespace

int CloseWindowTipDlg::OnInitDialog() {
    MDialog::OnInitDialog();
    // Above everything; shown once it stands in the middle (Open, then the modal loop).
    SetWindowPos(HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // The stored choice is checked; anything but "end" offers hiding first.
    const bool ends = ReadUserSetting(kExitModeSetting) == kExitModeEnd;
    // Either pointer is null when its control could not be created; in that case nothing is
    // checked here.
    if (auto* option = ends ? end_ : hide_) {
        option->SetCheck(1);
    }
    return 1;
}

CRadioButton* CloseWindowTipDlg::AddOption(unsigned id, CRect rect, int textId) {
    auto* option = CreateControl<CRadioButton>(id, rect, LoadText(textId).c_str());
    if (option) {
        option->SetImage(L"btn_radiobox.png", 8);
        // Both options join the same group, which is named after the setting.
        option->SetGroupName(kGroup);
        option->SetFontWidth(14);
        option->SetTextColor(kWhite);
    }
    return option;
}

void CloseWindowTipDlg::InitUI(CRect client) {
    SetLayeredWindow(1);
    const int w = client.Width();
    const int h = client.Height();
    // The question is 260 wide around the centre: with a 360-wide client it spans x 50 to x 310.
    if (auto* question = CreateControl<MText>(kQuestionId, CRect(w / 2 - 130, 5, w / 2 + 130, 35),
                                              LoadText(kQuestionText).c_str())) {
        question->SetFontWidth(16);
        question->SetAlignment(kAlignCenter, kVAlignCenter);
        question->SetTextColor(kWhite);
    }
    hide_ = AddOption(kHideOptionId, CRect(30, 60, 355, 90), kHideText);
    end_ = AddOption(kEndOptionId, CRect(30, 95, 355, 125), kEndText);
    // Hiding is checked by default; OnInitDialog then applies the stored choice.
    if (hide_) {
        hide_->SetCheck(1);
    }
    // OK sits 20 pixels in from the bottom right corner: with a 360 by 200 client it covers x 240
    // to 340 and y 150 to 180.
    if (auto* ok = CreateControl<MButton>(kOkId, CRect(w - 120, h - 50, w - 20, h - 20),
                                          LoadText(kOkText).c_str())) {
        ok->SetImage(L"btn_apply.png", 4);
        ok->SetFontWidth(14);
        ok->SetTextColor(kWhite);
    }
}

long CloseWindowTipDlg::OnMessage(unsigned id, unsigned code, unsigned, long) {
    if (code != kNotifyClick) {
        return 0;
    }
    if (id == kOkId) {
        // Anything other than a checked hide option stores the end choice, including a hide option
        // that was never created.
        const bool hides = hide_ && hide_->GetCheck();
        WriteUserSetting(kExitModeSetting, hides ? L"1" : L"2");
        DoOK();
    }
    return 1;
}

bool CloseWindowTipDlg::Open(HWND parent) {
    LoadBKImage(L"bk_prompt.png");
    SetBackMode(kBackModeFrame, 30);
    const DWORD style = WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_MINIMIZEBOX;
    if (!Create(parent, kTitle, style, WS_EX_TOOLWINDOW, CRect(0, 0, kWidth, kHeight))) {
        return false;
    }
    // On the screen's middle: the main window may be hidden when the tray asks.
    const CRect work = GetWorkArea(GetWindowRect());
    // With a work area from 0,0 to 1920,1040, the window lands at x 780, y 420.
    const int x = work.left + (work.Width() - kWidth) / 2;
    const int y = work.top + (work.Height() - kHeight) / 2;
    SetWindowPos(0, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    return true;
}

int AskCloseBehaviour(HWND parent) {
    CloseWindowTipDlg dialog;
    if (!dialog.Open(parent)) {
        return -1;
    }
    // The dialog is destroyed when this returns.
    return static_cast<int>(dialog.ShowModal(SW_SHOWNORMAL));
}

} // namespace kw
