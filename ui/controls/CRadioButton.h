#pragma once

// A radio button: a check box whose click or key only ever sets the check, and which then clears the
// check of every other radio button of the same group name among its parent's controls.

#include "ui/controls/CCheckButton.h"
#include "ui/controls/ControlGroup.h"

#include <mutex>
#include <string>

namespace vellum {

class CRadioButton : public CCheckButton {
public:
    using CCheckButton::CCheckButton;

    const wchar_t* GetClassNameW() const override { return L"RadioButton"; }

    // A checked radio button (also one checked already) clears the rest of its group.
    int SetCheck(int check) override;
    void SetGroupName(const std::wstring& name) { group_.Set(name); }
    std::wstring GetGroupName() const { return group_.Get(); }
    // Clears the check of the other radio buttons of this group (the comparison is case-sensitive).
    int ResetGroupCheck();

protected:
    int NextCheck() const override { return 1; }
    bool RoundMark() const override { return true; }

private:
    ControlGroup::Name group_;
};

} // namespace vellum
