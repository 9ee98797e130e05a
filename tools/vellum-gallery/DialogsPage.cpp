/*
 * Implements the dialogs page. InitUI adds the close bar and three buttons, and OpenPopups lays
 * the three examples over the page without taking focus. Each button click first destroys those
 * examples and then runs the matching dialog modally: the message box through ShowMessageBox, the
 * wait dialog through ShowWaitDialog with a worker thread completing it. ResultName turns the
 * returned code into the word shown in the page's message strip. The three example pointers are
 * the only state the methods share.
 */
#include "tools/vellum-gallery/DialogsPage.h"

#include "app/shell/Language.h"
#include "tools/vellum-gallery/GalleryButton.h"
#include "tools/vellum-gallery/PageBar.h"
#include "ui/framework/CArea.h"
#include "ui/framework/ControlNotify.h"
#include "ui/framework/WindowApi.h"

#include <chrono>
#include <string>
#include <thread>

namespace kw::gallery {

using namespace vellum;

namespace {

// Maps a dialog's return code to the word shown on the page: IDOK gives "confirm", IDCANCEL gives
// "cancel", and any other code gives "closed".
const wchar_t* ResultName(int result) {
    switch (result) {
    case IDOK:
        return L"confirm";
    case IDCANCEL:
        return L"cancel";
    default:
        return L"closed";
    }
}

constexpr int kDeleteProfileText = 30;

// The question and the notice of the examples, in the program's language.
std::wstring Question() {
    return LanguageId() == kLanguageChinese
               ? L"删除配置“游戏 1”？它的按键和灯效都会丢失。"
               : L"Delete the profile \"Game 1\"? Its keys and lighting are lost.";
}
std::wstring Notice() {
    return LanguageId() == kLanguageChinese ? L"配置已保存到键盘。"
                                            : L"The profile was saved to the keyboard.";
}

} // namespace

void DialogsPage::InitUI(CRect client) {
    AddPageBar(*this, client, kCloseId);
    CreateControl<GalleryButton>(kConfirmCancelId, CRect(30, 60, 200, 96), L"Ask 询问");
    CreateControl<GalleryButton>(kConfirmId, CRect(220, 60, 390, 96), L"Inform 通知");
    CreateControl<GalleryButton>(kWaitId, CRect(410, 60, 580, 96), L"Wait 等待");
}

void DialogsPage::OpenPopups() {
    const HWND self = GetSafeHwnd();
    const CRect page = GetWindowRect();
    // The two boxes share one row 120 pixels below the page's top, 20 pixels in from the left and
    // right edges; the wait dialog is centred horizontally 90 pixels under that row.
    const int top = page.top + 120;
    confirmCancel_ = std::make_unique<CUIMessageBox>(LoadText(kDeleteProfileText), Question(),
                                                     CUIMessageBox::kTypeConfirmCancel);
    // A box that fails to open is kept but never moved or shown; CloseExamples later skips it
    // because it has no live window.
    if (confirmCancel_->Open(self)) {
        confirmCancel_->MoveWindow(
            CRect(page.left + 20, top, page.left + 20 + CUIMessageBox::kWidth, top + CUIMessageBox::kHeight));
        // SW_SHOWNOACTIVATE shows the box without activating it, so the page keeps focus and its
        // buttons stay clickable.
        confirmCancel_->ShowWindow(SW_SHOWNOACTIVATE);
    }
    confirm_ = std::make_unique<CUIMessageBox>(L"Keywright", Notice(), CUIMessageBox::kTypeConfirm);
    if (confirm_->Open(self)) {
        const int left = page.right - 20 - CUIMessageBox::kWidth;
        confirm_->MoveWindow(CRect(left, top, left + CUIMessageBox::kWidth, top + CUIMessageBox::kHeight));
        confirm_->ShowWindow(SW_SHOWNOACTIVATE);
    }
    wait_ = std::make_unique<WaitDlg>();
    const CPoint c(page.CenterPoint().x, top + CUIMessageBox::kHeight + 90);
    const int half = WaitDlg::kSide / 2;
    if (wait_->Create(self, WaitDlg::kTitle, WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, WS_EX_TOOLWINDOW,
                      CRect(c.x - half, c.y - half, c.x + half, c.y + half))) {
        wait_->ShowWindow(SW_SHOWNOACTIVATE);
    }
}

void DialogsPage::CloseExamples() {
    // A pointer is null when OpenPopups has not run, and a window may already be gone, so each
    // needs a handle that is still a window before it is destroyed.
    for (MDialog* d : {static_cast<MDialog*>(confirmCancel_.get()), static_cast<MDialog*>(confirm_.get()),
                       static_cast<MDialog*>(wait_.get())}) {
        if (d && d->GetSafeHwnd() && IsWindow(d->GetSafeHwnd())) {
            d->DestroyWindow();
        }
    }
}

void DialogsPage::RunMessageBox(int type) {
    const bool ask = type == CUIMessageBox::kTypeConfirmCancel;
    // The ask type gets the question under the loaded title; any other type gets the notice under
    // the program's name.
    const int result = ShowMessageBox(GetSafeHwnd(), ask ? LoadText(kDeleteProfileText) : L"Keywright",
                                      ask ? Question() : Notice(), type);
    SetMessage(std::wstring(L"Message box: ") + ResultName(result), CRect(30, 440, 400, 480), kMsgInfo);
}

void DialogsPage::RunWaitDialog() {
    WaitDlg dialog;
    // The job: two seconds of work on another thread, then done.
    std::thread job([token = dialog.Token()] {
        std::this_thread::sleep_for(std::chrono::seconds(2));
        token->Complete();
    });
    const int result = ShowWaitDialog(dialog, GetSafeHwnd());
    // Joining after the dialog returns keeps the thread from outliving the stack dialog; if the
    // dialog ended early, this still blocks until the sleep is over.
    job.join();
    SetMessage(std::wstring(L"Wait dialog: ") + ResultName(result), CRect(30, 440, 400, 480), kMsgInfo);
}

long DialogsPage::OnMessage(unsigned id, unsigned code, unsigned, long) {
    if (code != kNotifyClick) {
        return 0;
    }
    switch (id) {
    case kCloseId:
        DoClose();
        break;
    case kConfirmCancelId:
        // The non-modal examples are cleared first so that none stays over the modal dialog that
        // follows.
        CloseExamples();
        RunMessageBox(CUIMessageBox::kTypeConfirmCancel);
        break;
    case kConfirmId:
        CloseExamples();
        RunMessageBox(CUIMessageBox::kTypeConfirm);
        break;
    case kWaitId:
        CloseExamples();
        RunWaitDialog();
        break;
    default:
        break;
    }
    return 0;
}

void DialogsPage::PostNcDestroy() {
    // The example windows are destroyed here, before the base class finishes with the page.
    CloseExamples();
    PopupPage::PostNcDestroy();
}

} // namespace kw::gallery
