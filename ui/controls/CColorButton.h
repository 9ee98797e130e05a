#pragma once

// A colour swatch that works as a radio button within a named group: pressing it checks it, unchecks
// the other visible, enabled swatches of the same group among its parent's controls and reports 1;
// releasing inside after a press reports 2 (the push-button behaviour of MButton). Drawn as a frame of
// its colour (or of its image), with a light outline on hover and while checked, grey when disabled.

#include "ui/controls/ControlGroup.h"
#include "ui/controls/MButton.h"

#include <mutex>
#include <string>

namespace vellum {

class CColorButton : public MButton {
public:
    CColorButton(MObject* parent, unsigned id, CRect rect, int visible = 1, int enabled = 1);

    const wchar_t* GetClassNameW() const override { return L"ColorButton"; }

    COLORREF GetColor() const { return color_; }
    void SetColor(COLORREF color);
    int GetCheck() const { return check_; }
    // Only while enabled: sets the check (pressed look when checked) and, when it changed, unchecks the
    // rest of the group. Returns the check.
    int SetCheck(int check);
    // Sets the check and the look without group handling, even while disabled.
    void SetControlCheck(int check);
    int ResetGroupCheck();
    void SetGroupName(const std::wstring& name) { group_.Set(name); }
    std::wstring GetGroupName() const { return group_.Get(); }
    void SetVisibleBorder(bool on);

    int OnControlLButtonDown(unsigned keys, CPoint pt) override;

protected:
    void RenderState(cairo_t* cache, const CRect& slot, int frame) override;
    // The pressed frame while checked.
    int ShownPicture() const override { return check_ ? kPressed : GetState(); }

private:
    std::atomic<COLORREF> color_ = RGB(0xFF, 0xFF, 0xFF);
    std::atomic<int> check_ = 0;
    std::atomic<bool> visibleBorder_ = false;
    ControlGroup::Name group_;
};

} // namespace vellum
