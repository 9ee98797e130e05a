#pragma once

// One row of a level list for pointing devices: a check box (id 30, "btn_checkbox.png" of 8 states) at
// the left, the level value beside it and a colour swatch (id 31) at the right. The rows of one group
// (SetGroupName) among the same parent's controls form one choice: pressing a row, or its check box, checks
// it and unchecks the others. Pressing the row or one of its parts reports 2 from the row, with wParam = the
// part (0 the row, 30 the check box, 31 the swatch) and lParam = the level value.

#include "ui/controls/ControlGroup.h"
#include "ui/framework/MPanel.h"

#include <mutex>
#include <string>

namespace vellum {

class CCheckButton;
class CColorButton;

class DPIControl : public MPanel {
public:
    static constexpr unsigned kCheckId = 30;
    static constexpr unsigned kColorId = 31;

    DPIControl(MObject* parent, unsigned id, CRect rect, int visible = 1, int enabled = 1);

    const wchar_t* GetClassNameW() const override { return L"DPIControl"; }

    void SetDPIValue(int value);
    int GetDPIValue() const { return value_; }
    void SetColor(COLORREF color);
    COLORREF GetColor() const;
    // Checks the row (unchecking the rest of its group when checked); returns the check.
    int SetCheck(int check);
    int GetCheck() const { return check_; }
    // Sets the check alone, leaving the group as it is.
    void SetControlCheck(int check);
    void SetGroupName(const std::wstring& name) { group_.Set(name); }
    std::wstring GetGroupName() const { return group_.Get(); }
    int ResetGroupCheck();

    void InitControl(PaintManager* manager) override;
    void SetControlRect(CRect rect) override;
    void DrawControl(HDC& hdc, CRect clip) override;
    int OnControlLButtonDown(unsigned keys, CPoint pt) override;
    long OnMessage(unsigned id, unsigned code, unsigned wParam, long lParam) override;

private:
    void Layout(const CRect& rect);

    std::atomic<int> value_ = 0;
    std::atomic<int> check_ = 0;
    ControlGroup::Name group_;
    CCheckButton* checkBox_ = nullptr;
    CColorButton* swatch_ = nullptr;
};

} // namespace vellum
