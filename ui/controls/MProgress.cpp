/*
 * Paints a progress bar: a background frame over the whole rectangle, then either the done part
 * (progress out of maximum of the width) or, while running, a moving chunk, then the percentage.
 * Progress and maximum are atomics. The animation moves runOffset_ on by step_ at each timer tick
 * while run_ is set.
 */
#include "ui/controls/MProgress.h"

#include "ui/controls/ControlPaint.h"
#include "ui/controls/ControlPalette.h"
#include "ui/framework/MRender.h"
#include "ui/framework/Manager.h"

#include <algorithm>
#include <cstdint>

namespace vellum {

namespace {

constexpr int kFrameCorner = 4;

} // namespace

MProgress::MProgress(MObject* parent, unsigned id, CRect rect, int visible, int enabled)
    : MControlFont(parent, id, rect, L"", visible, enabled, 1) {
    SetAlignment(kAlignCenter, kVAlignCenter);
}

int MProgress::UseSkinImage(std::unique_ptr<Image>& slot, const wchar_t* file) {
    // A missing file name or a failed load returns 0 and keeps the image already in the slot.
    std::unique_ptr<Image> image = file ? Image::Load(Manager::ResolveSkinFile(file)) : nullptr;
    if (!image) {
        return 0;
    }
    slot = std::move(image);
    UpdateControl(1, 0);
    return 1;
}

int MProgress::SetProgress(int progress) {
    // Clamped against the current maximum, so with maximum 100 a value of 150 becomes 100;
    // repaints only when the value changed.
    progress = std::clamp(progress, 0, maximum_.load());
    if (progress_.exchange(progress) != progress) {
        UpdateControl(1, 0);
    }
    return progress;
}

void MProgress::SetMaxProgress(int maximum) {
    maximum_ = std::max(1, maximum);
    if (progress_ > maximum_) {
        progress_ = maximum_.load();
    }
    UpdateControl(1, 0);
}

void MProgress::EnableShowText(int on) {
    showText_ = on ? 1 : 0;
    UpdateControl(1, 0);
}

void MProgress::SetRun(int run, int step) {
    run_ = run ? 1 : 0;
    step_ = std::max(1, step);
    // Starting or stopping always puts the moving chunk back at the left edge.
    runOffset_ = 0;
    SetRunTimer(run_);
    if (run_) {
        AddMTimer();
    }
    UpdateControl(1, 0);
}

int MProgress::OnControlTimer() {
    if (!run_) {
        return 0;
    }
    // Wraps at the control's width: width 200, step 2 and offset 198 go to 0; max keeps a zero
    // width from dividing by 0.
    runOffset_ = (runOffset_ + step_) % std::max(1, GetRect().Width());
    UpdateControl(1, 0);
    return 1;
}

int MProgress::DoneWidth() const {
    const int width = GetRect().Width();
    // In 64 bits so width times progress cannot overflow; width 300 with 50 of 200 done gives 75.
    return static_cast<int>(std::int64_t{width} * progress_.load() / std::max(1, maximum_.load()));
}

void MProgress::DrawControl(HDC& hdc, CRect) {
    const CRect r = GetRect();
    if (r.IsRectEmpty()) {
        return;
    }
    // The frame corner shrinks on short bars: a height of 6 gives 3.
    const int corner = std::min(kFrameCorner, r.Height() / 2);
    if (back_) {
        MRender::DrawImageFrame(hdc, back_.get(), r, 0, 0, back_->Width(), back_->Height(), corner);
    } else {
        ControlPaint::FlatBar(hdc, r, palette::kRaised);
    }
    CRect done(r.left, r.top, r.left + DoneWidth(), r.bottom);
    if (run_) {
        // The running chunk is a quarter of the width starting at runOffset_, cut off at the right
        // edge.
        const int w = r.Width() / 4;
        done = CRect(r.left + runOffset_, r.top, std::min(r.right, r.left + runOffset_ + w), r.bottom);
    }
    if (!done.IsRectEmpty()) {
        if (fore_) {
            cairo_save(hdc);
            PathRect(hdc, done);
            cairo_clip(hdc);
            // The foreground frame is laid over the whole rectangle and clipped to the done part,
            // so it is uncovered rather than squeezed into the done width.
            MRender::DrawImageFrame(hdc, fore_.get(), r, 0, 0, fore_->Width(), fore_->Height(), corner);
            cairo_restore(hdc);
        } else {
            ControlPaint::FlatBar(hdc, done, palette::kAccent);
        }
    }
    if (showText_ && !run_) {
        // Truncated, so 1 of 3 shows 33%; no text is drawn while running.
        const int percent =
            static_cast<int>(std::int64_t{100} * progress_.load() / std::max(1, maximum_.load()));
        unsigned hAlign = 0;
        unsigned vAlign = 0;
        GetAlignment(hAlign, vAlign);
        MRender::DrawTextW(hdc, r, std::to_wstring(percent) + L"%", GetTextColor(), GetTextStyle(), hAlign,
                           vAlign);
    }
}

} // namespace vellum
