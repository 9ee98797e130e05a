/*
 * Forwards lighting jobs to the device link once one is set; with no link, each call does nothing
 * and Pending reports 0. PostAndWait posts the job and then shows a wait dialog over the window,
 * but only if the token accepts a callback that closes the dialog with DoOK.
 */
#include "app/lighting/page/LinkLightingQueue.h"

#include "app/device/link/DeviceLink.h"
#include "app/shell/WaitDlg.h"
#include "app/shell/window/KeyboardDlg.h"
#include "app/shell/window/WindowBridge.h"

namespace kw {

size_t LinkLightingQueue::Pending(int job) const {
    return link_ ? link_->PendingJobs(job) : 0;
}

void LinkLightingQueue::Post(int job) {
    if (link_) {
        link_->PostJob(job);
    }
}

void LinkLightingQueue::PostAndWait(int job) {
    if (!link_) {
        return;
    }
    // The token first: the worker may finish the job before the dialog exists.
    const std::shared_ptr<WaitToken> token = bridge_.PrepareWait();
    link_->PostJob(job);
    WaitDlg dialog;
    if (token->Attach([&dialog] { dialog.DoOK(); })) {
        ShowWaitDialog(dialog, window_.GetSafeHwnd());
        token->Detach();
    }
}

} // namespace kw
