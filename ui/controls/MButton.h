#pragma once

// A push button. Its state image is a strip of four slices (normal, hover, pressed, disabled), each
// drawn as a frame over the whole button; the title is centred on it. All four pictures are rendered
// once into a cache four buttons wide, and each paint shows the slice of the current state. Without a
// state image the button draws flat faces. Reports 1 when pressed and 2 when released inside after a
// press.

#include "ui/framework/Image.h"
#include "ui/framework/MControlFont.h"

#include <memory>

namespace vellum {

class MButton : public MControlFont {
public:
    enum State : int { kNormal = 0, kHover = 1, kPressed = 2, kDisabled = 3 };

    MButton(MObject* parent, unsigned id, CRect rect, const wchar_t* title, int visible = 1, int enabled = 1);

    // An icon strip from the skin folder (slice width = width / count); 1, or 0 when it cannot be loaded.
    int SetIconImage(const wchar_t* file, int count);
    void SetFrameSize(int size);
    // Where the title goes; empty = the whole button.
    void SetTextRect(CRect rect);
    // Where the icon goes; empty = centred on the button.
    void SetIconRect(CRect rect);
    int GetState() const { return state_; }

    void DrawControl(HDC& hdc, CRect clip) override;
    int OnControlMouseMove(unsigned keys, CPoint pt) override;
    int OnControlLButtonDown(unsigned keys, CPoint pt) override;
    int OnControlLButtonUp(unsigned keys, CPoint pt) override;
    int OnControlKeyDown(unsigned vk, unsigned repeat, unsigned modifiers) override;
    void SetControlEnabled(int enabled) override;

protected:
    // Changes the state and repaints from the cache when it changed.
    void SetState(int state);
    // Renders picture `state` into `slot` of the cache.
    virtual void RenderState(cairo_t* cache, const CRect& slot, int state);
    // The cached picture a paint shows: the state's.
    virtual int ShownPicture() const { return state_; }
    // Draws the icon slice of `state` centred in `area` moved by `offset`; nothing without an icon.
    void DrawIcon(cairo_t* cr, CRect area, int state, CPoint offset = CPoint(0, 0)) const;
    // `text` in the colour of `state` (grey when disabled), centred in `area`, one pixel right and down
    // while pressed.
    void DrawTitle(cairo_t* cr, CRect area, int state, ARGB color, const std::wstring& text) const;
    // The text rect (or the whole button) and icon rect (or the whole button) moved into `slot`.
    CRect TextArea(const CRect& slot) const;
    CRect IconArea(const CRect& slot) const;
    int GetFrameSize() const { return frameSize_; }

private:
    std::atomic<int> state_ = kNormal;
    std::unique_ptr<Image> icon_;
    int iconWidth_ = 0;
    int iconHeight_ = 0;
    int iconCount_ = 4;
    int frameSize_ = 10;
    CRect textRect_;
    CRect iconRect_;
};

} // namespace vellum
