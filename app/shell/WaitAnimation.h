#pragma once

// The turning picture of the wait dialog: an animated skin picture (GIF) whose frames follow their own
// delays, moved on by the window's animation tick. A tick that finds no frame due costs a clock read
// and a comparison; a frame change asks for one repaint of the control.

#include "ui/framework/FrameTimeline.h"
#include "ui/framework/ImgResInfo.h"
#include "ui/framework/MControl.h"

#include <mutex>
#include <string>

namespace kw {

class WaitAnimation : public vellum::MControl {
public:
    WaitAnimation(vellum::MObject* parent, unsigned id, vellum::CRect rect);

    const wchar_t* GetClassNameW() const override { return L"WaitAnimation"; }

    // Takes the picture from the window's image cache; false when it cannot be loaded (the area then
    // stays plain).
    bool SetImage(const std::wstring& file);
    // Shows `frame` and starts (run set) or stops the animation there; false for a still picture.
    bool SetRunState(bool run, int frame);
    int GetFrame() const;
    int GetFrameCount() const;

    void DrawControl(vellum::HDC& hdc, vellum::CRect clip) override;
    int OnControlTimer() override;

private:
    mutable std::mutex lock_;
    vellum::ImgResInfo* picture_ = nullptr;
    vellum::FrameTimeline timeline_;
};

} // namespace kw
