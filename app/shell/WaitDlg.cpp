/*
 * Shows a small square topmost dialog with a turning picture, centred on its owner and modal until
 * its token completes. The dialog's own OK only completes the token; the callback attached to the
 * token then ends the modal loop.
 */
#include "app/shell/WaitDlg.h"

#include "ui/controls/CGifPicture.h"
#include "ui/framework/WindowApi.h"

namespace kw {

using namespace vellum;

namespace {

constexpr COLORREF kBackColor{0x00333333};

} // namespace

WaitDlg::WaitDlg() = default;

void WaitDlg::DoOK() {
    token_->Complete();
}

int WaitDlg::OnInitDialog() {
    MDialog::OnInitDialog();
    GetPaintManager().SetBackColor(kBackColor, kBackColor);
    SetWindowPos(HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    SetMTimer(kTickMs);
    EnableWndDrag(1);
    return 1;
}

void WaitDlg::InitUI(CRect) {
    SetLayeredWindow(1);
    // Inset one pixel inside the kSide square, started at frame 0 and added to the window's timer.
    animation_ = CreateControl<CGifPicture>(kAnimationId, CRect(1, 1, kSide - 1, kSide - 1));
    if (animation_) {
        animation_->SetRresponse(0); // the pointer goes through to the window, which drags
        animation_->SetImage(kPicture, 1);
        animation_->SetRunState(1, 0);
        animation_->AddMTimer();
    }
}

int ShowWaitDialog(WaitDlg& dialog, HWND parent) {
    CRect owner;
    if (!parent || !GetWindowRect(parent, owner)) {
        owner = GetWorkArea(CRect());
    }
    // Centred on the owner: with owner.left 100 and a width of 600, x is 100 + (600 - kSide) / 2.
    const int x = owner.left + (owner.Width() - WaitDlg::kSide) / 2;
    const int y = owner.top + (owner.Height() - WaitDlg::kSide) / 2;
    // Created hidden: a dialog whose job is already done never appears.
    const DWORD style = WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_MINIMIZEBOX;
    if (!dialog.Create(parent, WaitDlg::kTitle, style, WS_EX_TOOLWINDOW,
                       CRect(x, y, x + WaitDlg::kSide, y + WaitDlg::kSide))) {
        return -1;
    }
    // Attach fails when the job has already finished: the window is destroyed unshown and IDOK
    // returned. After the modal loop, Detach keeps the token from calling into the dialog again.
    if (!dialog.Token()->Attach([&dialog] { dialog.MDialog::DoOK(); })) {
        dialog.DestroyWindow();
        return IDOK;
    }
    const int result = static_cast<int>(dialog.ShowModal(SW_SHOW));
    dialog.Token()->Detach();
    return result;
}

} // namespace kw
