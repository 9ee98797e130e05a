#pragma once

// A soft drop shadow that follows a window: a click-through window with per-pixel alpha kept just
// below its parent. It takes over the parent's window procedure to follow it (moves, sizes, showing,
// destruction) and hands every message on. Shadows need a compositor: without one nothing is drawn.
// Without an image the shadow is the parent's rectangle in the shadow colour at the darkness, spread
// over `size` pixels and faded over the sharpness; with an image it is that image drawn as a frame
// around the parent, its borders given by the corner rectangle.

#include "ui/framework/Image.h"
#include "ui/framework/WindowTable.h"

#include <memory>
#include <string>

namespace vellum {

class PaintManager;
class PaintedPopup;

class MShadow : private WindowProcedure {
public:
    MShadow();
    ~MShadow() override;
    MShadow(const MShadow&) = delete;
    MShadow& operator=(const MShadow&) = delete;

    // Attaches to the manager's window; does nothing unless the shadow is to be shown, is not disabled
    // and a compositor runs. 1 when the shadow window exists.
    int Create(PaintManager* manager);
    int Create(HWND parent);
    void ShowShadow(int show);
    int IsShowShadow() const { return show_; }
    void DisableShadow(int disable);
    int IsDisableShadow() const { return disabled_; }
    // Setters check their ranges and return 0 outside them: size -35..35, sharpness 0..35, darkness
    // 0..255, offsets -35..35. A visible shadow is rebuilt after a change.
    int SetSize(int size);
    int SetSharpness(unsigned sharpness);
    int SetDarkness(unsigned darkness);
    int SetPosition(int x, int y);
    void SetColor(COLORREF color);
    int SetImage(const std::wstring& file);
    void SetShadowCorner(CRect corner);
    void CopyShadow(const MShadow* other);

    int GetSize() const { return size_; }
    int GetDarkness() const { return darkness_; }
    HWND GetShadowHwnd() const;
    // Where the shadow window goes for a parent at `parent` (screen).
    CRect ShadowRect(CRect parent) const;
    // Draws the shadow of a parent of `size` into `cr` (the shadow window's client).
    void PaintShadow(cairo_t* cr, CSize parentSize) const;

private:
    class Window;
    LRESULT WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;
    void Rebuild();
    void Detach();

    HWND parent_ = 0;
    WindowProcedure* previous_ = nullptr;
    std::unique_ptr<Window> window_;
    std::unique_ptr<Image> image_;
    CRect corner_;
    int show_ = 0;
    int disabled_ = 0;
    unsigned darkness_ = 150;
    unsigned sharpness_ = 5;
    int size_ = 0;
    int offsetX_ = 5;
    int offsetY_ = 5;
    COLORREF color_{0};
};

} // namespace vellum
