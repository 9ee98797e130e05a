#pragma once

// A push button that becomes a progress bar while a download runs. With no progress (0) it is an
// MButton whose four state slices are drawn as frames with 8-pixel corners; with a progress above 0 it
// shows one picture in every state: slice 0 over the whole control, slice 1 over the part that is done
// and the percentage on top. Either way it reports 1 on press and 2 on a release inside after a press,
// and it leaves the cursor alone.

#include "ui/controls/MButton.h"

namespace vellum {

class DownloadButton : public MButton {
public:
    DownloadButton(MObject* parent, unsigned id, CRect rect, const wchar_t* title, int visible = 1,
                   int enabled = 1);

    // The progress in percent, kept within 0..100; repaints when it changed. Returns the progress.
    int SetDownloadProcess(int percent);
    int GetDownloadProcess() const { return progress_; }
    // The width of slice 1 for the current progress.
    int DoneWidth() const;

    void DrawControl(HDC& hdc, CRect clip) override;

protected:
    int ShownPicture() const override;

private:
    void RenderProgress(cairo_t* cache, const CRect& slot);

    std::atomic<int> progress_ = 0;
};

} // namespace vellum
