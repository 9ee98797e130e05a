#pragma once

// A push button that can carry a red badge with a "1" at its top-right corner, marking an available
// update. It behaves as MButton (the four state pictures rendered at once, 1 on press, 2 on a release
// inside) but leaves the cursor alone; a state slice that has exactly the button's size is drawn as it
// is, any other as a frame with 8-pixel corners.

#include "ui/controls/MButton.h"

namespace vellum {

class UpgradeButton : public MButton {
public:
    static constexpr int kBadgeSize = 16;
    static constexpr ARGB kBadgeColor{0xFFFF0000};

    UpgradeButton(MObject* parent, unsigned id, CRect rect, const wchar_t* title, int visible = 1,
                  int enabled = 1);

    // 0 = no update; anything else shows the badge. Repaints when it changed.
    void SetUpgradeStatus(int status);
    int GetUpgradeStatus() const { return upgradeStatus_; }

protected:
    void RenderState(cairo_t* cache, const CRect& slot, int state) override;

private:
    // The disc and its digit at the top-right corner of `slot`.
    void DrawBadge(cairo_t* cr, const CRect& slot) const;

    std::atomic<int> upgradeStatus_ = 0;
};

} // namespace vellum
