/*
 * Shows message boxes centred on the main window and popup menus at the pointer. A hidden owner
 * window, created on the first menu, receives the menu's choice and passes it to the caller's
 * function. Only one function is held at a time: a new menu replaces any earlier one that is still
 * waiting. The destructor destroys that window if it was created.
 */
#include "app/keys/page/WindowPrompts.h"

#include "app/shell/CUIMessageBox.h"
#include "ui/controls/ControlPalette.h"
#include "ui/framework/WindowApi.h"
#include "ui/popups/MenuWnd.h"

namespace kw {

using namespace vellum;

namespace {

// Private message id that the menu posts to its owner with the chosen entry's id in wParam.
constexpr UINT kMsgMenuChosen = WM_USER + 0x520;
constexpr int kMenuWidth = 180;

} // namespace

// A hidden window that owns the popup menu and hands its choice to the caller's function.
class WindowPrompts::MenuOwner : public MDialog {
public:
    const wchar_t* GetClassNameW() const override { return L"KeyPageMenuOwner"; }

    bool Popup(CPoint at, const std::vector<PromptMenuEntry>& entries, std::function<void(int)> chosen) {
        // The owner window is created once, the first time a menu is shown, as a 1-by-1 tool
        // window.
        if (!GetSafeHwnd() && !Create(0, L"KeyPageMenu", WS_POPUP, WS_EX_TOOLWINDOW, CRect(0, 0, 1, 1))) {
            return false;
        }
        // Stored before the menu exists, so the menu's message always finds it; a failed menu
        // leaves it in place without calling it.
        chosen_ = std::move(chosen);
        MenuWnd* menu = MenuWnd::New();
        if (!menu->Create(GetSafeHwnd(), at, kMsgMenuChosen, L"", 0, kMenuWidth, kBackModeNormal)) {
            return false; // the menu freed itself
        }
        menu->SetHighlight(palette::kAccent);
        for (const PromptMenuEntry& entry : entries) {
            menu->AddMenu(entry.label, static_cast<unsigned>(entry.id));
            if (!entry.enabled) {
                menu->SetItemEnable(static_cast<unsigned>(entry.id), 0);
            }
        }
        menu->ShowWindow(SW_SHOW);
        return true;
    }

    LRESULT OnWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (msg == kMsgMenuChosen) {
            // Moving the function out clears it, so a second message for the same menu calls
            // nothing.
            if (auto chosen = std::move(chosen_)) {
                chosen(static_cast<int>(wParam));
            }
            return 0;
        }
        return MDialog::OnWindowMessage(msg, wParam, lParam);
    }

private:
    std::function<void(int)> chosen_;
};

WindowPrompts::WindowPrompts(MDialog& owner) : owner_(owner), menuOwner_(std::make_unique<MenuOwner>()) {}

WindowPrompts::~WindowPrompts() {
    if (menuOwner_->GetSafeHwnd()) {
        menuOwner_->DestroyWindow();
    }
}

bool WindowPrompts::Message(const std::wstring& title, const std::wstring& text, bool withCancel) {
    const int type = withCancel ? CUIMessageBox::kTypeConfirmCancel : CUIMessageBox::kTypeConfirm;
    // Only a result of 1 counts as confirmed; cancelling or closing the box gives false.
    return ShowMessageBox(owner_.GetSafeHwnd(), title, text, type) == 1;
}

void WindowPrompts::Menu(const std::vector<PromptMenuEntry>& entries, std::function<void(int id)> chosen) {
    menuOwner_->Popup(GetCursorPos(), entries, std::move(chosen));
}

} // namespace kw
