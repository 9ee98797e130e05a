#pragma once

// Typing through the X input method: one connection to it per display, one input context per window
// that takes keys. Committed text is read as UTF-8, so any language the method offers reaches the
// program (Chinese, Japanese, composed accents). Without a method running, key presses are looked up
// directly and every keysym that names a character still types it.

#include <X11/Xlib.h>

#include <map>
#include <string>

namespace vellum {

class X11InputMethod {
public:
    // Makes the C library's character type a UTF-8 one (the user's own when it is, else C.UTF-8) and
    // opens the display's input method. Xlib must not be used on the display from another thread.
    explicit X11InputMethod(Display* dpy);
    ~X11InputMethod();
    X11InputMethod(const X11InputMethod&) = delete;
    X11InputMethod& operator=(const X11InputMethod&) = delete;

    // Whether a method answered; without one every window types through the direct lookup.
    bool Opened() const { return im_ != nullptr; }

    // Gives `window` an input context; returns the events the method needs to see besides the
    // window's own (0 without a context).
    long Attach(Window window);
    void Detach(Window window);
    // True when the method consumed the event (composing); it is then not to be handled.
    bool Filter(XEvent& event);
    void Focus(Window window, bool in);
    // Where the method places its candidate window: the caret's baseline start in device pixels.
    void SetSpot(Window window, int x, int y);

    struct Typed {
        KeySym keysym = NoSymbol;
        std::wstring text; // code points
    };
    // A key press: its keysym and the text it commits (empty for keys that type nothing).
    Typed LookUp(XKeyEvent& press);

private:
    Display* dpy_;
    XIM im_ = nullptr;
    unsigned long style_ = 0;
    std::map<Window, XIC> contexts_;
};

// The character a keysym names: Latin-1 keysyms are their code points, keysyms 0x01000000 | cp name
// any other; 0 for keys that name none.
char32_t KeysymToCodePoint(KeySym keysym);

} // namespace vellum
