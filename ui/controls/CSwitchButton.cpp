/*
 * Draws a check button as a switch. When the strip for the current check is loaded, its slice for
 * the button state fills the control. Otherwise a flat pill track and knob are drawn in palette
 * colours chosen by check and state.
 */
#include "ui/controls/CSwitchButton.h"

#include "ui/controls/ControlPalette.h"
#include "ui/framework/MRender.h"
#include "ui/framework/PaintManager.h"

#include <algorithm>

namespace vellum {

CSwitchButton::CSwitchButton(MObject* parent, unsigned id, CRect rect, int visible, int enabled)
    : CCheckButton(parent, id, rect, L"", visible, enabled) {}

int CSwitchButton::SetImage(const wchar_t* onImage, const wchar_t* offImage, int count) {
    PaintManager* manager = GetManager();
    if (!manager || !onImage || !offImage || count <= 0) {
        return 0;
    }
    ImgResInfo* on = manager->AddImgResInfo(onImage, count);
    ImgResInfo* off = manager->AddImgResInfo(offImage, count);
    // Both strips must load; if either fails, neither replaces the current pair.
    if (!on || !off) {
        return 0;
    }
    on_ = on;
    off_ = off;
    UpdateControl(1, 0);
    return 1;
}

void CSwitchButton::DrawControl(HDC& hdc, CRect) {
    const CRect r = GetRect();
    const int state = GetState();
    const int check = GetCheck();
    if (const ImgResInfo* strip = check ? on_.load() : off_.load(); strip && strip->image) {
        // The state clamps to the strip's last slice.
        const int slice = std::min(state, strip->count - 1);
        MRender::DrawImage(hdc, strip->image.get(), r, slice * strip->sliceWidth, 0, strip->sliceWidth,
                           strip->height);
        return;
    }
    // Flat: a pill track, accent-filled when on, with a round knob at the end of the position.
    const ARGB tracks[2][4] = {
        {palette::kBorder, palette::kRaisedHover, palette::kPressedFace, palette::kRaised},
        {palette::kAccent, palette::kAccentHover, palette::kAccentPressed, palette::kTextDisabled}};
    // The track height is the smaller of the height and half the width, so the pill is at least
    // twice as long as it is tall. For example, a 60x40 control gives 30.
    const float h = static_cast<float>(std::min(r.Height(), r.Width() / 2));
    const float top = r.top + (r.Height() - h) / 2.0f;
    // The colour table is indexed by check (0 or 1) and state (0..3).
    MRender::DrawRoundRectange(hdc, r.left + 0.5f, top + 0.5f, r.Width() - 1.0f, h - 1.0f, h / 2.0f,
                               tracks[check][state]);
    const float knob = h - 6.0f;
    // The knob is 6 pixels smaller than the track and inset 3 pixels from the end. A 30-pixel
    // track gives a 24-pixel knob at left + 3, or at right - 27 when checked.
    const float x = check ? r.right - 3.0f - knob : r.left + 3.0f;
    MRender::DrawRoundRectange(hdc, x, top + 3.0f, knob, knob, knob / 2.0f,
                               state == 3 ? palette::kTextSecondary : palette::kWhite);
}

} // namespace vellum
