#include "app/keys/page/ProgramKeyPageHost.h"

#include "app/device/link/DeviceLink.h"
#include "app/shell/WaitDlg.h"
#include "app/shell/window/KeyboardDlg.h"
#include "app/shell/window/WindowBridge.h"

namespace kw {

void ProgramKeyPageHost::PostKeyDownload() {
    if (!link_) {
        return;
    }
    // The token first: the worker may finish the job before the dialog exists.
    const std::shared_ptr<WaitToken> token = bridge_.PrepareWait();
    link_->PostJob(kJobDownloadKeys);
    WaitDlg dialog;
    if (token->Attach([&dialog] { dialog.DoOK(); })) {
        ShowWaitDialog(dialog, window_.GetSafeHwnd());
        token->Detach();
    }
}

void ProgramKeyPageHost::ApplyProfile() {
    if (apply_) {
        apply_();
    }
}

} // namespace kw
