#pragma once

// The gallery's "combos" page: combo boxes with plain items (in the user's language), with icons and
// a coloured item, with eight items (a list that scrolls; shown open once the page is up) and a
// disabled one. What is chosen is shown at the bottom of the page.

#include "tools/vellum-gallery/PopupPage.h"

namespace kw::gallery {

class CombosPage : public PopupPage {
public:
    static constexpr unsigned kCloseId = 900;
    static constexpr unsigned kModeId = 901;
    static constexpr unsigned kRateId = 902;
    static constexpr unsigned kFunctionId = 903;
    static constexpr unsigned kDisabledId = 904;

    void InitUI(vellum::CRect client) override;
    long OnMessage(unsigned id, unsigned code, unsigned wParam, long lParam) override;

protected:
    // Opens the long list.
    void OpenPopups() override;
};

} // namespace kw::gallery
