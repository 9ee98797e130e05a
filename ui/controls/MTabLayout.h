#pragma once

// A tab page: a panel that takes the mouse everywhere inside it (clicks on its empty parts stop here
// instead of reaching what lies beneath) and draws its children itself.

#include "ui/framework/MPanel.h"

namespace vellum {

class MTabLayout : public MPanel {
public:
    MTabLayout(MObject* parent, unsigned id, CRect rect, int visible = 1);

    const wchar_t* GetClassNameW() const override { return L"MTabLayout"; }

    int OnControlMouseMove(unsigned keys, CPoint pt) override;
    int OnControlLButtonDown(unsigned keys, CPoint pt) override;
    int OnControlLButtonUp(unsigned keys, CPoint pt) override;
    int OnControlRButtonDown(unsigned keys, CPoint pt) override;
    int OnControlRButtonUp(unsigned keys, CPoint pt) override;
};

} // namespace vellum
