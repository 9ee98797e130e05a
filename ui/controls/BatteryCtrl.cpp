/*
 * Draws a battery gauge from up to three skin images. It shows the outline and a fill cut to the
 * charge level, with the percentage centred over the outline. While charging, it shows the outline
 * with the charging mark beside it instead. SetBatteryInfo normalises its input and repaints only
 * on a change.
 */
#include "ui/controls/BatteryCtrl.h"

#include "ui/framework/MRender.h"
#include "ui/framework/Manager.h"

#include <algorithm>
#include <string>

namespace vellum {

namespace {

std::unique_ptr<Image> LoadSkinImage(const wchar_t* file) {
    // A null or empty name gives no image, and no path is resolved.
    return file && *file ? Image::Load(Manager::ResolveSkinFile(file)) : nullptr;
}

} // namespace

BatteryCtrl::BatteryCtrl(MObject* parent, unsigned id, CRect rect, int visible, int enabled)
    : MControlFont(parent, id, rect, L"", visible, enabled, 1) {
    // Starts at the default level of 100, not charging.
    SetControlTitle(L"100%");
    SetFontWidth(14);
}

int BatteryCtrl::SetImage(const wchar_t* file, int) {
    outline_ = LoadSkinImage(file);
    UpdateControl(1, 0);
    return outline_ ? 1 : 0;
}

int BatteryCtrl::SetBatteryIcon(const wchar_t* fillFile, const wchar_t* chargingFile) {
    fill_ = LoadSkinImage(fillFile);
    chargingImage_ = LoadSkinImage(chargingFile);
    UpdateControl(1, 0);
    return 1;
}

void BatteryCtrl::SetBatteryInfo(int level, int charging) {
    // For example, 150 becomes 100 and -5 becomes 0; a charging value of 2 counts as not charging.
    level = std::clamp(level, 0, 100);
    charging = charging == 1 ? 1 : 0;
    if (level == level_ && charging == charging_) {
        return;
    }
    level_ = level;
    charging_ = charging;
    // The title holds the percentage only when not charging and above 0; otherwise it is emptied.
    SetControlTitle(charging == 0 && level != 0 ? (std::to_wstring(level) + L"%").c_str() : L"");
    UpdateControl(1, 0);
}

CSize BatteryCtrl::GetOutlineSize() const {
    return outline_ ? CSize(outline_->Width(), outline_->Height()) : CSize(0, 0);
}

int BatteryCtrl::FillWidth() const {
    // Integer arithmetic: a 40-pixel fill at level 55 gives 40 * 55 / 100 = 22 pixels.
    return fill_ ? fill_->Width() * level_ / 100 : 0;
}

void BatteryCtrl::DrawControl(HDC& hdc, CRect) {
    DrawStatePictures(hdc, 1, 0, [&](cairo_t* cache, const CRect& slot, int) {
        const CSize outline = GetOutlineSize();
        if (outline_) {
            MRender::DrawImage(cache, outline_.get(),
                               CRect(slot.left, slot.top, slot.left + outline.cx, slot.top + outline.cy), 0,
                               0, outline.cx, outline.cy);
        }
        if (charging_ == 1) {
            if (chargingImage_) {
                const int w = chargingImage_->Width();
                const int h = chargingImage_->Height();
                const int x = slot.left + outline.cx + kChargingGap;
                // Centred vertically: a 30-high slot and a 16-high mark give an offset of 7.
                const int y = slot.top + static_cast<int>((slot.Height() - h) * 0.5);
                MRender::DrawImage(cache, chargingImage_.get(), CRect(x, y, x + w, y + h), 0, 0, w, h);
            }
            // While charging, neither the fill nor the percentage is drawn.
            return;
        }
        if (const int cut = FillWidth(); cut > 0) {
            const int h = fill_->Height();
            MRender::DrawImage(cache, fill_.get(), CRect(slot.left, slot.top, slot.left + cut, slot.top + h),
                               0, 0, cut, h);
        }
        // At 0 the percentage is left out, as in the title.
        if (level_ != 0) {
            MRender::DrawTextW(cache, CRect(slot.left, slot.top, slot.left + outline.cx, slot.bottom),
                               std::to_wstring(level_.load()) + L"%", GetTextColor(), GetTextStyle(),
                               kAlignCenter, kVAlignCenter);
        }
    });
}

} // namespace vellum
