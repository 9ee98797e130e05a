/*
 * Runs the busy card. CreateDlg loads the default skin animation and logo unless the caller loaded
 * some, opens a layered popup and starts the timer. Timer ticks move frame_ on every
 * ticksPerFrame_ ticks and ask for a repaint. PaintPopup draws the card, the logo and the first
 * animation source that exists: frames of an animated picture, one cell of a strip, or a ring of
 * dots. Loading a strip drops any animated picture, and the reverse, so at most one of them is
 * set.
 */
#include "ui/popups/LoadingWnd.h"

#include "ui/framework/AnimatedImage.h"
#include "ui/framework/MRender.h"
#include "ui/framework/Manager.h"
#include "ui/framework/WindowApi.h"

#include <cmath>

namespace vellum {

namespace {

constexpr ARGB kCardFill{0xF0FFFFFF};
constexpr ARGB kDotColor{0xFF10A8FD};

} // namespace

LoadingWnd::LoadingWnd() = default;
LoadingWnd::~LoadingWnd() = default;

HWND LoadingWnd::CreateDlg(HWND parent, CRect rect) {
    // Only fills in what is still empty, so a strip or picture loaded before creation is kept.
    if (!animation_ && !gif_) {
        LoadGifImage(L"loading/loading.gif");
    }
    if (!logo_) {
        LoadLogoImage(L"logo/logo_loading.png");
    }
    if (!CreatePopup(parent, L"Loading Window", rect, WS_EX_LAYERED)) {
        return 0;
    }
    // Every creation starts from the first frame; with 4 ticks per frame at 18 ms each, the
    // picture changes about every 72 ms.
    frame_ = 0;
    ticks_ = 0;
    SetTimer(kAnimationTimer, kTickMs);
    vellum::ShowWindow(hwnd_, SW_SHOWNOACTIVATE);
    return hwnd_;
}

int LoadingWnd::LoadBKImage(const std::wstring& file) {
    back_ = Image::Load(Manager::ResolveSkinFile(file));
    return back_ ? 1 : 0;
}

void LoadingWnd::SetBackMode(enumBackMode mode, int corner) {
    backMode_ = mode;
    corner_ = corner;
}

int LoadingWnd::LoadLogoImage(const std::wstring& file) {
    logo_ = Image::Load(Manager::ResolveSkinFile(file));
    return logo_ ? 1 : 0;
}

int LoadingWnd::LoadAnimateImage(const std::wstring& file, int frames) {
    gif_.reset();
    animation_ = Image::Load(Manager::ResolveSkinFile(file));
    // A strip that fails to load sets frames_ to 12, the dot count of the ring drawn in its place.
    // A loaded strip with 0 frames requested counts as 1.
    frames_ = animation_ ? std::max(1, frames) : 12;
    frame_ = 0;
    return animation_ ? 1 : 0;
}

int LoadingWnd::LoadGifImage(const std::wstring& file) {
    const auto path = Manager::ResolveSkinFile(file);
    gif_ = AnimatedImage::LoadGif(path);
    if (!gif_) {
        // Not an animated picture: one frame, as a strip of one.
        return LoadAnimateImage(file, 1);
    }
    animation_.reset();
    frames_ = gif_->FrameCount();
    frame_ = 0;
    return 1;
}

void LoadingWnd::OnPopupTimer(UINT id) {
    if (id != kAnimationTimer) {
        return;
    }
    if (++ticks_ >= ticksPerFrame_) {
        ticks_ = 0;
        // max(1, ...) keeps the modulo defined when frames_ is 0.
        frame_ = (frame_ + 1) % std::max(1, frames_);
        InvalidateRect(nullptr);
    }
}

void LoadingWnd::PaintPopup(cairo_t* cr, CSize size) {
    const CRect all(0, 0, size.cx, size.cy);
    if (back_) {
        MRender::DrawImageFrame(cr, back_.get(), all, 0, 0, back_->Width(), back_->Height(),
                                backMode_ == kBackModeFrame ? corner_ : 0);
    } else {
        MRender::DrawRoundRectange(cr, 0, 0, static_cast<float>(size.cx), static_cast<float>(size.cy), 10.0f,
                                   kCardFill);
    }
    const int animTop = (size.cy - kFrameHeight) / 2;
    const int animLeft = (size.cx - kFrameWidth) / 2;
    if (logo_) {
        const int x = (size.cx - logo_->Width()) / 2;
        const int y = animTop - 20 - logo_->Height();
        MRender::DrawImage(cr, logo_.get(), CRect(x, y, x + logo_->Width(), y + logo_->Height()), 0, 0,
                           logo_->Width(), logo_->Height());
    }
    const CRect frameRect(animLeft, animTop, animLeft + kFrameWidth, animTop + kFrameHeight);
    if (gif_) {
        if (const Image* picture = gif_->FrameImage(frame_)) {
            MRender::DrawImage(cr, picture, frameRect, 0, 0, picture->Width(), picture->Height());
        }
        return;
    }
    if (animation_) {
        // Each frame is one equal-width cell of the strip: a 1200 px strip of 12 frames gives 100
        // px cells, and frame 3 is copied from x = 300.
        const int fw = animation_->Width() / std::max(1, frames_);
        MRender::DrawImage(cr, animation_.get(), frameRect, frame_ * fw, 0, fw, animation_->Height());
        return;
    }
    // A ring of dots, the brightest one turning with the frame.
    const double cx = (frameRect.left + frameRect.right) / 2.0;
    const double cy = (frameRect.top + frameRect.bottom) / 2.0;
    for (int i = 0; i < frames_; ++i) {
        const double angle = 2 * M_PI * i / frames_ - M_PI / 2;
        // Dot 0 sits at the top and later dots follow clockwise. age says how many frames ago dot
        // i was current, so the dots fade behind the bright one: with 12 frames, age 0 gives alpha
        // 1.0 and age 6 gives 0.4, and from age 9 on the 0.15 floor holds.
        const int age = (frame_ - i + frames_) % frames_;
        const double alpha = std::max(0.15, 1.0 - age / static_cast<double>(frames_) * 1.2);
        cairo_arc(cr, cx + 18 * std::cos(angle), cy + 18 * std::sin(angle), 3.2, 0, 2 * M_PI);
        cairo_set_source_rgba(cr, kDotColor.Red() / 255.0, kDotColor.Green() / 255.0,
                              kDotColor.Blue() / 255.0, alpha);
        cairo_fill(cr);
    }
}

} // namespace vellum
