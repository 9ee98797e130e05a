/*
 * Gallery page for the close-window question. When the page opens, the question dialog is shown
 * over it as a preview, without taking focus. The Ask button closes that preview, asks the
 * question the modal way, and reports the exit_mode setting read back afterwards. example_ owns
 * the preview dialog, which is destroyed both before asking and when the page window is finally
 * torn down.
 */
#include "tools/vellum-gallery/CloseQuestionPage.h"

#include "app/shell/Language.h"
#include "app/shell/UserSetting.h"
#include "tools/vellum-gallery/GalleryButton.h"
#include "tools/vellum-gallery/GalleryShot.h"
#include "tools/vellum-gallery/PageBar.h"
#include "ui/framework/ControlNotify.h"
#include "ui/framework/WindowApi.h"

#include <string>

namespace kw::gallery {

using namespace vellum;

void CloseQuestionPage::InitUI(CRect client) {
    AddPageBar(*this, client, kCloseId);
    CreateControl<GalleryButton>(kAskId, CRect(30, 60, 200, 96), L"Ask 询问");
}

void CloseQuestionPage::OpenPopups() {
    example_ = std::make_unique<CloseWindowTipDlg>();
    if (example_->Open(GetSafeHwnd())) {
        const CRect page = GetWindowRect();
        // Centres the dialog across the page, 120 px below its top. For example, a page at left
        // 100 and 640 wide with a 400-wide dialog gives left = 100 + 120 = 220.
        const int left = page.left + (page.Width() - CloseWindowTipDlg::kWidth) / 2;
        const int top = page.top + 120;
        example_->MoveWindow(
            CRect(left, top, left + CloseWindowTipDlg::kWidth, top + CloseWindowTipDlg::kHeight));
        example_->ShowWindow(SW_SHOWNOACTIVATE);
    }
}

void CloseQuestionPage::CloseExample() {
    // Checks the handle is still a live window, because the preview may already have been
    // destroyed by an earlier ask.
    if (example_ && example_->GetSafeHwnd() && IsWindow(example_->GetSafeHwnd())) {
        example_->DestroyWindow();
    }
}

long CloseQuestionPage::OnMessage(unsigned id, unsigned code, unsigned, long) {
    if (code != kNotifyClick) {
        return 0;
    }
    if (id == kCloseId) {
        DoClose();
    } else if (id == kAskId) {
        CloseExample();
        const int result = AskCloseBehaviour(GetSafeHwnd());
        // "?" appears when the setting could not be read, and "absent" when it reads as empty. The
        // opening words depend only on whether the dialog returned IDOK.
        const std::wstring stored = ReadUserSettingText(kExitModeSetting).value_or(L"?");
        SetMessage((result == IDOK ? L"Stored exit_mode " : L"Nothing stored; exit_mode ") +
                       (stored.empty() ? std::wstring(L"absent") : stored),
                   CRect(30, 340, 600, 380), kMsgInfo);
    }
    return 0;
}

// The preview is destroyed before the base class finishes its own tear-down.
void CloseQuestionPage::PostNcDestroy() {
    CloseExample();
    PopupPage::PostNcDestroy();
}

int RunCloseQuestionPage(const GalleryRun& run) {
    // The question speaks the user's language (LANG): English, or Chinese for a Chinese locale.
    SetLanguageId(UserDefaultLanguageId() == kLanguageChinese ? kLanguageChinese : kLanguageEnglish);
    CloseQuestionPage page;
    return RunPage(page, page.onFirstFrame, run, L"VellumUI gallery: close question", CSize(640, 400));
}

} // namespace kw::gallery
