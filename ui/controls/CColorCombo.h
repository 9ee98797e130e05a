#pragma once

// The closed face of a colour drop-down: a frame filled with a colour (with alpha), outlined in near
// black, grey and crossed by a red stroke while disabled. Reports 1 when pressed inside and 2 when
// released inside; the owner opens and closes the list itself and tells the face with SetIsOpen.

#include "ui/framework/MControlFont.h"

namespace vellum {

class CColorCombo : public MControlFont {
public:
    enum State : int { kNormal = 0, kHover = 1, kPressed = 2, kDisabled = 3 };

    CColorCombo(MObject* parent, unsigned id, CRect rect, int visible = 1, int enabled = 1);

    void SetAreaColor(ARGB color);
    ARGB GetAreaColor() const { return area_; }
    void SetIsOpen(bool open) { open_ = open; }
    bool GetIsOpen() const { return open_; }
    int GetState() const { return state_; }

    void DrawControl(HDC& hdc, CRect clip) override;
    // Stores the rectangle only.
    void SetControlRect(CRect rect) override;
    void SetControlEnabled(int enabled) override;
    int OnControlMouseMove(unsigned keys, CPoint pt) override;
    int OnControlLButtonDown(unsigned keys, CPoint pt) override;
    int OnControlLButtonUp(unsigned keys, CPoint pt) override;
    int SetImage(const wchar_t* file, int count) override;
    using MControlFont::SetImage;

private:
    void SetState(int state);
    void RenderFrame(cairo_t* cache, const CRect& slot, int frame) const;

    std::atomic<ARGB> area_ = ARGB(0xFFFFFFFF);
    std::atomic<int> state_ = kNormal;
    std::atomic<bool> open_ = false;
};

} // namespace vellum
