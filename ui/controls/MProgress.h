#pragma once

// A progress bar: a background image over the whole control and a foreground image shown over the part
// that is done (progress / maximum of the width), with the percentage as text when asked. The progress
// is kept within 0..maximum. Without images it draws a flat track and an accent bar.

#include "ui/framework/Image.h"
#include "ui/framework/MControlFont.h"

#include <memory>

namespace vellum {

class MProgress : public MControlFont {
public:
    MProgress(MObject* parent, unsigned id, CRect rect, int visible = 1, int enabled = 1);

    // From the skin folder; 0 when the image cannot be loaded.
    int SetBackGroundImage(const wchar_t* file) { return UseSkinImage(back_, file); }
    int SetForeGroundImage(const wchar_t* file) { return UseSkinImage(fore_, file); }
    // Clamped to 0..maximum; repaints on change. Returns the progress.
    int SetProgress(int progress);
    int GetProgress() const { return progress_; }
    // A maximum below 1 becomes 1; the progress is clamped to it.
    void SetMaxProgress(int maximum);
    int GetMaxProgress() const { return maximum_; }
    void EnableShowText(int on);
    // Runs (or stops) an indeterminate animation that moves by `step` pixels per tick.
    void SetRun(int run, int step);
    int IsRun() const { return run_; }
    // The width of the part that is done.
    int DoneWidth() const;

    void DrawControl(HDC& hdc, CRect clip) override;
    int OnControlTimer() override;

private:
    int UseSkinImage(std::unique_ptr<Image>& slot, const wchar_t* file);

    std::unique_ptr<Image> back_;
    std::unique_ptr<Image> fore_;
    std::atomic<int> progress_ = 0;
    std::atomic<int> maximum_ = 100;
    std::atomic<int> showText_ = 0;
    std::atomic<int> run_ = 0;
    std::atomic<int> step_ = 2;
    std::atomic<int> runOffset_ = 0;
};

} // namespace vellum
