#pragma once

// A gallery page that opens windows of its own over itself once it has shown its first frame (menus,
// tips, dialogs), and reports itself ready a moment later, when those have been drawn as well.

#include "tools/vellum-gallery/PageDialog.h"

namespace kw::gallery {

class PopupPage : public PageDialog {
public:
    static constexpr unsigned kReadyTimer = 1;
    static constexpr unsigned kSettleMs = 300;

    vellum::LRESULT OnWindowMessage(vellum::UINT msg, vellum::WPARAM wParam, vellum::LPARAM lParam) override;

protected:
    // Opens the popups; the page is ready once they have been drawn too.
    void OnFirstPaint() override;
    // Opens the page's popups over it; runs once, after the first frame.
    virtual void OpenPopups() = 0;
};

} // namespace kw::gallery
