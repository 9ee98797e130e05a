#pragma once

// A battery: an outline picture, the left part of a fill picture for the charge level and the level as
// a percentage inside the outline; while charging, the outline with a charging mark beside it instead.
// The three pictures come from the skin folder and belong to the control. Sends nothing.

#include "ui/framework/Image.h"
#include "ui/framework/MControlFont.h"

#include <memory>

namespace vellum {

class BatteryCtrl : public MControlFont {
public:
    static constexpr int kChargingGap = 5;

    BatteryCtrl(MObject* parent, unsigned id, CRect rect, int visible = 1, int enabled = 1);

    // The outline, loaded whole from the skin folder (`count` is not used); the previous one is
    // dropped. 1 when loaded, else 0 and no outline.
    int SetImage(const wchar_t* file, int count) override;
    using MControlFont::SetImage;
    // The fill and the charging mark; either may be null or missing and is then not drawn. Returns 1.
    int SetBatteryIcon(const wchar_t* fillFile, const wchar_t* chargingFile);
    // The level in percent is kept within 0..100; charging is 1, anything else is not charging.
    // Repaints when either changed.
    void SetBatteryInfo(int level, int charging);
    int GetLevel() const { return level_; }
    int GetCharging() const { return charging_; }
    CSize GetOutlineSize() const;
    // The width of the fill picture shown for the current level.
    int FillWidth() const;

    void DrawControl(HDC& hdc, CRect clip) override;

private:
    std::unique_ptr<Image> outline_;
    std::unique_ptr<Image> fill_;
    std::unique_ptr<Image> chargingImage_;
    std::atomic<int> level_ = 100;
    std::atomic<int> charging_ = 0;
};

} // namespace vellum
