#pragma once

// An X system tray manager for tests: it owns the screen's tray selection with a window at
// (kLeft, kTop), in the screen's corner as a panel's, and takes docking icons in, as a panel would.

#include <X11/Xlib.h>

#include <chrono>
#include <thread>

namespace kw::test {

class FakeTrayManager {
public:
    static constexpr int kLeft = 20;
    static constexpr int kTop = 20;
    static constexpr int kSide = 24;

    // `handsBack`: the icons return to the root when the manager ends (else they end with it).
    explicit FakeTrayManager(const char* display, bool handsBack = true)
        : dpy_(XOpenDisplay(display)), handsBack_(handsBack) {
        if (!dpy_) {
            return;
        }
        const Window root = DefaultRootWindow(dpy_);
        tray_ = XInternAtom(dpy_, "_NET_SYSTEM_TRAY_S0", False);
        opcode_ = XInternAtom(dpy_, "_NET_SYSTEM_TRAY_OPCODE", False);
        window_ = XCreateSimpleWindow(dpy_, root, kLeft, kTop, kSide, kSide, 0, 0, 0x808080);
        XMapWindow(dpy_, window_);
        XSetSelectionOwner(dpy_, tray_, window_, CurrentTime);
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = root;
        e.xclient.message_type = XInternAtom(dpy_, "MANAGER", False);
        e.xclient.format = 32;
        e.xclient.data.l[0] = CurrentTime;
        e.xclient.data.l[1] = static_cast<long>(tray_);
        e.xclient.data.l[2] = static_cast<long>(window_);
        XSendEvent(dpy_, root, False, StructureNotifyMask, &e);
        XFlush(dpy_);
    }
    ~FakeTrayManager() {
        if (dpy_) {
            XCloseDisplay(dpy_); // the save set hands docked icons back to the root
        }
    }

    // Waits for a dock request and takes the icon in; the icon's window, or 0.
    unsigned long TakeIconIn() {
        for (int i = 0; i < 250; ++i) {
            while (XPending(dpy_) > 0) {
                XEvent e;
                XNextEvent(dpy_, &e);
                if (e.type == ClientMessage && e.xclient.message_type == opcode_ &&
                    e.xclient.data.l[1] == 0) {
                    const auto icon = static_cast<Window>(e.xclient.data.l[2]);
                    if (handsBack_) {
                        XAddToSaveSet(dpy_, icon);
                    }
                    XReparentWindow(dpy_, icon, window_, 0, 0);
                    XResizeWindow(dpy_, icon, 24, 24);
                    XMapWindow(dpy_, icon);
                    XFlush(dpy_);
                    return icon;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return 0;
    }
    bool Running() const { return dpy_ != nullptr; }

private:
    Display* dpy_ = nullptr;
    bool handsBack_;
    Window window_ = 0;
    Atom tray_ = 0, opcode_ = 0;
};

} // namespace kw::test
