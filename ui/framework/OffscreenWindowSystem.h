#pragma once

// A window system without a display: every window is a Cairo image surface of its size that receives
// what the window presents. Input is injected through InputEvents; time through a ManualClock.
// Tests read the presented pixels with Pixel(). With a scale set, window surfaces are device-sized and
// the work area is given in device pixels, as a high-density screen would report them.

#include "ui/framework/CairoPtr.h"
#include "ui/framework/WindowSystem.h"

#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace vellum {

class OffscreenWindowSystem : public WindowSystem {
public:
    explicit OffscreenWindowSystem(CRect workArea = CRect(0, 0, 1920, 1040)) : workArea_(workArea) {}
    // A system that refuses every window: what a program gets when no display can be opened, so that
    // creating a window fails instead of drawing where nobody sees it.
    static std::unique_ptr<OffscreenWindowSystem> Unavailable();
    ~OffscreenWindowSystem() override;

    bool CreateNative(const NativeWindowSpec& native) override;
    void DestroyNative(HWND hwnd) override;
    void Show(HWND hwnd, int showCmd) override;
    void Move(HWND hwnd, const CRect& screenRect) override;
    void SetTitle(HWND, const std::wstring&) override {}
    void SetColorKey(HWND hwnd, std::optional<COLORREF> key) override;
    void SetIcon(HWND hwnd, const std::vector<const Image*>& sizes) override;
    void Present(HWND hwnd, cairo_surface_t* surface, const CRect& area) override;
    void SetCursor(HWND hwnd, CursorShape shape) override;
    void BeginMoveDrag(HWND hwnd, CPoint screenPoint) override;
    CRect GetWorkArea(const CRect& near) override;
    void GrabKeyboard(HWND hwnd) override { keyboardGrab_ = hwnd; }
    void UngrabKeyboard() override { keyboardGrab_ = 0; }
    bool HasCompositor() const override { return compositor_; }
    bool IsEventThread() const override { return std::this_thread::get_id() == thread_; }

    // Pointer input at a device position of the window's client area, turned into logical input as the
    // X11 backend does.
    void InjectPointerMove(HWND hwnd, CPoint device);
    void InjectButton(HWND hwnd, int button, bool down, CPoint device);
    // The size of the window's screen surface in device pixels.
    CSize DeviceSize(HWND hwnd);
    // The presented pixel (device coordinates) as 0xAARRGGBB (not premultiplied); 0 outside the window.
    std::uint32_t Pixel(HWND hwnd, int x, int y);
    int PresentCount(HWND hwnd);
    // The surface the window presented last, held so that it stays the same object while compared.
    cairo_surface_t* PresentedSurface(HWND hwnd);
    CursorShape Cursor(HWND hwnd);
    // The window's icon as the X11 backend would set _NET_WM_ICON; empty when none.
    std::vector<unsigned long> Icon(HWND hwnd);
    // Number of window drags the layer started.
    int MoveDrags() const { return moveDrags_; }
    void SetWorkArea(const CRect& area) { workArea_ = area; }
    HWND KeyboardGrab() const { return keyboardGrab_; }
    void SetCompositor(bool on) { compositor_ = on; }
    // Whether the window exists on this screen (created and not yet destroyed).
    bool HasWindow(HWND hwnd);

private:
    struct Surface {
        CairoSurface surface;
        CairoSurface presented;
        int presents = 0;
        CursorShape cursor = CursorShape::Arrow;
        std::optional<COLORREF> colorKey;
        std::vector<unsigned long> icon;
    };
    void Resize(Surface& s, const CSize& size);

    std::mutex lock_;
    std::map<HWND, Surface> windows_;
    CRect workArea_;
    int moveDrags_ = 0;
    HWND keyboardGrab_ = 0;
    bool compositor_ = false;
    std::thread::id thread_ = std::this_thread::get_id();
    bool refuse_ = false;
};

} // namespace vellum
