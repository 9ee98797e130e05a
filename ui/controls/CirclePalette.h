#pragma once

// A colour wheel: a picture of hues by angle and saturation by radius stretched over the control, with a
// small ring for the thumb. Pressing or dragging within 65 pixels of the centre moves the thumb there and
// picks the colour of the wheel picture under the point, reporting 27 with the colour as lParam.
//
// The colour is read from the wheel picture itself (the image from the window's image cache, or without
// one the wheel drawn from the geometry), never from the window: whatever else is painted there, the
// display scale and the window manager do not change the colour picked. A point where the picture is
// fully transparent (beyond its rim) picks nothing.

#include "ui/framework/ImgResInfo.h"
#include "ui/framework/MControlFont.h"

#include <memory>
#include <mutex>

namespace vellum {

class CirclePalette : public MControlFont {
public:
    enum State : int { kNormal = 0, kOverThumb = 1, kDragging = 2 };
    // The farthest a pick may be from the centre, in pixels.
    static constexpr int kReach = 65;
    static constexpr int kThumbSize = 10;
    // A drag that stays this close to the last pick (each way) does not pick again.
    static constexpr int kDragSlack = 5;

    CirclePalette(MObject* parent, unsigned id, CRect rect, int visible = 1, int enabled = 1);

    // The wheel picture from the skin folder or the built-in pictures, through the window's image
    // cache. 1, or 0 without a window or when the picture cannot be loaded.
    int SetImage(const wchar_t* file, int count) override;
    int SetImage(unsigned resourceId, const std::wstring& type, int count) override;

    // Moves the thumb to `pt` and picks the colour there; nothing happens beyond the reach, off the
    // wheel, or when the thumb is already there.
    void MoveThumbPos(CPoint pt);
    // The distance from the centre, truncated.
    int GetDistanse(CPoint pt) const;
    COLORREF GetSelectColor() const;
    // The colour of the wheel under `pt` (window coordinates); false where the wheel has no colour.
    bool ColourAt(CPoint pt, COLORREF& colour) const;
    CRect GetThumbRect() const;
    int GetState() const { return state_; }

    void SetControlRect(CRect rect) override;
    void DrawControl(HDC& hdc, CRect clip) override;
    int OnControlMouseMove(unsigned keys, CPoint pt) override;
    int OnControlLButtonDown(unsigned keys, CPoint pt) override;
    int OnControlLButtonUp(unsigned keys, CPoint pt) override;

private:
    static CRect ThumbAtStart(const CRect& r);
    bool UseWheel(ImgResInfo* wheel);
    // The wheel at the control's size: the picture stretched once with high-quality smoothing, or
    // without one the wheel drawn from the geometry; made again when the size or the picture changed.
    cairo_surface_t* ShownWheel(const CRect& r);

    std::atomic<ImgResInfo*> wheel_ = nullptr;
    std::atomic<int> state_ = kNormal;
    mutable std::mutex lock_;
    CRect thumb_;
    COLORREF selected_ = RGB(0xFF, 0, 0);
    CPoint last_;
    // Paint thread only.
    CairoSurface shown_;
    const ImgResInfo* shownFrom_ = nullptr;
    CSize shownSize_;
    int shownScale_ = 0;
};

} // namespace vellum
