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
    const std::wstring group = GetGroupName();
    ControlGroup::ForEachSibling(*this, L"RadioButton", [&](MControl& sibling) {
        auto* radio = dynamic_cast<CRadioButton*>(&sibling);
        if (radio && radio->GetGroupName() == group) {
            radio->SetControlCheck(0);
        }
    });
    return 1;
}

} // namespace vellum
