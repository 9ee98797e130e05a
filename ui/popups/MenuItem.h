#pragma once

// One row of a MenuWnd: a plain item (chosen on release), a check item (reports its state on press,
// toggles on release; a group value makes it one of a set where exactly one is checked) or a separator.
// Its state image has 4 slices for plain items (normal, hover, pressed, disabled), 6 for check items
// (the same, then checked normal and checked hover) and 1 for separators; without one the item draws a
// flat picture of itself.

#include "ui/framework/MControlFont.h"

namespace vellum {

class MenuWnd;

class MenuItem : public MControlFont {
public:
    MenuItem(MObject* parent, unsigned id, CRect rect, const wchar_t* title);

    const wchar_t* GetClassNameW() const override { return L"MenuItem"; }

    MenuWnd* GetParentMenu() const;
    // Submenus are not offered: always 0.
    int ShowPopupMenu() { return 0; }
    int GetCheck() const { return check_; }
    // Sets the state and repaints.
    void SetCheck(int check);
    // Sets the state; in a group, checking one unchecks the others.
    void SetControlCheck(int check);
    void ResetGroupCheck();
    int GetGroupValue() const { return group_; }
    void SetGroupValue(int group) { group_ = group; }
    // A check item toggles instead of closing the menu.
    void SetCheckFlag(int on) { checkFlag_ = on; }
    int IsCheckItem() const { return checkFlag_; }
    void SetSeparator(int on) { separator_ = on; }
    int IsSeparator() const { return separator_; }
    void SetFrameWidth(int width) { frame_ = width; }
    void SetIndent(int indent) { indent_ = indent; }
    void SetHighlight(ARGB color, const std::wstring& image);
    // Drawn as the current item (pointer over it, or chosen with the arrow keys).
    void SetHot(int hot);
    int IsHot() const { return hot_; }
    // Chooses the item as a click would: a plain item reports code 2, a check item code 7 with its
    // state before the change and then toggles.
    void Choose();

    void DrawControl(HDC& hdc, CRect clip) override;
    int OnControlMouseMove(unsigned keys, CPoint pt) override;
    int OnControlLButtonDown(unsigned keys, CPoint pt) override;
    int OnControlLButtonUp(unsigned keys, CPoint pt) override;

private:
    void Toggle();
    int StateIndex() const;

    int check_ = 0;
    int checkFlag_ = 0;
    int group_ = 0;
    int separator_ = 0;
    int frame_ = 2;
    int indent_ = 5;
    int hot_ = 0;
    bool pressed_ = false;
    ARGB highlight_{0xFF10A8FD};
    std::wstring highlightImage_;
};

} // namespace vellum
