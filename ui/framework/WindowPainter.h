#pragma once

// How a window's client area is painted: the background (picture or colours), the top-level controls,
// the caret and the message overlay are composed in one client-sized ARGB32 buffer (device pixels,
// drawn on in logical units: see DisplayScale), which is kept while the size stays the same, and
// presented. A layered window is composed whole, starts fully
// transparent and has its alpha-free coloured pixels made opaque.

#include "ui/framework/CairoPtr.h"
#include "ui/framework/Gdi.h"
#include "ui/framework/Image.h"

#include <atomic>
#include <memory>

namespace vellum {

class ControlList;
class MessageOverlay;
class PaintManager;
class TextCaret;

// Background image modes: 0 at its own size at (0, 0), 1 as a frame over the client area.
enum enumBackMode { kBackModeNormal = 0, kBackModeFrame = 1 };

class WindowPainter {
public:
    static constexpr COLORREF kDefaultBackColor{0x00130D09};
    static constexpr COLORREF kDefaultBorderColor{0x00FDA810};

    WindowPainter(PaintManager& host, ControlList& areas, ControlList& controls, TextCaret& caret,
                  MessageOverlay& overlay)
        : host_(host), areas_(areas), controls_(controls), caret_(caret), overlay_(overlay) {}

    void SetBackColor(COLORREF background, COLORREF border) {
        backColor_ = background;
        borderColor_ = border;
    }
    COLORREF GetBackColor() const { return backColor_; }
    COLORREF GetBorderColor() const { return borderColor_; }
    void SetBackImage(std::unique_ptr<Image> image) { backImage_ = std::move(image); }
    void SetBackMode(enumBackMode mode, int corner) {
        backMode_ = mode;
        backCorner_ = corner;
    }
    void SetLayered(int layered) { layered_ = layered ? 1 : 0; }
    int IsLayered() const { return layered_; }

    // Paints the window's update area (WM_PAINT).
    void Paint();
    // Composes `area` of the client into `target` (client-sized ARGB32 surface).
    void Compose(cairo_surface_t* target, CRect area);
    // Lets go of the background picture and the buffer.
    void Release();

private:
    void DrawBackground(cairo_t* cr, const CRect& client);

    PaintManager& host_;
    ControlList& areas_;
    ControlList& controls_;
    TextCaret& caret_;
    MessageOverlay& overlay_;

    std::atomic<COLORREF> backColor_ = kDefaultBackColor;
    std::atomic<COLORREF> borderColor_ = kDefaultBorderColor;
    std::atomic<int> layered_ = 0;
    std::unique_ptr<Image> backImage_;
    enumBackMode backMode_ = kBackModeNormal;
    int backCorner_ = 4;
    CairoSurface backBuffer_;
};

} // namespace vellum
