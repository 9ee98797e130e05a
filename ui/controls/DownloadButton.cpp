/*
 * Extends MButton with a download percentage. At 0 the button paints and picks its picture exactly
 * as MButton does. Above 0, ShownPicture pins picture 0 and DrawControl hands DrawStatePictures a
 * callback, RenderProgress, which paints the bar and the percentage into the slot. The percentage
 * is an atomic that changes only through SetDownloadProcess, which clamps it and asks for a
 * repaint when it differs.
 */
#include "ui/controls/DownloadButton.h"

#include "ui/controls/ControlPaint.h"
#include "ui/controls/ControlPalette.h"
#include "ui/framework/MRender.h"

#include <algorithm>
#include <string>

namespace vellum {

DownloadButton::DownloadButton(MObject* parent, unsigned id, CRect rect, const wchar_t* title, int visible,
                               int enabled)
    : MButton(parent, id, rect, title, visible, enabled) {
    SetCursorEx(kCursorArrow);
    SetFrameSize(8);
    SetAlignment(kAlignCenter);
}

int DownloadButton::SetDownloadProcess(int percent) {
    // Out-of-range input is clamped rather than refused: 150 becomes 100 and -5 becomes 0.
    percent = std::clamp(percent, 0, 100);
    if (progress_.exchange(percent) != percent) {
        UpdateControl(1, 0);
    }
    return percent;
}

int DownloadButton::DoneWidth() const {
    // Multiplying before dividing keeps precision, and the result rounds down. Example: width 200
    // at 37% gives 7400 / 100 = 74.
    return GetRect().Width() * progress_ / 100;
}

int DownloadButton::ShownPicture() const {
    return progress_ > 0 ? 0 : MButton::ShownPicture();
}

void DownloadButton::DrawControl(HDC& hdc, CRect clip) {
    // Progress 0 means no download, so the plain button drawing is used.
    if (progress_ <= 0) {
        MButton::DrawControl(hdc, clip);
        return;
    }
    DrawStatePictures(hdc, 1, 0,
                      [&](cairo_t* cache, const CRect& slot, int) { RenderProgress(cache, slot); });
}

void DownloadButton::RenderProgress(cairo_t* cache, const CRect& slot) {
    const CRect done(slot.left, slot.top, slot.left + DoneWidth(), slot.bottom);
    // With a skin, slice 0 covers the whole slot and slice 1 covers only the done part; both use
    // the frame size set in the constructor.
    if (GetImage()) {
        DrawImageSlice(cache, 0, slot, GetFrameSize());
        DrawImageSlice(cache, 1, done, GetFrameSize());
    } else {
        ControlPaint::FlatButtonFace(cache, slot, kNormal);
        if (done.Width() > 0) {
            // The radius is capped at half the bar's width, so a bar 4 pixels wide gets a radius
            // of 2.
            const float radius = std::min(6.0f, done.Width() / 2.0f);
            MRender::DrawRoundRectange(cache, done.left, done.top, done.Width(), done.Height(), radius,
                                       palette::kAccent);
        }
    }
    MRender::DrawTextW(cache, slot, std::to_wstring(progress_.load()) + L"%", GetTextColor(), GetTextStyle(),
                       kAlignCenter, kVAlignCenter);
}

} // namespace vellum
