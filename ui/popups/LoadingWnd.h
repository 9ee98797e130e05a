#pragma once

// A busy indicator over a window: a translucent card with the logo and an animation below it. The
// animation is a strip of side-by-side frames (LoadAnimateImage) or a single picture; without either a
// ring of dots turns. Frames advance on window timer 100 (18 ms) every few ticks.

#include "ui/framework/Image.h"
#include "ui/framework/WindowPainter.h"
#include "ui/popups/PaintedPopup.h"

#include <memory>
#include <string>

namespace vellum {

class AnimatedImage;

class LoadingWnd : public PaintedPopup {
public:
    static constexpr UINT kAnimationTimer = 100;
    static constexpr unsigned kTickMs = 18;
    static constexpr int kFrameWidth = 232;
    static constexpr int kFrameHeight = 58;

    LoadingWnd();
    ~LoadingWnd() override;
    const wchar_t* GetWindowClassName() const override { return L"VellumLoading"; }

    // Creates the visible window over `rect` (screen) owned by `parent`, with the skin's
    // "loading/loading.gif" animation and "logo/logo_loading.png" logo when they exist.
    HWND CreateDlg(HWND parent, CRect rect);
    int LoadBKImage(const std::wstring& file);
    void SetBackMode(enumBackMode mode, int corner);
    int LoadLogoImage(const std::wstring& file);
    // A strip of `frames` frames side by side.
    int LoadAnimateImage(const std::wstring& file, int frames);
    // An animation file; a picture that cannot be read as frames is shown as one frame.
    int LoadGifImage(const std::wstring& file);
    void SetTicksPerFrame(int ticks) { ticksPerFrame_ = std::max(1, ticks); }

    int GetFrameCount() const { return frames_; }
    int GetCurrentFrame() const { return frame_; }

protected:
    void PaintPopup(cairo_t* cr, CSize size) override;
    void OnPopupTimer(UINT id) override;

private:
    std::unique_ptr<Image> back_;
    std::unique_ptr<Image> logo_;
    std::unique_ptr<Image> animation_;
    std::unique_ptr<AnimatedImage> gif_; // frames of an animated picture, in place of a strip
    enumBackMode backMode_ = kBackModeFrame;
    int corner_ = 10;
    int frames_ = 12;
    int frame_ = 0;
    int ticks_ = 0;
    int ticksPerFrame_ = 4;
};

} // namespace vellum
