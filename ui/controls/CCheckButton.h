#pragma once

// A check box: an eight-slice strip (SetImage(file, 8)), slices 0 to 3 unchecked normal, hover, pressed
// and disabled, 4 to 7 the same checked. The slice stands at its own size at the left edge, the title
// 8 pixels right of it. A click toggles the check and reports 2; Space (while focused) or the
// accelerator toggles it and reports 7 with the new check. Without a strip it draws a flat box.

#include "ui/framework/MControlFont.h"

namespace vellum {

class CCheckButton : public MControlFont {
public:
    CCheckButton(MObject* parent, unsigned id, CRect rect, const wchar_t* title, int visible = 1,
                 int enabled = 1);

    // Sets the check and repaints on change; a disabled check box keeps its check. Returns the check.
    virtual int SetCheck(int check);
    int GetCheck() const { return check_; }
    // Sets the check even while disabled; repaints on change.
    void SetControlCheck(int check);
    // 0 normal, 1 hover, 2 pressed, 3 disabled.
    int GetState() const { return state_; }
    // The slice shown: the state, plus 4 when checked.
    int GetPictureIndex() const { return state_ + (check_ ? 4 : 0); }

    void DrawControl(HDC& hdc, CRect clip) override;
    int OnControlMouseMove(unsigned keys, CPoint pt) override;
    int OnControlLButtonDown(unsigned keys, CPoint pt) override;
    int OnControlLButtonUp(unsigned keys, CPoint pt) override;
    int OnControlKeyDown(unsigned vk, unsigned repeat, unsigned modifiers) override;
    int SetControlFocus(int focus) override;
    void SetControlEnabled(int enabled) override;

protected:
    // The check a click or the keyboard gives; a check box toggles.
    virtual int NextCheck() const { return check_ ? 0 : 1; }
    // The lParam of the click report: 0 for a check box.
    virtual long ClickParam() const { return 0; }
    // Whether the flat mark is round (radio) or square.
    virtual bool RoundMark() const { return false; }
    void SetState(int state);

private:
    std::atomic<int> check_ = 0;
    std::atomic<int> state_ = 0;
};

} // namespace vellum
