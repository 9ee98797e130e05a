/*
 * Adds group exclusion to the check box: a check that ends up set clears same-named radio buttons
 * among its siblings.
 */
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

int CRadioButton::ResetGroupCheck() {
    ControlGroup::ClearOthers<CRadioButton>(*this, L"RadioButton", GetGroupName());
    return 1;
}

} // namespace vellum
