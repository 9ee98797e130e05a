#pragma once

// An on/off switch: a check box drawn as a switch. SetImage(onImage, offImage, count) gives one state
// strip for each position (normal, hover, pressed, disabled; fewer slices repeat the last), stretched
// over the control; without them it draws a flat track with a round knob. A release inside after a
// press inside toggles it and reports 2 with lParam = the new state; a release outside changes nothing.

#include "ui/controls/CCheckButton.h"
#include "ui/framework/ImgResInfo.h"

namespace vellum {

class CSwitchButton : public CCheckButton {
public:
    CSwitchButton(MObject* parent, unsigned id, CRect rect, int visible = 1, int enabled = 1);

    // 1 when both strips loaded, else 0 (the switch keeps its flat drawing).
    int SetImage(const wchar_t* onImage, const wchar_t* offImage, int count);
    using CCheckButton::SetImage;

    void DrawControl(HDC& hdc, CRect clip) override;

protected:
    long ClickParam() const override { return GetCheck(); }

private:
    std::atomic<ImgResInfo*> on_ = nullptr; // owned by the window's image cache
    std::atomic<ImgResInfo*> off_ = nullptr;
};

} // namespace vellum
