#pragma once

// The gallery's "dialogs" page: the program's message box with each of its button sets and the wait
// dialog, shown over the page when it opens; the buttons open them the way the program does (modal,
// the wait dialog closed by a job finishing two seconds later) and the page shows what they returned.

#include "app/shell/CUIMessageBox.h"
#include "app/shell/WaitDlg.h"
#include "tools/vellum-gallery/PopupPage.h"

#include <memory>

namespace kw::gallery {

class DialogsPage : public PopupPage {
public:
    static constexpr unsigned kCloseId = 900;
    static constexpr unsigned kConfirmId = 901;
    static constexpr unsigned kConfirmCancelId = 902;
    static constexpr unsigned kWaitId = 903;

    void InitUI(vellum::CRect client) override;
    long OnMessage(unsigned id, unsigned code, unsigned wParam, long lParam) override;
    void PostNcDestroy() override;

protected:
    // Opens the examples over the page, shown but not modal.
    void OpenPopups() override;

private:
    void CloseExamples();
    void RunMessageBox(int type);
    void RunWaitDialog();

    std::unique_ptr<CUIMessageBox> confirmCancel_;
    std::unique_ptr<CUIMessageBox> confirm_;
    std::unique_ptr<WaitDlg> wait_;
};

} // namespace kw::gallery
