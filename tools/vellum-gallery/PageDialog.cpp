/*
 * Lets MDialog handle every message first, then on the first WM_PAINT calls OnFirstPaint once,
 * which by default runs onFirstFrame; destroying the window posts the quit message.
 */
#include "tools/vellum-gallery/PageDialog.h"

#include "ui/framework/WindowApi.h"

namespace kw::gallery {

using namespace vellum;

LRESULT PageDialog::OnWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    const LRESULT result = MDialog::OnWindowMessage(msg, wParam, lParam);
    // framed_ stays set, so later paints raise nothing.
    if (msg == WM_PAINT && !framed_) {
        framed_ = true;
        OnFirstPaint();
    }
    return result;
}

void PageDialog::OnFirstPaint() {
    CallFirstFrame();
}

void PageDialog::CallFirstFrame() const {
    if (onFirstFrame) {
        onFirstFrame();
    }
}

void PageDialog::PostNcDestroy() {
    PostQuitMessage(0);
}

} // namespace kw::gallery
