#pragma once

// An icon and title button that can stand checked. In a named group (SetGroupName) a click checks it
// and clears the other icon buttons of that group among its parent's controls; without a group a click
// toggles it. A checked button, or one held down with SetDownState, shows its pressed picture.
// With SetShowTips on, hovering shows a tip of the title and texts given to SetTips. Reports 1 on a
// press and 2 on a release inside after a press, as MButton.

#include "ui/controls/ControlGroup.h"
#include "ui/controls/MButton.h"

#include <mutex>
#include <string>

namespace vellum {

class CIconButton : public MButton {
public:
    CIconButton(MObject* parent, unsigned id, CRect rect, const wchar_t* title, int visible = 1,
                int enabled = 1);

    const wchar_t* GetClassNameW() const override { return L"IconButton"; }

    // Checks (clearing the rest of its group when checked) and repaints; returns the check.
    int SetCheck(int check);
    int GetCheck() const { return check_; }
    // Sets the check alone, leaving the group as it is.
    void SetControlCheck(int check);
    void SetGroupName(const std::wstring& name) { group_.Set(name); }
    std::wstring GetGroupName() const { return group_.Get(); }
    // Clears the check of the other icon buttons of this group.
    int ResetGroupCheck();
    void SetDownState(int down);
    void SetTips(const std::wstring& title, const std::wstring& text, const std::wstring& text2);
    void SetShowTips(int show) { showTips_ = show; }
    // The lines of the tip: the title and the texts that are not empty.
    std::wstring GetTipText() const;

    int OnControlMouseMove(unsigned keys, CPoint pt) override;
    int OnControlLButtonUp(unsigned keys, CPoint pt) override;

protected:
    int ShownPicture() const override;

private:
    std::atomic<int> check_ = 0;
    std::atomic<int> down_ = 0;
    std::atomic<int> showTips_ = 0;
    std::atomic<bool> tipShown_ = false;
    mutable std::mutex textLock_;
    ControlGroup::Name group_;
    std::wstring tips_[3];
};

} // namespace vellum
