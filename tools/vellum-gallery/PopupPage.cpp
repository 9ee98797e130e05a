/*
 * On the first paint, opens the popups and starts kReadyTimer; when it fires kSettleMs later, the
 * timer is stopped and onFirstFrame runs once.
 */
#include "tools/vellum-gallery/PopupPage.h"

#include "ui/framework/WindowApi.h"

namespace kw::gallery {

using namespace vellum;

LRESULT PopupPage::OnWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    const LRESULT result = PageDialog::OnWindowMessage(msg, wParam, lParam);
    if (msg == WM_TIMER && wParam == kReadyTimer) {
        KillTimer(kReadyTimer);
        CallFirstFrame();
    }
    return result;
}

void PopupPage::OnFirstPaint() {
    OpenPopups();
    SetTimer(kReadyTimer, kSettleMs);
}

} // namespace kw::gallery
