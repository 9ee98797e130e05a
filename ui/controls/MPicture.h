#pragma once

// A picture: one image drawn over the window by its show mode: at its own size placed by the
// alignments, tiled, stretched, as a frame with square corners, as a frame with four borders, or a
// part of it stretched to the control.

#include "ui/framework/MControlFont.h"

namespace vellum {

enum enumShowMode : int {
    kShowOwnSize = 0,
    kShowTiled = 1,
    kShowStretched = 2,
    kShowFrame = 3,
    kShowFrameBorders = 4,
    kShowPart = 5,
};

class MPicture : public MControlFont {
public:
    MPicture(MObject* parent, unsigned id, CRect rect, int visible = 1, int enabled = 1);

    // Returns 0 when nothing changed.
    int SetShowMode(enumShowMode mode, int corner = 4);
    // Frame borders; selects kShowFrameBorders.
    void SetShowModeMID(int left, int top, int right, int bottom);
    // The part of the image kShowPart stretches over the control.
    void SetCustomRect(CRect part);
    enumShowMode GetShowMode() const { return mode_; }

    void DrawControl(HDC& hdc, CRect clip) override;

protected:
    // The slice of the image shown (the image is one slice unless a subclass cuts it into more).
    virtual int ShownSlice() const { return 0; }

private:
    std::atomic<enumShowMode> mode_ = kShowOwnSize;
    std::atomic<int> corner_ = 4;
    std::atomic<int> borders_[4] = {0, 0, 0, 0};
    std::mutex partLock_;
    CRect part_;
};

} // namespace vellum
