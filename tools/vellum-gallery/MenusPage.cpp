/*
 * Builds the menus page: three buttons that open a pop-up menu, a tip balloon and a loading
 * dialog, with a drop shadow set up on the page. The menu is a MenuWnd that sends its picks to
 * this window as WM_COMMAND. OnWindowMessage shows what was chosen and records the on-top and
 * theme choices in stayOnTop_ and theme_. OpenMenu reads these to place the checks the next time
 * it opens. OpenPopups opens the menu with its first item hot, then the tip.
 */
#include "tools/vellum-gallery/MenusPage.h"

#include "tools/vellum-gallery/GalleryButton.h"
#include "tools/vellum-gallery/PageBar.h"
#include "ui/framework/CArea.h"
#include "ui/framework/ControlNotify.h"
#include "ui/framework/WindowApi.h"
#include "ui/popups/MenuWnd.h"

#include <string>

namespace kw::gallery {

using namespace vellum;

namespace {

constexpr unsigned kItemProfiles = 2001;
constexpr unsigned kItemSettings = 2002;
constexpr unsigned kItemOnTop = 2003;
constexpr unsigned kItemDark = 2004;
constexpr unsigned kItemLight = 2005;
constexpr unsigned kItemExit = 2006;
constexpr int kThemeGroup = 1;

// Any other id gives an empty name, leaving the message as just Chosen:.
const wchar_t* ItemName(unsigned id) {
    switch (id) {
    case kItemProfiles:
        return L"Profiles · 配置文件";
    case kItemSettings:
        return L"Settings · 设置";
    case kItemOnTop:
        return L"Stay on top";
    case kItemDark:
        return L"Dark theme";
    case kItemLight:
        return L"Light theme";
    case kItemExit:
        return L"Exit · 退出";
    default:
        return L"";
    }
}

} // namespace

void MenusPage::InitUI(CRect client) {
    AddPageBar(*this, client, kCloseId);
    CreateControl<GalleryButton>(kMenuId, CRect(30, 60, 170, 96), L"Menu 菜单");
    // The tip opens to the right of its button: the button sits in the middle so the tip stays on the page.
    CreateControl<GalleryButton>(kTipId, CRect(190, 60, 330, 96), L"Tip 提示");
    CreateControl<GalleryButton>(kLoadingId, CRect(350, 60, 490, 96), L"Loading");
    // Set up here but only created on the paint manager in OpenPopups.
    shadow_.SetSize(10);
    shadow_.SetDarkness(120);
    shadow_.SetPosition(0, 4);
    shadow_.ShowShadow(1);
}

MenuWnd* MenusPage::OpenMenu(unsigned id) {
    MControl* anchor = GetControl(id);
    if (!anchor) {
        return nullptr;
    }
    // Four pixels under the button's left edge, converted to screen coordinates for the menu
    // window.
    CPoint at(anchor->GetRect().left, anchor->GetRect().bottom + 4);
    ClientToScreen(at);
    // The menu frees itself when it closes.
    MenuWnd* menu = MenuWnd::New(this);
    // WM_COMMAND makes picks arrive in OnWindowMessage; on failure nullptr is returned, as with no
    // anchor.
    if (!menu->Create(GetSafeHwnd(), at, WM_COMMAND, L"", 0, 220, kBackModeNormal)) {
        return nullptr;
    }
    menu->AddMenu(ItemName(kItemProfiles), kItemProfiles);
    menu->AddMenu(ItemName(kItemSettings), kItemSettings);
    menu->SetItemEnable(kItemSettings, 1);
    // Separator ids 2100 and 2101 stay clear of the item ids 2001 to 2006.
    menu->AddSeparator(2100);
    menu->AddMenu(ItemName(kItemOnTop), kItemOnTop, L"", 1);
    menu->SetItemCheck(kItemOnTop, stayOnTop_ ? 1 : 0);
    menu->AddMenu(ItemName(kItemDark), kItemDark, L"", 1, kThemeGroup);
    menu->AddMenu(ItemName(kItemLight), kItemLight, L"", 1, kThemeGroup);
    // theme_ 2 checks the dark item, any other value the light one.
    menu->SetItemCheck(theme_ == 2 ? kItemDark : kItemLight, 1);
    menu->AddSeparator(2101);
    menu->AddMenu(ItemName(kItemExit), kItemExit);
    menu->ShowWindow(SW_SHOW);
    return menu;
}

void MenusPage::ShowTip() {
    MControl* anchor = GetControl(kTipId);
    if (!anchor) {
        return;
    }
    // The tip points at the middle of the button's bottom edge, 2 px below it.
    CPoint at((anchor->GetRect().left + anchor->GetRect().right) / 2, anchor->GetRect().bottom + 2);
    ClientToScreen(at);
    tip_.SetAirBladderMsg(L"Tips point at what they explain\n提示指向它所说明的控件", at, kBladderBelow,
                          kBladderModeShow, GetSafeHwnd());
}

long MenusPage::OnMessage(unsigned id, unsigned code, unsigned, long) {
    if (code != kNotifyClick) {
        return 0;
    }
    switch (id) {
    case kCloseId:
        DoClose();
        break;
    case kMenuId:
        OpenMenu(kMenuId);
        break;
    case kTipId:
        ShowTip();
        break;
    case kLoadingId:
        if (loading_.GetSafeHwnd()) {
            loading_.DestroyWindow();
        } else {
            // A 300 by 160 dialog, centred across the window's centre and starting 40 px above it;
            // a second click destroys it.
            const CRect r = GetWindowRect();
            const CPoint c = r.CenterPoint();
            loading_.CreateDlg(GetSafeHwnd(), CRect(c.x - 150, c.y - 40, c.x + 150, c.y + 120));
        }
        break;
    default:
        break;
    }
    return 0;
}

LRESULT MenusPage::OnWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_COMMAND) {
        const unsigned id = static_cast<unsigned>(wParam);
        if (id == kItemOnTop) {
            // stayOnTop_ becomes true only when lParam is zero; the check drawn the next time the
            // menu opens reflects it.
            stayOnTop_ = lParam == 0;
        } else if (id == kItemDark || id == kItemLight) {
            theme_ = id == kItemDark ? 2 : 1;
        } else if (id == kItemExit) {
            // Exit still falls through to the message below after DoClose.
            DoClose();
        }
        const std::wstring text = std::wstring(L"Chosen: ") + ItemName(id);
        SetMessage(text, CRect(30, 420, 330, 470), kMsgInfo);
        return 0;
    }
    return PopupPage::OnWindowMessage(msg, wParam, lParam);
}

void MenusPage::OpenPopups() {
    shadow_.Create(&GetPaintManager());
    if (MenuWnd* menu = OpenMenu(kMenuId)) {
        // As after one press of the down arrow.
        menu->SetHotItem(menu->GetItem(kItemProfiles));
    }
    ShowTip();
}

} // namespace kw::gallery
