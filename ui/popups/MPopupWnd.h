#pragma once

// A borderless top-level window that floats over a dialog and closes when it is no longer wanted: a
// press outside it, Esc, or its owner losing activation. It never takes the focus: while shown it holds
// the pointer and the keyboard (on X11 an override-redirect window with both grabbed). It hosts its
// controls like a dialog does and reports to its parent MObject. The owner frees it (MenuWnd frees
// itself).

#include "ui/framework/MDialog.h"

namespace vellum {

class MPopupWnd : public MDialog {
public:
    MPopupWnd() = default;
    explicit MPopupWnd(MObject* parent) { SetParent(parent); }

    const wchar_t* GetClassNameW() const override { return L"MPopupWnd"; }
    const wchar_t* GetWindowClassName() const override { return L"VellumPopup"; }

    // Creates the (hidden) popup at the screen rectangle `rect`, owned by `owner`.
    HWND Create(HWND owner, CRect rect, const wchar_t* title = L"Popup Window");

    // Showing keeps the popup inside the monitor it opens on, shows it without activation and takes
    // the pointer and the keyboard; hiding gives them back.
    int ShowWindow(int showCmd) override;

    void SetParent(MObject* parent) { parentObject_ = parent; }
    MObject* GetParent() const { return parentObject_; }
    // The parent's OnMessage(0, code, wParam, lParam); 0 without a parent.
    int SendMessageToParent(unsigned code, unsigned wParam, long lParam);
    void CloseWindow() { PostMessageW(WM_CLOSE, 0, 0); }
    long OnUserCloseWindow(unsigned wParam, long lParam) override;
    int OnCreate(CREATESTRUCTW* cs) override;
    int OnInitDialog() override;
    LRESULT OnWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

    // Where a window of `size` opened at `anchor` goes so that it stays inside `monitor`: to the right
    // of and below the anchor when it fits, else to its left or above it, else against the far edge.
    static CRect PlaceInside(CPoint anchor, CSize size, CRect monitor);
    // The same for a rectangle already placed: moved (not resized) back inside `monitor`.
    static CRect KeepInside(CRect rect, CRect monitor);

protected:
    // The popup is on its way out: input is swallowed until it is gone.
    bool IsClosing() const { return closing_; }
    // A key reaches the popup; 1 when used. Esc closes by default.
    virtual int OnPopupKey(unsigned vk);
    // Gives the pointer and keyboard back and closes (once).
    void BeginClose();

private:
    MObject* parentObject_ = nullptr;
    bool closing_ = false;
};

} // namespace vellum
