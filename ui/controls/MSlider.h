#pragma once

// A horizontal slider: a track image whose top half is the filled track and bottom half the empty one,
// and a thumb strip of four slices. The position runs from the minimum to the maximum; the thumb stands
// at (width - thumb width) * (position - minimum) / (maximum - minimum) from the left, and at the left
// end when the range is empty (maximum <= minimum). Dragging reports 8 with the new position, the end
// of a drag and every wheel or key step report 2. Without images it draws a flat track and thumb.

#include "ui/framework/ImgResInfo.h"
#include "ui/framework/MControlFont.h"

namespace vellum {

class MSlider : public MControlFont {
public:
    static constexpr int kDefaultThumbSize = 36;

    MSlider(MObject* parent, unsigned id, CRect rect, int visible = 1, int enabled = 1);

    // The track image (filled half above, empty half below); 0 without a window or image.
    int SetImage(const wchar_t* track, int count) override;
    using MControlFont::SetImage;
    // The thumb strip (4 slices); 0 without a window or image.
    int SetThumbImage(const wchar_t* file);
    // Store the range and place the thumb for it, without repainting.
    void SetMinProgress(int minimum) {
        minimum_ = minimum;
        PlaceThumb();
    }
    void SetMaxProgress(int maximum) {
        maximum_ = maximum;
        PlaceThumb();
    }
    int GetMinProgress() const { return minimum_; }
    int GetMaxProgress() const { return maximum_; }
    int GetProgress() const { return position_; }
    void SetShowText(int on) { showText_ = on; }
    void SetScale(int scale) { scale_ = scale; }
    int GetScale() const { return scale_; }
    // A position above the maximum becomes the maximum; a negative one, or the current one, changes
    // nothing. Places the thumb and repaints. Returns the position. Sends nothing.
    int SetProgress(int position);
    // The value under `pt`, clamped to minimum..maximum; a change places the thumb, repaints and sends
    // 8 with the new position. Returns the value.
    int MoveThumbPos(CPoint pt);
    // 0 normal, 1 thumb hovered, 2 dragging.
    int GetState() const { return state_; }
    CRect GetThumbRect() const;

    void SetControlRect(CRect rect) override;
    void DrawControl(HDC& hdc, CRect clip) override;
    int OnControlMouseMove(unsigned keys, CPoint pt) override;
    int OnControlLButtonDown(unsigned keys, CPoint pt) override;
    int OnControlLButtonUp(unsigned keys, CPoint pt) override;
    int OnControlScroll(int bar, unsigned down, CPoint pt) override;
    int OnControlKeyDown(unsigned vk, unsigned repeat, unsigned modifiers) override;
    int SetControlFocus(int focus) override;

private:
    // The thumb's offset from the left edge for the current position.
    int ThumbOffset() const;
    void PlaceThumb();
    void SetState(int state);
    // A wheel or key step to `value` (clamped): SetProgress and notification 2 when it changed.
    int StepTo(long long value);
    void DrawFlat(HDC hdc, const CRect& r, int offset, bool filled);

    std::atomic<int> state_ = 0;
    ImgResInfo* track_ = nullptr;
    ImgResInfo* thumb_ = nullptr;
    mutable std::mutex thumbLock_;
    CRect thumbRect_;
    std::atomic<int> thumbWidth_ = kDefaultThumbSize;
    std::atomic<int> thumbHeight_ = kDefaultThumbSize;
    std::atomic<int> position_ = 0;
    std::atomic<int> minimum_ = 0;
    std::atomic<int> maximum_ = 10;
    std::atomic<int> showText_ = 1;
    std::atomic<int> scale_ = 1;
};

} // namespace vellum
