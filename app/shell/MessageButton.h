#pragma once

// A push button of the message box: a four-state skin strip (normal, hover, pressed, disabled) drawn
// over its whole rectangle as a frame (10-pixel corners kept, the rest stretched) with the caption
// centred; a release inside after a press notifies its window with a click (code 2).

#include "ui/framework/MControlFont.h"

#include <atomic>

namespace kw {

class MessageButton : public vellum::MControlFont {
public:
    MessageButton(vellum::MObject* parent, unsigned id, vellum::CRect rect, const wchar_t* caption);

    const wchar_t* GetClassNameW() const override { return L"MessageButton"; }
    // 0 normal, 1 hover, 2 pressed, 3 disabled.
    int GetState() const;

    void DrawControl(vellum::HDC& hdc, vellum::CRect clip) override;
    int OnControlMouseMove(unsigned keys, vellum::CPoint pt) override;
    int OnControlLButtonDown(unsigned keys, vellum::CPoint pt) override;
    int OnControlLButtonUp(unsigned keys, vellum::CPoint pt) override;

private:
    void SetFlags(bool hover, bool pressed);

    std::atomic<bool> hover_ = false;
    std::atomic<bool> pressed_ = false;
};

} // namespace kw
