/*
 * Builds and runs the program's own message box on the vellum dialog framework. Open loads the
 * background and creates the window. InitUI lays out the title, the message and the buttons for
 * the type, and OnInitDialog raises the window. ShowModal then runs until a button's click reaches
 * OnMessage, whose DoOK or DoCancel ends the loop.
 */
#include "app/shell/CUIMessageBox.h"

#include "app/shell/Language.h"
#include "ui/controls/MButton.h"
#include "ui/controls/MText.h"
#include "ui/framework/ControlNotify.h"

namespace kw {

using namespace vellum;

namespace {

constexpr ARGB kWhite{0xFFFFFFFF};
// Text ids looked up by LoadText in the language file, used as the button labels.
constexpr int kConfirmText = 20; // type 0's only button
constexpr int kOkText = 23;      // type 4's confirm button
constexpr int kCancelText = 25;  // type 4's cancel button

} // namespace

CUIMessageBox::CUIMessageBox(std::wstring title, std::wstring message, int type)
    : title_(std::move(title)), message_(std::move(message)), type_(type) {}

int CUIMessageBox::OnInitDialog() {
    MDialog::OnInitDialog();
    // Raises the box to the top of the z-order; the flags keep the position and size that Open
    // gave it.
    SetWindowPos(HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    return 1;
}

void CUIMessageBox::AddButton(unsigned id, CRect rect, int textId) {
    auto* button = CreateControl<MButton>(id, rect, LoadText(textId).c_str());
    if (button) {
        button->SetImage(L"btn_apply.png", 4);
        button->SetFontWidth(14);
        button->SetTextColor(kWhite);
    }
}

void CUIMessageBox::InitUI(CRect client) {
    SetLayeredWindow(1);
    if (auto* title = CreateControl<MText>(kTitleId, CRect(20, 15, client.right - 20, 40), title_.c_str())) {
        title->SetFontWidth(16);
        title->SetAlignment(kAlignCenter, kVAlignCenter);
        title->SetTextColor(kWhite);
    }
    // The message takes a 60-pixel band around the vertical middle: with a 200-high client it runs
    // from y 70 to y 130.
    const int middle = client.Height() / 2;
    if (auto* message = CreateControl<MText>(
            kMessageId, CRect(20, middle - 30, client.right - 20, middle + 30), message_.c_str())) {
        message->SetFontWidth(16);
        message->SetAlignment(kAlignCenter, kVAlignCenter);
        message->EnableMultiLine(1);
        message->EnableVCenter(1);
        message->SetTextColor(kWhite);
    }
    // Any type other than these two constants gets no button.
    if (type_ == kTypeConfirm) {
        AddButton(kConfirmId, CRect(60, client.bottom - 40, client.right - 60, client.bottom - 10),
                  kConfirmText);
    } else if (type_ == kTypeConfirmCancel) {
        // Two 100-wide buttons sit 40 apart around the centre: with a 380-wide client, c is 190,
        // OK spans 70 to 170 and cancel spans 210 to 310.
        const int c = client.Width() / 2;
        AddButton(kConfirmId, CRect(c - 120, client.bottom - 40, c - 20, client.bottom - 10), kOkText);
        AddButton(kCancelId, CRect(c + 20, client.bottom - 40, c + 120, client.bottom - 10), kCancelText);
    }
}

long CUIMessageBox::OnMessage(unsigned id, unsigned code, unsigned, long) {
    // Only clicks count; every other notification, and a click on any other id, is ignored and
    // returns 0.
    if (code != kNotifyClick) {
        return 0;
    }
    if (id == kConfirmId) {
        DoOK();
    } else if (id == kCancelId) {
        DoCancel();
    }
    return 0;
}

bool CUIMessageBox::Open(HWND parent) {
    LoadBKImage(L"bk_prompt.png");
    SetBackMode(kBackModeFrame, 30);
    const DWORD style = WS_POPUP | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_MINIMIZEBOX;
    if (!Create(parent, kTitle, style, WS_EX_TOOLWINDOW, CRect(0, 0, kWidth, kHeight))) {
        return false;
    }
    CenterWindow();
    return true;
}

int ShowMessageBox(HWND parent, const std::wstring& title, const std::wstring& message, int type) {
    CUIMessageBox box(title, message, type);
    if (!box.Open(parent)) {
        return -1;
    }
    // The box lives in this stack frame, so it is destroyed when ShowModal returns.
    return static_cast<int>(box.ShowModal(SW_SHOWNORMAL));
}

} // namespace kw
