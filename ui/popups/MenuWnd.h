#pragma once

// A context menu: a popup of MenuItem rows. The chosen item reaches the owner window as the
// notification message given to Create (WM_COMMAND unless told otherwise) with the item id in wParam;
// a check item also passes its state before the change in lParam and leaves the menu open. Works with
// the mouse and with the keyboard (arrows, Home, End, Enter or Space, Esc).
//
// A menu frees itself once its window is gone: make it with MenuWnd::New, never delete it, and do not
// use it after it closed. When Create fails the menu is freed at once.

#include "ui/popups/MPopupWnd.h"

#include <optional>
#include <string>
#include <vector>

namespace vellum {

class MenuItem;

class MenuWnd : public MPopupWnd {
public:
    static MenuWnd* New(MObject* parent = nullptr) { return new MenuWnd(parent); }

    const wchar_t* GetClassNameW() const override { return L"MenuWnd"; }
    const wchar_t* GetWindowClassName() const override { return L"VellumMenu"; }

    // Creates the (hidden) menu at `position` (screen), `width` wide; the height follows the items.
    // The background image comes from the skin folder; without one the menu draws a flat background.
    // Returns 1 when the window was created, else 0 (and the menu is gone).
    int Create(HWND owner, CPoint position, unsigned notifyMessage, const std::wstring& backgroundImage,
               int corner, int width, enumBackMode mode);
    // The same with the background from the library's built-in pictures.
    int Create(HWND owner, CPoint position, unsigned notifyMessage, unsigned resourceId, int corner,
               int width, enumBackMode mode);
    int Create(HWND owner, CPoint position, unsigned notifyMessage = WM_COMMAND);

    // A plain item (or a check item with `check` 1; a non-zero `group` makes it one of a set). Widens
    // the menu to fit the text. `icon` is a 4-slice image (6 for check items) from the skin folder.
    int AddMenu(const std::wstring& text, unsigned id, const std::wstring& icon = L"", int check = 0,
                int group = 0);
    int AddSeparator(unsigned id, const std::wstring& image = L"");

    // Changes to an item, applied now when it exists and kept for an item added later.
    void SetItemTitle(unsigned id, const std::wstring& title);
    void SetItemVisible(unsigned id, int visible);
    void SetItemEnable(unsigned id, int enabled);
    void SetItemCheck(unsigned id, int check);

    void SetFont(const std::wstring& face, int size, int style);
    void SetHighlight(ARGB color, const std::wstring& image = L"");
    void SetItemHeight(int height) { itemHeight_ = std::max(1, height); }
    void SetMargins(int top, int bottom) {
        topMargin_ = top;
        bottomMargin_ = bottom;
    }
    int GetMenuWidth() const { return width_; }
    MenuItem* GetItem(unsigned id);
    MenuItem* GetHotItem() const { return hot_; }
    void SetHotItem(MenuItem* item);

    // Lays the items out top to bottom and sizes the window to them (kept inside the monitor).
    void SetMenuPoint();
    // The parent's OnBaseMessage(id, code, wParam, lParam); 0 without a parent.
    int SendMessageToParent(unsigned id, unsigned code, unsigned wParam, long lParam);

    void InitUI(CRect client) override;
    long OnMessage(unsigned id, unsigned code, unsigned wParam, long lParam) override;
    void PostNcDestroy() override;
    LRESULT OnWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

protected:
    explicit MenuWnd(MObject* parent) : MPopupWnd(parent) {}
    ~MenuWnd() override = default;
    int OnPopupKey(unsigned vk) override;

private:
    struct Pending {
        unsigned id = 0;
        std::optional<std::wstring> title;
        std::optional<int> visible;
        std::optional<int> enabled;
        std::optional<int> check;
    };
    // Creates the window; the background is loaded by `loadBackground` once it exists.
    template <class Load>
    int CreateMenu(HWND owner, CPoint position, unsigned notifyMessage, int corner, int width,
                   enumBackMode mode, Load loadBackground);
    Pending& PendingFor(unsigned id);
    void ApplyPending(MenuItem* item);
    std::vector<MenuItem*> Items();
    void MoveHot(int step);

    unsigned notify_ = WM_COMMAND;
    std::wstring fontFace_;
    int fontSize_ = 14;
    int fontStyle_ = 0;
    int indent_ = 5;
    int itemHeight_ = 35;
    int width_ = 300;
    int topMargin_ = 6;
    int bottomMargin_ = 6;
    ARGB highlight_{0xFF10A8FD};
    std::wstring highlightImage_;
    HWND owner_ = 0;
    CPoint anchor_;
    std::vector<Pending> pending_;
    MenuItem* hot_ = nullptr;
    bool created_ = false;
};

} // namespace vellum
