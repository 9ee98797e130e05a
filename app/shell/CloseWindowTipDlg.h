#pragma once

// The close button's question: hide the window to the notification area (option 31) or end the
// program (option 32). OK (33) stores the choice as exit_mode "1" or "2"; closing the dialog any
// other way stores nothing.

#include "ui/framework/MDialog.h"

namespace vellum {
class CRadioButton;
}

namespace kw {

class CloseWindowTipDlg : public vellum::MDialog {
public:
    static constexpr unsigned kQuestionId = 30;
    static constexpr unsigned kHideOptionId = 31;
    static constexpr unsigned kEndOptionId = 32;
    static constexpr unsigned kOkId = 33;
    static constexpr const wchar_t* kTitle = L"CloseWindowTipDlg";
    static constexpr int kWidth = 360;
    static constexpr int kHeight = 200;

    CloseWindowTipDlg() = default;

    const wchar_t* GetClassNameW() const override { return L"CloseWindowTipDlg"; }
    int OnInitDialog() override;
    void InitUI(vellum::CRect client) override;
    long OnMessage(unsigned id, unsigned code, unsigned wParam, long lParam) override;

    // Creates the window with the main window's style, centred on the screen; false without a window.
    bool Open(vellum::HWND parent);

private:
    vellum::CRadioButton* AddOption(unsigned id, vellum::CRect rect, int textId);

    vellum::CRadioButton* hide_ = nullptr;
    vellum::CRadioButton* end_ = nullptr;
};

// Shows the question modally over `parent` and destroys it. IDOK when a choice was stored, else
// what the modal loop returned (-1 without a window).
int AskCloseBehaviour(vellum::HWND parent);

} // namespace kw
