#pragma once

// The gallery's "menus" page: a context menu (plain items, a separator, check items in a group), a tip
// balloon, a drop shadow and the loading window.

#include "tools/vellum-gallery/PopupPage.h"
#include "ui/popups/LoadingWnd.h"
#include "ui/popups/MAirBladder.h"
#include "ui/popups/MShadow.h"
#include "ui/popups/MenuWnd.h"

namespace kw::gallery {

class MenusPage : public PopupPage {
public:
    static constexpr unsigned kCloseId = 900;
    static constexpr unsigned kMenuId = 901;
    static constexpr unsigned kTipId = 902;
    static constexpr unsigned kLoadingId = 903;

    void InitUI(vellum::CRect client) override;
    long OnMessage(unsigned id, unsigned code, unsigned wParam, long lParam) override;
    vellum::LRESULT OnWindowMessage(vellum::UINT msg, vellum::WPARAM wParam, vellum::LPARAM lParam) override;

protected:
    // The menu (its first item lit) and the tip.
    void OpenPopups() override;

private:
    // Opens the menu below the control `id`; it frees itself when it closes.
    vellum::MenuWnd* OpenMenu(unsigned id);
    void ShowTip();

    bool stayOnTop_ = false;
    int theme_ = 2;
    vellum::MAirBladder tip_;
    vellum::MShadow shadow_;
    vellum::LoadingWnd loading_;
};

} // namespace kw::gallery
