/*
 * Inspects and drives windows from a test's own X connection. Each lookup first passes the Display
 * to TolerateVanishedWindows, which hands it to WatchOwnErrors once, so that errors about windows
 * that have disappeared do not end the process. MarkedWindow and WindowsNamed scan the root
 * window's direct children returned by TopLevelWindows. Viewable and WindowTitle query a single
 * window. MovePointer and Click convert window coordinates to root coordinates, inject XTest
 * events, and call XSync so the server has received the events before they return.
 */
#include "tests/support/X11Probe.h"

#include "base/x11/OwnConnectionErrors.h"

#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <mutex>
#include <set>

namespace kw::test {

namespace {

// The program's windows come and go while a test looks at them: an error about a window that has
// just gone must not end the test (Xlib's default handler would), it only makes that look fail.
void TolerateVanishedWindows(Display* display) {
    // These statics are shared by every call on every thread. The mutex guards the set, and
    // insert().second is true only the first time a Display is seen, so each connection is
    // registered once.
    static std::mutex lock;
    static std::set<Display*> watched;
    std::lock_guard guard(lock);
    if (watched.insert(display).second) {
        WatchOwnErrors(display);
    }
}

std::vector<Window> TopLevelWindows(Display* display) {
    TolerateVanishedWindows(display);
    std::vector<Window> windows;
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    // XQueryTree lists the children from the bottom of the stacking order to the top, so "first"
    // in MarkedWindow means the lowest one. If the call fails, the list is empty.
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
        windows.assign(children, children + count);
        XFree(children);
    }
    return windows;
}

} // namespace

Window MarkedWindow(Display* display, const char* mark) {
    // With only_if_exists set to False, the atom is created if it does not exist yet, so the
    // property query always has a valid atom.
    const Atom property = XInternAtom(display, mark, False);
    for (Window window : TopLevelWindows(display)) {
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        // Reading one 32-bit unit is enough to learn whether the mark is present. The data is
        // freed before items is tested, so nothing leaks, and a mark property with no content does
        // not count.
        if (XGetWindowProperty(display, window, property, 0, 1, False, AnyPropertyType, &type, &format,
                               &items, &after, &data) == Success &&
            data) {
            XFree(data);
            if (items > 0) {
                return window;
            }
        }
    }
    return 0;
}

std::vector<Window> WindowsNamed(Display* display, const std::string& title) {
    std::vector<Window> found;
    for (Window window : TopLevelWindows(display)) {
        if (WindowTitle(display, window) == title) {
            found.push_back(window);
        }
    }
    return found;
}

bool Viewable(Display* display, Window window) {
    TolerateVanishedWindows(display);
    XWindowAttributes attributes{};
    // A window that has already gone makes XGetWindowAttributes fail, which gives false.
    // IsViewable also requires every ancestor of the window to be mapped.
    return XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable;
}

std::string WindowTitle(Display* display, Window window) {
    TolerateVanishedWindows(display);
    const Atom name = XInternAtom(display, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    std::string title;
    // Up to 256 units of 32 bits are read, so longer titles are cut at 1024 bytes. With format 8,
    // items is a byte count. A window without a UTF8_STRING _NET_WM_NAME gives an empty title.
    if (XGetWindowProperty(display, window, name, 0, 256, False, utf8, &type, &format, &items, &after,
                           &data) == Success &&
        data) {
        title.assign(reinterpret_cast<const char*>(data), items);
        XFree(data);
    }
    return title;
}

void MovePointer(Display* display, Window window, int x, int y) {
    int rootX = 0, rootY = 0;
    Window child = 0;
    // XTest positions the pointer in root coordinates, so the client-area point is translated
    // first. Screen -1 in the next call means the pointer's current screen.
    XTranslateCoordinates(display, window, DefaultRootWindow(display), x, y, &rootX, &rootY, &child);
    XTestFakeMotionEvent(display, -1, rootX, rootY, CurrentTime);
    XSync(display, False);
}

void Click(Display* display, Window window, int x, int y, unsigned button) {
    MovePointer(display, window, x, y);
    // The button is pressed and released at once at the same spot; CurrentTime adds no delay
    // between the two events.
    XTestFakeButtonEvent(display, button, True, CurrentTime);
    XTestFakeButtonEvent(display, button, False, CurrentTime);
    XSync(display, False);
}

} // namespace kw::test
