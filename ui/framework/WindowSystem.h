#pragma once

// The host side of the window layer. The window layer keeps every window's state itself (WindowTable)
// and tells the backend what to mirror; the backend turns the host's input into messages through
// InputEvents. Two backends exist: X11 and off-screen (windows are Cairo surfaces, input is injected).

#include "ui/framework/WinTypes.h"

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

typedef struct _cairo_surface cairo_surface_t;

namespace vellum {

class Image;

struct NativeWindowSpec {
    HWND hwnd = 0;
    HWND owner = 0;
    std::wstring title;
    std::wstring className;
    CRect rect; // screen, logical pixels
    DWORD style = 0;
    DWORD exStyle = 0;
};

class WindowSystem {
public:
    virtual ~WindowSystem() = default;

    // The installed backend; installs the X11 backend on first use when none was installed (the
    // off-screen backend when VELLUM_BACKEND=offscreen). Without a display every window creation fails.
    static WindowSystem& Get();
    // The installed backend or null, without installing one.
    static WindowSystem* Current();
    static void Install(std::unique_ptr<WindowSystem> system);

    // Device pixels per logical pixel (1 or 2). Every rectangle and point crossing this interface is
    // logical; the backend scales at the host. Set before the first window is created.
    int Scale() const { return scale_; }
    void SetScale(int scale);

    virtual bool CreateNative(const NativeWindowSpec& native) = 0;
    virtual void DestroyNative(HWND hwnd) = 0;
    // The window's visible/minimised state changed in the table.
    virtual void Show(HWND hwnd, int showCmd) = 0;
    virtual void Move(HWND hwnd, const CRect& screenRect) = 0;
    virtual void SetTitle(HWND hwnd, const std::wstring& title) = 0;
    virtual void SetStyles(HWND /*hwnd*/, DWORD /*style*/, DWORD /*exStyle*/) {}
    // Constant opacity of the whole window (255 = opaque).
    virtual void SetOpacity(HWND /*hwnd*/, unsigned /*opacity*/) {}
    // Pixels of the key colour are cut out of every frame presented from now on (they show what lies
    // beneath and let the pointer through); none when empty.
    virtual void SetColorKey(HWND /*hwnd*/, std::optional<COLORREF> /*key*/) {}
    // The window's icon, in one or more sizes.
    virtual void SetIcon(HWND /*hwnd*/, const std::vector<const Image*>& /*sizes*/) {}
    // Copies `area` (logical client coordinates) of a premultiplied ARGB32 client-sized surface to the
    // screen. The surface is device-sized and carries the scale as its device scale (see DisplayScale);
    // one of another scale is resampled.
    virtual void Present(HWND hwnd, cairo_surface_t* surface, const CRect& area) = 0;
    virtual void Activate(HWND /*hwnd*/) {}
    virtual void Raise(HWND /*hwnd*/) {}
    virtual void SetCapture(HWND /*hwnd*/) {}
    virtual void ReleaseCapture() {}
    // Keyboard input goes to `hwnd` whatever has the focus (open popups and menus, which never take it).
    virtual void GrabKeyboard(HWND /*hwnd*/) {}
    virtual void UngrabKeyboard() {}
    // Whether windows with per-pixel alpha are composited over what lies beneath (drop shadows are
    // left out otherwise).
    virtual bool HasCompositor() const { return false; }
    virtual void SetCursor(HWND /*hwnd*/, CursorShape /*shape*/) {}
    // Lets the window manager move the window with the pointer from `screenPoint`.
    virtual void BeginMoveDrag(HWND /*hwnd*/, CPoint /*screenPoint*/) {}
    // The caret of the text being typed moved (client rectangle): an input method shows its
    // candidates next to it.
    virtual void SetTextInputSpot(HWND /*hwnd*/, const CRect& /*caret*/) {}
    // The usable area (without panels) of the monitor nearest to `near`.
    virtual CRect GetWorkArea(const CRect& near) = 0;
    // A named property visible to other processes (the main window's marker).
    virtual void SetProperty(HWND /*hwnd*/, const std::wstring& /*name*/, long /*value*/) {}
    // Another process's window that carries the property `marker`: post it a message, or bring it
    // forward. False when there is no such window.
    virtual bool PostToMarkedWindow(const std::wstring& /*marker*/, UINT /*msg*/, WPARAM, LPARAM) {
        return false;
    }
    virtual bool ActivateMarkedWindow(const std::wstring& /*marker*/) { return false; }

    // The thread that reads the host's events; only it waits on ConnectionFd.
    virtual bool IsEventThread() const = 0;
    virtual int ConnectionFd() const { return -1; }
    // Turns pending host events into messages; returns how many events it handled.
    virtual int ProcessEvents() { return 0; }

private:
    std::atomic<int> scale_ = 1;
};

} // namespace vellum
