#pragma once

// The program's own message box: a title, a message and one confirm button (type 0), a confirm and a
// cancel button (type 4) or no button (any other type), on the translucent "bk_prompt.png".

#include "ui/framework/MDialog.h"

#include <string>

namespace kw {

class CUIMessageBox : public vellum::MDialog {
public:
    static constexpr unsigned kTitleId = 31;
    static constexpr unsigned kMessageId = 32;
    static constexpr unsigned kConfirmId = 33;
    static constexpr unsigned kCancelId = 34;
    static constexpr int kTypeConfirm = 0;
    static constexpr int kTypeConfirmCancel = 4;
    static constexpr const wchar_t* kTitle = L"MessageBox";
    static constexpr int kWidth = 380;
    static constexpr int kHeight = 200;

    CUIMessageBox(std::wstring title, std::wstring message, int type);

    const wchar_t* GetClassNameW() const override { return L"CUIMessageBox"; }
    int OnInitDialog() override;
    void InitUI(vellum::CRect client) override;
    long OnMessage(unsigned id, unsigned code, unsigned wParam, long lParam) override;

    // Creates the window on "bk_prompt.png", shown and centred on its owner; false without a window.
    bool Open(vellum::HWND parent);

private:
    void AddButton(unsigned id, vellum::CRect rect, int textId);

    std::wstring title_;
    std::wstring message_;
    int type_;
};

// Shows a message box modally, centred on its owner, and destroys it. Returns 1 when the confirm
// button closed it, 2 for the cancel button, else what its modal loop returned (-1 without a window).
int ShowMessageBox(vellum::HWND parent, const std::wstring& title, const std::wstring& message, int type);

} // namespace kw
