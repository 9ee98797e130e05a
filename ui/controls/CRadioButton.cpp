#include "ui/controls/CRadioButton.h"

#include "ui/controls/ControlGroup.h"

namespace vellum {

int CRadioButton::SetCheck(int check) {
    const int now = CCheckButton::SetCheck(check);
    if (now) {
        ResetGroupCheck();
    }
    return now;
}

void CRadioButton::SetGroupName(const std::wstring& name) {
    std::lock_guard guard(groupLock_);
    group_ = name;
}

std::wstring CRadioButton::GetGroupName() const {
    std::lock_guard guard(groupLock_);
    return group_;
}

int CRadioButton::ResetGroupCheck() {
    ControlGroup::ClearOthers<CRadioButton>(*this, L"RadioButton", GetGroupName());
    return 1;
}

} // namespace vellum
