#pragma once

// The small always-on-top box with the turning "loading.gif" that a page shows while the worker runs
// the device job it posted; the worker closes it with DoOK when the job is done.
//
// The job may be done before the dialog is shown: DoOK then only marks the dialog's wait token, and
// ShowWaitDialog does not open it. Create the dialog before posting the job and hand the job either
// the dialog or its token.

#include "app/shell/WaitToken.h"
#include "ui/framework/MDialog.h"

#include <memory>

namespace vellum {
class CGifPicture;
} // namespace vellum

namespace kw {

class WaitDlg : public vellum::MDialog {
public:
    static constexpr unsigned kAnimationId = 30;
    static constexpr int kSide = 102;
    static constexpr unsigned kTickMs = 10;
    static constexpr const wchar_t* kTitle = L"WaitDlg";
    static constexpr const wchar_t* kPicture = L"loading.gif";

    WaitDlg();

    // The job is done: closes the dialog when it shows, or keeps it from opening. Any thread.
    void DoOK() override;
    const std::shared_ptr<WaitToken>& Token() const { return token_; }

    int OnInitDialog() override;
    void InitUI(vellum::CRect client) override;

    vellum::CGifPicture* GetAnimation() const { return animation_; }

private:
    std::shared_ptr<WaitToken> token_ = std::make_shared<WaitToken>();
    vellum::CGifPicture* animation_ = nullptr;
};

// Centres the dialog over `parent` and shows it modally until the job is done. Returns IDOK at once,
// without opening a window, when the job was already done; -1 when the window cannot be created.
int ShowWaitDialog(WaitDlg& dialog, vellum::HWND parent);

} // namespace kw
