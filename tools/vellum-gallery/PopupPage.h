#pragma once

// A gallery page that opens windows of its own over itself once it has shown its first frame (menus,
// tips, dialogs), and reports itself ready a moment later, when those have been drawn as well.

#include "ui/framework/MDialog.h"

#include <functional>

namespace kw::gallery {

class PopupPage : public vellum::MDialog {
public:
    static constexpr unsigned kReadyTimer = 1;
    static constexpr unsigned kSettleMs = 300;

    // Called once the page shows its popups (after the first frame).
    std::function<void()> onFirstFrame;

    vellum::LRESULT OnWindowMessage(vellum::UINT msg, vellum::WPARAM wParam, vellum::LPARAM lParam) override;
    void PostNcDestroy() override;

protected:
    // Opens the page's popups over it; runs once, after the first frame.
    virtual void OpenPopups() = 0;

private:
    bool framed_ = false;
};

} // namespace kw::gallery
