/*
 * Adds to MButton a checked state and a held-down state that both show the pressed picture,
 * radio-style grouping through ControlGroup, and a tooltip of up to three lines. The tooltip is
 * shown through the PaintManager while the pointer is over the enabled button.
 */
#include "ui/controls/CIconButton.h"

#include "ui/controls/ControlGroup.h"
#include "ui/framework/PaintManager.h"

namespace vellum {

CIconButton::CIconButton(MObject* parent, unsigned id, CRect rect, const wchar_t* title, int visible,
                         int enabled)
    : MButton(parent, id, rect, title, visible, enabled) {}

void CIconButton::SetControlCheck(int check) {
    // Any non-zero value counts as checked; a repaint happens only on a real change, and the group
    // is not touched.
    check = check ? 1 : 0;
    if (check_.exchange(check) != check) {
        UpdateControl(0, 0);
    }
}

int CIconButton::SetCheck(int check) {
    SetControlCheck(check);
    // Only checking clears the group; unchecking leaves the other buttons as they are.
    if (check_ && !GetGroupName().empty()) {
        ResetGroupCheck();
    }
    return check_;
}

int CIconButton::ResetGroupCheck() {
    ControlGroup::ClearOthers<CIconButton>(*this, L"IconButton", GetGroupName());
    return 1;
}

void CIconButton::SetDownState(int down) {
    down = down ? 1 : 0;
    if (down_.exchange(down) != down) {
        UpdateControl(0, 0);
    }
}

void CIconButton::SetTips(const std::wstring& title, const std::wstring& text, const std::wstring& text2) {
    std::lock_guard guard(textLock_);
    tips_[0] = title;
    tips_[1] = text;
    tips_[2] = text2;
}

std::wstring CIconButton::GetTipText() const {
    std::lock_guard guard(textLock_);
    std::wstring out;
    for (const std::wstring& line : tips_) {
        if (!line.empty()) {
            // Empty lines are dropped: ("A", "", "C") gives A, a newline, then C.
            out += (out.empty() ? L"" : L"\n") + line;
        }
    }
    return out;
}

int CIconButton::ShownPicture() const {
    const int state = GetState();
    // A disabled button keeps its disabled picture even when checked or held down.
    return state != kDisabled && (check_ || down_) ? kPressed : state;
}

int CIconButton::OnControlMouseMove(unsigned keys, CPoint pt) {
    const int result = MButton::OnControlMouseMove(keys, pt);
    const bool inside = GetRect().PtInRect(pt) && IsEnabled();
    PaintManager* manager = GetManager();
    // tipShown_ makes the tooltip change only when the pointer crosses the edge or the button's
    // enabled state flips.
    if (!manager || !showTips_ || tipShown_ == inside) {
        return result;
    }
    tipShown_ = inside;
    if (inside) {
        manager->SetTooltip(GetTipText(), GetRect());
        manager->SetTooltipOwner(GetControlID());
    } else if (manager->GetTooltipOwner() == GetControlID()) {
        manager->HideTooltip();
    }
    return result;
}

int CIconButton::OnControlLButtonUp(unsigned keys, CPoint pt) {
    if (IsEnabled() && GetState() == kPressed && GetRect().PtInRect(pt)) {
        // A release inside while pressed checks a grouped button every time, like a radio button,
        // and toggles a lone one.
        SetCheck(GetGroupName().empty() ? !check_ : 1);
    }
    return MButton::OnControlLButtonUp(keys, pt);
}

} // namespace vellum
