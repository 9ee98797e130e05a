#include "tools/vellum-gallery/PopupPage.h"

#include "ui/framework/WindowApi.h"

namespace kw::gallery {

using namespace vellum;

LRESULT PopupPage::OnWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    const LRESULT result = MDialog::OnWindowMessage(msg, wParam, lParam);
    if (msg == WM_PAINT && !framed_) {
        framed_ = true;
        OpenPopups();
        SetTimer(kReadyTimer, kSettleMs);
    } else if (msg == WM_TIMER && wParam == kReadyTimer) {
        KillTimer(kReadyTimer);
        if (onFirstFrame) {
            onFirstFrame();
        }
    }
    return result;
}

void PopupPage::PostNcDestroy() {
    PostQuitMessage(0);
}

} // namespace kw::gallery
