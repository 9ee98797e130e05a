#pragma once

// The gallery's window: areas, a scrolling list of buttons and a few loose controls, so that a person
// can see and click the framework. Later control families add a section here.

#include "tools/vellum-gallery/PageDialog.h"

#include <chrono>

namespace kw::gallery {

class GalleryDialog : public PageDialog {
public:
    static constexpr unsigned kCloseId = 900;
    static constexpr unsigned kToggleId = 901;
    static constexpr unsigned kMessageId = 902;
    static constexpr unsigned kProgressId = 903;
    static constexpr unsigned kListId = 910;
    static constexpr int kRows = 30;

    // Fills the window with another page instead of the framework page; null for the framework page.
    void (*buildPage)(vellum::MDialog& dialog, vellum::CRect client) = nullptr;

    void InitUI(vellum::CRect client) override;
    long OnMessage(unsigned id, unsigned code, unsigned wParam, long lParam) override;

private:
    int progress_ = 0;
};

} // namespace kw::gallery
