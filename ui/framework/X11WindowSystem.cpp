/*
 * Implements the window system over Xlib. Each program window handle is paired with one X window
 * and its drawing state, and Impl keeps the two maps between them in step. Open connects, interns
 * atoms, makes cursors and the input method connection, and decides whether frames go through
 * shared memory. The per-window calls turn logical rectangles into device pixels with Scale(),
 * send requests and mostly flush at once. Present copies a cairo frame into the window.
 * ProcessEvents drains the X queue, passing each event through the input method first, and turns
 * the events into Deliver calls in logical units.
 */
#include "ui/framework/X11WindowSystem.h"

#include "base/TextConvert.h"
#include "ui/framework/DisplayScale.h"
#include "ui/framework/InputEvents.h"
#include "ui/framework/WindowApi.h"
#include "ui/framework/WindowShape.h"
#include "ui/framework/WindowTable.h"
#include "ui/framework/X11InputMethod.h"
#include "ui/framework/X11Keys.h"

#include <algorithm>
#include <cairo.h>
#include <cstdlib>
#include <cstring>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <vector>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xrandr.h>
#include <X11/extensions/shape.h>

// X.h names a constant after the same word as our cursor enum.
#undef CursorShape

namespace vellum {

using kw::ToUtf8;

namespace {

// Selected on every window at creation; Attach may add the input method's own events later through
// XSelectInput.
constexpr long kEventMask = ExposureMask | StructureNotifyMask | ButtonPressMask | ButtonReleaseMask |
                            PointerMotionMask | EnterWindowMask | LeaveWindowMask | KeyPressMask |
                            KeyReleaseMask | FocusChangeMask;

// A shared-memory image kept per window and reused for as long as the frame keeps the size it was
// made for; width and height stay 0 until a segment is attached.
struct ShmBuffer {
    XShmSegmentInfo info{};
    XImage* image = nullptr;
    int width = 0;
    int height = 0;
};

// X-side state of one window. visual, depth and colormap depend on argb; mapped decides how
// SendState talks to the window manager; shaped records whether a bounding shape is set.
struct Native {
    Window xid = 0;
    Visual* visual = nullptr;
    int depth = 24;
    Colormap colormap = 0;
    GC gc = nullptr;
    bool argb = false;
    bool overrideRedirect = false;
    bool mapped = false;
    bool shaped = false;
    std::optional<COLORREF> colorKey;
    DWORD style = 0;
    DWORD exStyle = 0;
    ShmBuffer shm;
};

} // namespace

// windows and byXid must always be changed together, since events are routed by X id and calls by
// handle.
struct X11WindowSystem::Impl {
    Display* dpy = nullptr;
    int screen = 0;
    Window root = 0;
    XVisualInfo argbVisual{};
    bool hasArgb = false;
    std::map<HWND, Native> windows;
    std::map<Window, HWND> byXid;
    // Filled in the order of the shapes table in Open and indexed by the CursorShape value in
    // SetCursor.
    Cursor cursors[7] = {};
    Atom wmProtocols = 0, wmDelete = 0, vellumMessage = 0, netWmName = 0, utf8 = 0, netWmState = 0,
         stateAbove = 0, stateSkipTaskbar = 0, netWmType = 0, typeNormal = 0, typeTooltip = 0,
         typePopupMenu = 0, typeDialog = 0, motifHints = 0, moveResize = 0, netWorkarea = 0, netActive = 0,
         opacity = 0, netClientList = 0, netWmIcon = 0;
    bool shapeExt = false;
    std::unique_ptr<X11InputMethod> input;

    Atom A(const char* name) { return XInternAtom(dpy, name, False); }
    // The pointer stays valid only until the entry is erased from windows.
    Native* Find(HWND hwnd) {
        auto it = windows.find(hwnd);
        return it == windows.end() ? nullptr : &it->second;
    }
    // Gives 0 for X windows that were not created here, which ProcessEvents uses to skip them.
    HWND Handle(Window xid) {
        auto it = byXid.find(xid);
        return it == byXid.end() ? 0 : it->second;
    }
    // Clearing image makes a second call do nothing and makes Present build a new segment.
    void FreeShm(ShmBuffer& b) {
        if (b.image) {
            XShmDetach(dpy, &b.info);
            XDestroyImage(b.image);
            shmdt(b.info.shmaddr);
            b.image = nullptr;
        }
    }
    // Flags value 2 marks only the decorations field as meaningful; a decorations value of 1 asks
    // for all decorations and 0 asks for none. The five items are sent as format 32.
    void SetMotif(Native& n, bool decorated) {
        struct {
            unsigned long flags, functions, decorations;
            long inputMode;
            unsigned long status;
        } hints{2, 0, decorated ? 1ul : 0ul, 0, 0};
        XChangeProperty(dpy, n.xid, motifHints, motifHints, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(&hints), 5);
    }
    // Under EWMH, a mapped window must ask the window manager through a client message to the
    // root: l[0] is 1 to add or 0 to remove, and l[3] 1 names a normal application as the source.
    void SendState(Native& n, bool add, Atom state) {
        if (!n.mapped) {
            // Before mapping the state is a property.
            std::vector<Atom> states;
            Atom type;
            int format;
            unsigned long count, after;
            unsigned char* data = nullptr;
            if (XGetWindowProperty(dpy, n.xid, netWmState, 0, 32, False, XA_ATOM, &type, &format, &count,
                                   &after, &data) == Success &&
                data) {
                states.assign(reinterpret_cast<Atom*>(data), reinterpret_cast<Atom*>(data) + count);
                XFree(data);
            }
            // Erasing before appending keeps the atom from appearing twice; with add false, the
            // atom is only removed.
            std::erase(states, state);
            if (add) {
                states.push_back(state);
            }
            XChangeProperty(dpy, n.xid, netWmState, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<unsigned char*>(states.data()), static_cast<int>(states.size()));
            return;
        }
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = n.xid;
        e.xclient.message_type = netWmState;
        e.xclient.format = 32;
        e.xclient.data.l[0] = add ? 1 : 0;
        e.xclient.data.l[1] = static_cast<long>(state);
        e.xclient.data.l[3] = 1;
        XSendEvent(dpy, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
    }
    // ConfigureNotify positions are relative to the parent, which for a reparented window is the
    // window manager's frame; translating 0,0 to the root gives the screen position. An empty
    // rectangle on failure tells ProcessEvents to skip the event.
    CRect ScreenRect(Window xid) {
        XWindowAttributes attrs;
        if (!XGetWindowAttributes(dpy, xid, &attrs)) {
            return {};
        }
        int x = 0, y = 0;
        Window child;
        XTranslateCoordinates(dpy, xid, root, 0, 0, &x, &y, &child);
        return {x, y, x + attrs.width, y + attrs.height};
    }
};

std::unique_ptr<X11WindowSystem> X11WindowSystem::Open(const char* display) {
    // Must come before any other Xlib call so that the library locks the display between threads.
    XInitThreads();
    Display* dpy = XOpenDisplay(display);
    if (!dpy) {
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    impl->dpy = dpy;
    impl->screen = DefaultScreen(dpy);
    impl->root = RootWindow(dpy, impl->screen);
    // Per-pixel alpha needs a 32-bit TrueColor visual; without one, layered windows get the
    // default visual.
    impl->hasArgb = XMatchVisualInfo(dpy, impl->screen, 32, TrueColor, &impl->argbVisual) != 0;
    impl->wmProtocols = impl->A("WM_PROTOCOLS");
    impl->wmDelete = impl->A("WM_DELETE_WINDOW");
    impl->vellumMessage = impl->A("_VELLUM_MESSAGE");
    impl->netWmName = impl->A("_NET_WM_NAME");
    impl->utf8 = impl->A("UTF8_STRING");
    impl->netWmState = impl->A("_NET_WM_STATE");
    impl->stateAbove = impl->A("_NET_WM_STATE_ABOVE");
    impl->stateSkipTaskbar = impl->A("_NET_WM_STATE_SKIP_TASKBAR");
    impl->netWmType = impl->A("_NET_WM_WINDOW_TYPE");
    impl->typeNormal = impl->A("_NET_WM_WINDOW_TYPE_NORMAL");
    impl->typeTooltip = impl->A("_NET_WM_WINDOW_TYPE_TOOLTIP");
    impl->typePopupMenu = impl->A("_NET_WM_WINDOW_TYPE_POPUP_MENU");
    impl->typeDialog = impl->A("_NET_WM_WINDOW_TYPE_DIALOG");
    impl->motifHints = impl->A("_MOTIF_WM_HINTS");
    impl->moveResize = impl->A("_NET_WM_MOVERESIZE");
    impl->netWorkarea = impl->A("_NET_WORKAREA");
    impl->netActive = impl->A("_NET_ACTIVE_WINDOW");
    impl->opacity = impl->A("_NET_WM_WINDOW_OPACITY");
    impl->netClientList = impl->A("_NET_CLIENT_LIST");
    impl->netWmIcon = impl->A("_NET_WM_ICON");
    int eventBase = 0, errorBase = 0;
    impl->shapeExt = XShapeQueryExtension(dpy, &eventBase, &errorBase) != 0;
    impl->input = std::make_unique<X11InputMethod>(dpy);
    const unsigned shapes[7] = {XC_left_ptr,          XC_watch, XC_crosshair,     XC_sb_h_double_arrow,
                                XC_sb_v_double_arrow, XC_hand2, XC_question_arrow};
    for (int i = 0; i < 7; ++i) {
        impl->cursors[i] = XCreateFontCursor(dpy, shapes[i]);
    }
    auto system = std::unique_ptr<X11WindowSystem>(new X11WindowSystem(std::move(impl)));
    // Shared memory is turned off only when the variable starts with '1' (for example "1" or
    // "10"), or when the server lacks MIT-SHM.
    const char* noShm = std::getenv("VELLUM_NO_SHM");
    system->shm_ = XShmQueryExtension(dpy) && !(noShm && *noShm == '1');
    // Set before any window exists, so every later conversion uses the same scale.
    system->SetScale(ScaleFromDesktop(std::getenv("GDK_SCALE"), XResourceManagerString(dpy)));
    return system;
}

X11WindowSystem::X11WindowSystem(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

// Releases each window in the same order as DestroyNative but leaves the maps alone. The input
// method goes before XCloseDisplay because it still talks over the display.
X11WindowSystem::~X11WindowSystem() {
    for (auto& [hwnd, n] : impl_->windows) {
        impl_->input->Detach(n.xid);
        impl_->FreeShm(n.shm);
        XFreeGC(impl_->dpy, n.gc);
        XDestroyWindow(impl_->dpy, n.xid);
        if (n.colormap) {
            XFreeColormap(impl_->dpy, n.colormap);
        }
    }
    for (Cursor c : impl_->cursors) {
        XFreeCursor(impl_->dpy, c);
    }
    impl_->input.reset();
    XCloseDisplay(impl_->dpy);
}

// Lets a caller wait on the connection with poll or select and then call ProcessEvents to read
// what arrived.
int X11WindowSystem::ConnectionFd() const {
    return ConnectionNumber(impl_->dpy);
}

// A compositing manager owns the selection _NET_WM_CM_S followed by the screen number (for example
// _NET_WM_CM_S0). Asking on each call notices a compositor that starts or stops later.
bool X11WindowSystem::HasCompositor() const {
    const std::string name = "_NET_WM_CM_S" + std::to_string(impl_->screen);
    return XGetSelectionOwner(impl_->dpy, XInternAtom(impl_->dpy, name.c_str(), False)) != None;
}

bool X11WindowSystem::HasInputMethod() const {
    return impl_->input->Opened();
}

std::string X11WindowSystem::DisplayName() const {
    const char* name = DisplayString(impl_->dpy);
    return name ? name : "";
}

unsigned long X11WindowSystem::NativeWindow(HWND hwnd) const {
    auto it = impl_->windows.find(hwnd);
    return it == impl_->windows.end() ? 0 : it->second.xid;
}

// Returns false when the server gives no window id; nothing is recorded in the maps then.
bool X11WindowSystem::CreateNative(const NativeWindowSpec& native) {
    Impl& x = *impl_;
    Native n;
    n.style = native.style;
    n.exStyle = native.exStyle;
    n.argb = (native.exStyle & WS_EX_LAYERED) && x.hasArgb;
    // The window manager neither frames nor moves override-redirect windows, so tips and menus
    // appear exactly at their rectangle.
    n.overrideRedirect =
        (native.style & WS_POPUP) && (native.exStyle & (WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE));
    XSetWindowAttributes attrs{};
    // A visual that differs from the root's needs both a matching colormap and an explicit border
    // pixel, otherwise XCreateWindow fails with BadMatch.
    unsigned long mask = CWEventMask | CWBorderPixel | CWBackPixel | CWOverrideRedirect;
    attrs.event_mask = kEventMask;
    attrs.border_pixel = 0;
    attrs.background_pixel = 0;
    attrs.override_redirect = n.overrideRedirect ? True : False;
    if (n.argb) {
        n.visual = x.argbVisual.visual;
        n.depth = 32;
        n.colormap = XCreateColormap(x.dpy, x.root, n.visual, AllocNone);
        attrs.colormap = n.colormap;
        mask |= CWColormap;
    } else {
        n.visual = DefaultVisual(x.dpy, x.screen);
        n.depth = DefaultDepth(x.dpy, x.screen);
    }
    const CRect r = ToDevice(native.rect, Scale());
    // X rejects a zero width or height, so an empty rectangle becomes a 1x1 window.
    n.xid = XCreateWindow(x.dpy, x.root, r.left, r.top, std::max(1, r.Width()), std::max(1, r.Height()), 0,
                          n.depth, InputOutput, n.visual, mask, &attrs);
    if (!n.xid) {
        return false;
    }
    n.gc = XCreateGC(x.dpy, n.xid, 0, nullptr);
    XSetWMProtocols(x.dpy, n.xid, &x.wmDelete, 1);
    XSizeHints hints{};
    hints.flags = USPosition | USSize | PPosition | PSize;
    hints.x = r.left;
    hints.y = r.top;
    hints.width = r.Width();
    hints.height = r.Height();
    XSetWMNormalHints(x.dpy, n.xid, &hints);
    XClassHint classHint{const_cast<char*>("vellum"), const_cast<char*>("Vellum")};
    XSetClassHint(x.dpy, n.xid, &classHint);
    // Compositors pick shadows and effects by type: tips never activate, popups and menus may.
    const Atom popupType = (native.exStyle & WS_EX_NOACTIVATE) ? x.typeTooltip : x.typePopupMenu;
    // For example, an override-redirect window with WS_EX_NOACTIVATE is a tooltip and one without
    // it is a popup menu; a managed window with an owner is a dialog, and any other window is
    // normal.
    Atom type = n.overrideRedirect ? popupType : (native.owner ? x.typeDialog : x.typeNormal);
    XChangeProperty(x.dpy, n.xid, x.netWmType, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&type), 1);
    if (native.owner) {
        if (Native* owner = x.Find(native.owner)) {
            // Keeps the owned window above its owner and grouped with it; an owner not created
            // here gets no hint.
            XSetTransientForHint(x.dpy, n.xid, owner->xid);
        }
    }
    x.SetMotif(n, (native.style & WS_CAPTION) == WS_CAPTION);
    if ((native.exStyle & WS_EX_TRANSPARENT) && x.shapeExt) {
        // Click-through: an empty input shape lets the pointer reach what lies beneath.
        XShapeCombineRectangles(x.dpy, n.xid, ShapeInput, 0, 0, nullptr, 0, ShapeSet, Unsorted);
    }
    // Windows that never take the keyboard (tips) need no input context.
    if (!(native.exStyle & WS_EX_NOACTIVATE)) {
        // A result of 0 leaves the event mask set at creation unchanged.
        if (const long imEvents = x.input->Attach(n.xid)) {
            XSelectInput(x.dpy, n.xid, kEventMask | imEvents);
        }
    }
    // Recorded before SetTitle and SetStyles because both look the window up through Find and
    // would otherwise return early.
    x.windows[native.hwnd] = n;
    x.byXid[n.xid] = native.hwnd;
    SetTitle(native.hwnd, native.title);
    SetStyles(native.hwnd, native.style, native.exStyle);
    return true;
}

// Unknown handles are ignored. The input context and the shared segment are released before the
// window they belong to is destroyed.
void X11WindowSystem::DestroyNative(HWND hwnd) {
    Impl& x = *impl_;
    Native* n = x.Find(hwnd);
    if (!n) {
        return;
    }
    x.input->Detach(n->xid);
    x.FreeShm(n->shm);
    XFreeGC(x.dpy, n->gc);
    XDestroyWindow(x.dpy, n->xid);
    if (n->colormap) {
        XFreeColormap(x.dpy, n->colormap);
    }
    // byXid is erased first because n points into windows and is dangling once that entry goes.
    x.byXid.erase(n->xid);
    x.windows.erase(hwnd);
    XFlush(x.dpy);
}

// mapped is set here so that SendState switches to client messages right after showing. Minimising
// leaves the flag as it is, and a later UnmapNotify clears it in ProcessEvents.
void X11WindowSystem::Show(HWND hwnd, int showCmd) {
    Impl& x = *impl_;
    Native* n = x.Find(hwnd);
    if (!n) {
        return;
    }
    switch (showCmd) {
    case SW_HIDE:
        XUnmapWindow(x.dpy, n->xid);
        n->mapped = false;
        break;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
        XIconifyWindow(x.dpy, n->xid, x.screen);
        break;
    // Maps without raising, so the stacking order is left to the window manager.
    case SW_SHOWNA:
    case SW_SHOWNOACTIVATE:
        XMapWindow(x.dpy, n->xid);
        n->mapped = true;
        break;
    default:
        XMapRaised(x.dpy, n->xid);
        n->mapped = true;
        break;
    }
    XFlush(x.dpy);
}

// The window manager may still change the position or size; what it settles on comes back through
// ConfigureNotify.
void X11WindowSystem::Move(HWND hwnd, const CRect& logical) {
    Impl& x = *impl_;
    const CRect r = ToDevice(logical, Scale());
    if (Native* n = x.Find(hwnd)) {
        XMoveResizeWindow(x.dpy, n->xid, r.left, r.top, std::max(1, r.Width()), std::max(1, r.Height()));
        XFlush(x.dpy);
    }
}

// Writes the UTF-8 _NET_WM_NAME for EWMH window managers and WM_NAME through XStoreName for those
// that read only that property. There is no flush here, so both go out with the next flushing
// call.
void X11WindowSystem::SetTitle(HWND hwnd, const std::wstring& title) {
    Impl& x = *impl_;
    Native* n = x.Find(hwnd);
    if (!n) {
        return;
    }
    const std::string utf8 = ToUtf8(title);
    XChangeProperty(x.dpy, n->xid, x.netWmName, x.utf8, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(utf8.data()), static_cast<int>(utf8.size()));
    XStoreName(x.dpy, n->xid, utf8.c_str());
}

// Sends the decorations and both states on every call, changed or not, so calling it again with
// the same styles does not alter the result.
void X11WindowSystem::SetStyles(HWND hwnd, DWORD style, DWORD exStyle) {
    Impl& x = *impl_;
    Native* n = x.Find(hwnd);
    if (!n) {
        return;
    }
    n->style = style;
    n->exStyle = exStyle;
    x.SetMotif(*n, (style & WS_CAPTION) == WS_CAPTION);
    x.SendState(*n, (exStyle & WS_EX_TOPMOST) != 0, x.stateAbove);
    x.SendState(*n, (exStyle & WS_EX_TOOLWINDOW) != 0, x.stateSkipTaskbar);
    XFlush(x.dpy);
}

void X11WindowSystem::SetOpacity(HWND hwnd, unsigned opacity) {
    Impl& x = *impl_;
    if (Native* n = x.Find(hwnd)) {
        // Scales 0..255 onto the full 32-bit range by repeating the byte: 255 gives 0xFFFFFFFF
        // (opaque) and 128 gives 0x80808080. Values above 255 are clamped first.
        unsigned long value = static_cast<unsigned long>(std::min(255u, opacity)) * 0x01010101ul;
        XChangeProperty(x.dpy, n->xid, x.opacity, XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(&value), 1);
        XFlush(x.dpy);
    }
}

// Only the part of the requested rectangle that lies inside the scaled surface is sent. For
// example, a 200x100 surface with a requested device area of (150,50,300,200) gives an area of
// (150,50,200,100).
void X11WindowSystem::Present(HWND hwnd, cairo_surface_t* frame, const CRect& logical) {
    Impl& x = *impl_;
    Native* n = x.Find(hwnd);
    if (!n || !frame) {
        return;
    }
    const CairoSurface scaled = SurfaceAtScale(frame, Scale());
    cairo_surface_t* surface = scaled.get();
    if (!surface) {
        return;
    }
    const CRect requested = ToDevice(logical, Scale());
    // cairo requires a flush before its pixel data is read directly.
    cairo_surface_flush(surface);
    const int width = cairo_image_surface_get_width(surface);
    const int height = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const CRect area = CRect::Intersection(requested, CRect(0, 0, width, height));
    if (area.IsRectEmpty()) {
        return;
    }
    bool presented = false;
    if (shm_) {
        ShmBuffer& b = n->shm;
        // A new segment is built only when none exists or the surface size changed, so frames of
        // the same size reuse it.
        if (!b.image || b.width != width || b.height != height) {
            x.FreeShm(b);
            b.image = XShmCreateImage(x.dpy, n->visual, n->depth, ZPixmap, nullptr, &b.info, width, height);
            if (b.image) {
                // The segment follows X's row length, which can differ from the cairo stride; this
                // is why the rows are copied one by one below.
                b.info.shmid = shmget(IPC_PRIVATE, b.image->bytes_per_line * height, IPC_CREAT | 0600);
                b.info.shmaddr = b.image->data =
                    b.info.shmid >= 0 ? static_cast<char*>(shmat(b.info.shmid, nullptr, 0)) : nullptr;
                b.info.readOnly = False;
                // shmat signals failure with (char*)-1. Any failure removes the segment and clears
                // shm_, so this frame and every later one, for all windows, go through XPutImage.
                if (!b.info.shmaddr || b.info.shmaddr == reinterpret_cast<char*>(-1) ||
                    !XShmAttach(x.dpy, &b.info)) {
                    if (b.info.shmid >= 0) {
                        shmctl(b.info.shmid, IPC_RMID, nullptr);
                    }
                    XDestroyImage(b.image);
                    b.image = nullptr;
                    shm_ = false;
                } else {
                    // Waits until the server has processed the attach before the segment is marked
                    // for removal.
                    XSync(x.dpy, False);
                    // Removed now so that the segment goes when both sides detach.
                    shmctl(b.info.shmid, IPC_RMID, nullptr);
                    b.width = width;
                    b.height = height;
                }
            }
        }
        if (b.image) {
            // Four bytes per pixel: an area with left 150 and width 50 copies 200 bytes from byte
            // offset 600 in each row.
            const int rowBytes = area.Width() * 4;
            for (int y = area.top; y < area.bottom; ++y) {
                std::memcpy(b.image->data + y * b.image->bytes_per_line + area.left * 4,
                            data + y * stride + area.left * 4, rowBytes);
            }
            // With send_event False, no completion event is asked for; the server reads the
            // segment directly.
            XShmPutImage(x.dpy, n->xid, n->gc, b.image, area.left, area.top, area.left, area.top,
                         area.Width(), area.Height(), False);
            presented = true;
        }
    }
    if (!presented) {
        // Wraps the surface's own pixels without copying, with a pad of 32 bits and the cairo
        // stride as the bytes per line.
        XImage* image = XCreateImage(x.dpy, n->visual, n->depth, ZPixmap, 0, reinterpret_cast<char*>(data),
                                     width, height, 32, stride);
        if (image) {
            XPutImage(x.dpy, n->xid, n->gc, image, area.left, area.top, area.left, area.top, area.Width(),
                      area.Height());
            image->data = nullptr; // the pixels belong to the surface
            XDestroyImage(image);
        }
    }
    // Without a compositor transparent pixels would show black: cut them out of the window's shape,
    // as the pixels of a colour key are cut out in any case. A window made layered after it was
    // created has no alpha channel at all, so its transparent pixels are cut out with a compositor too.
    const bool layeredLater = !n->argb && (GetWindowExStyle(hwnd) & WS_EX_LAYERED) != 0;
    // Traced cases: argb with a compositor and no key sets no shape and clears an earlier one;
    // argb without a compositor cuts by alpha; a non-argb window that is layered now cuts by alpha
    // whether or not a compositor runs.
    const bool alphaCut = x.shapeExt && ((n->argb && !HasCompositor()) || layeredLater);
    if (x.shapeExt && (alphaCut || n->colorKey)) {
        const std::vector<unsigned char> bits = ShapeMask(surface, alphaCut, n->colorKey);
        // One bit per pixel over the whole surface; the server copies the mask into the shape, so
        // the pixmap is freed right away.
        Pixmap mask =
            XCreateBitmapFromData(x.dpy, n->xid, reinterpret_cast<const char*>(bits.data()), width, height);
        XShapeCombineMask(x.dpy, n->xid, ShapeBounding, 0, 0, mask, ShapeSet);
        XFreePixmap(x.dpy, mask);
        n->shaped = true;
    } else if (n->shaped) {
        XShapeCombineMask(x.dpy, n->xid, ShapeBounding, 0, 0, None, ShapeSet);
        n->shaped = false;
    }
    XFlush(x.dpy);
}

// Takes effect at the next Present, where the shape is built.
void X11WindowSystem::SetColorKey(HWND hwnd, std::optional<COLORREF> key) {
    if (Native* n = impl_->Find(hwnd)) {
        n->colorKey = key;
    }
}

void X11WindowSystem::SetIcon(HWND hwnd, const std::vector<const Image*>& sizes) {
    Impl& x = *impl_;
    Native* n = x.Find(hwnd);
    if (!n) {
        return;
    }
    const std::vector<unsigned long> data = NetWmIconData(sizes);
    // Deleting the property when there are no icons leaves the window manager to use its default.
    if (data.empty()) {
        XDeleteProperty(x.dpy, n->xid, x.netWmIcon);
    } else {
        XChangeProperty(x.dpy, n->xid, x.netWmIcon, XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(data.size()));
    }
    XFlush(x.dpy);
}

void X11WindowSystem::Activate(HWND hwnd) {
    Impl& x = *impl_;
    Native* n = x.Find(hwnd);
    if (!n) {
        return;
    }
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = n->xid;
    e.xclient.message_type = x.netActive;
    e.xclient.format = 32;
    e.xclient.data.l[0] = 2; // from a pager: allowed to take the focus from another program
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(x.dpy, x.root, False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
    XFlush(x.dpy);
}

void X11WindowSystem::Raise(HWND hwnd) {
    Impl& x = *impl_;
    if (Native* n = x.Find(hwnd)) {
        XMapRaised(x.dpy, n->xid);
        n->mapped = true;
        XFlush(x.dpy);
    }
}

// With owner_events False, every pointer event during the grab is reported to this window in its
// coordinates until ReleaseCapture. The grab's result is not checked.
void X11WindowSystem::SetCapture(HWND hwnd) {
    Impl& x = *impl_;
    if (Native* n = x.Find(hwnd)) {
        XGrabPointer(x.dpy, n->xid, False, ButtonPressMask | ButtonReleaseMask | PointerMotionMask,
                     GrabModeAsync, GrabModeAsync, None, None, CurrentTime);
        XFlush(x.dpy);
    }
}

// Keeps all key events on this window until UngrabKeyboard ends the client's keyboard grab.
void X11WindowSystem::GrabKeyboard(HWND hwnd) {
    Impl& x = *impl_;
    if (Native* n = x.Find(hwnd)) {
        XGrabKeyboard(x.dpy, n->xid, False, GrabModeAsync, GrabModeAsync, CurrentTime);
        XFlush(x.dpy);
    }
}

void X11WindowSystem::UngrabKeyboard() {
    XUngrabKeyboard(impl_->dpy, CurrentTime);
    XFlush(impl_->dpy);
}

void X11WindowSystem::ReleaseCapture() {
    XUngrabPointer(impl_->dpy, CurrentTime);
    XFlush(impl_->dpy);
}

void X11WindowSystem::SetCursor(HWND hwnd, CursorShape shape) {
    Impl& x = *impl_;
    if (Native* n = x.Find(hwnd)) {
        // The shape value indexes the seven cursors made in Open, so it must be below 7.
        XDefineCursor(x.dpy, n->xid, x.cursors[static_cast<int>(shape)]);
        XFlush(x.dpy);
    }
}

void X11WindowSystem::BeginMoveDrag(HWND hwnd, CPoint screen) {
    Impl& x = *impl_;
    Native* n = x.Find(hwnd);
    if (!n) {
        return;
    }
    // The window manager takes its own pointer grab for the drag, which a grab still held here
    // would block.
    XUngrabPointer(x.dpy, CurrentTime);
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = n->xid;
    e.xclient.message_type = x.moveResize;
    e.xclient.format = 32;
    // The root position is sent in device pixels, and l[3] names the button being held. l[4] 1
    // marks a normal application as the source.
    e.xclient.data.l[0] = screen.x * Scale();
    e.xclient.data.l[1] = screen.y * Scale();
    e.xclient.data.l[2] = 8; // move
    e.xclient.data.l[3] = Button1;
    e.xclient.data.l[4] = 1;
    XSendEvent(x.dpy, x.root, False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
    XFlush(x.dpy);
}

CRect X11WindowSystem::GetWorkArea(const CRect& logicalNear) {
    Impl& x = *impl_;
    const CRect near = ToDevice(logicalNear, Scale());
    CRect best(0, 0, DisplayWidth(x.dpy, x.screen), DisplayHeight(x.dpy, x.screen));
    int monitors = 0;
    // With get_active True, only active monitors are listed.
    if (XRRMonitorInfo* info = XRRGetMonitors(x.dpy, x.root, True, &monitors)) {
        int bestArea = -1;
        const CPoint center = near.CenterPoint();
        for (int i = 0; i < monitors; ++i) {
            const CRect m(info[i].x, info[i].y, info[i].x + info[i].width, info[i].y + info[i].height);
            const CRect overlap = CRect::Intersection(m, near);
            // The score is the overlap area, plus 1 when the monitor holds the rectangle's centre.
            // For two side-by-side 1920x1080 monitors and a rectangle (1900,0,2000,100), the left
            // scores 2000 and the right 8001. Starting bestArea at -1 lets the first monitor win
            // even with no overlap.
            const int area = overlap.Width() * overlap.Height() + (m.PtInRect(center) ? 1 : 0);
            if (area > bestArea) {
                bestArea = area;
                best = m;
            }
        }
        XRRFreeMonitors(info);
    }
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    // Only the first four values are read, which are the first desktop's work area across all
    // monitors. Intersecting it with the chosen monitor gives that monitor's usable part; if they
    // do not meet, the whole monitor is kept.
    if (XGetWindowProperty(x.dpy, x.root, x.netWorkarea, 0, 4, False, XA_CARDINAL, &type, &format, &count,
                           &after, &data) == Success &&
        data) {
        if (count >= 4) {
            // Xlib returns format-32 property items as longs.
            const long* v = reinterpret_cast<long*>(data);
            const CRect work(static_cast<int>(v[0]), static_cast<int>(v[1]), static_cast<int>(v[0] + v[2]),
                             static_cast<int>(v[1] + v[3]));
            const CRect both = CRect::Intersection(best, work);
            if (!both.IsRectEmpty()) {
                best = both;
            }
        }
        XFree(data);
    }
    return ToLogical(best, Scale());
}

void X11WindowSystem::SetProperty(HWND hwnd, const std::wstring& name, long value) {
    Impl& x = *impl_;
    if (Native* n = x.Find(hwnd)) {
        const std::string atom = ToUtf8(name);
        // Interns the name, creating the atom if needed, and stores one CARDINAL under it. A
        // window marked this way is what FindMarked looks for.
        XChangeProperty(x.dpy, n->xid, x.A(atom.c_str()), XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(&value), 1);
        XFlush(x.dpy);
    }
}

namespace {

// Top-level windows and, below each, the windows a window manager reparented.
void CollectWindows(Display* dpy, Window parent, int depth, std::vector<Window>& out) {
    Window rootReturn, parentReturn;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(dpy, parent, &rootReturn, &parentReturn, &children, &count)) {
        return;
    }
    for (unsigned i = 0; i < count; ++i) {
        out.push_back(children[i]);
        if (depth > 0) {
            CollectWindows(dpy, children[i], depth - 1, out);
        }
    }
    if (children) {
        XFree(children);
    }
}

// Returns the first window, in tree order, that carries a non-empty property named by marker, or 0
// when there is none.
Window FindMarked(Display* dpy, Window root, Atom marker) {
    std::vector<Window> all;
    // A depth of 2 collects three levels below the root: top-level windows, their children and
    // their grandchildren.
    CollectWindows(dpy, root, 2, all);
    for (Window w : all) {
        Atom type;
        int format;
        unsigned long count, after;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(dpy, w, marker, 0, 1, False, AnyPropertyType, &type, &format, &count, &after,
                               &data) == Success &&
            data) {
            // Freed before count is checked, since count is already copied out.
            XFree(data);
            if (count > 0) {
                return w;
            }
        }
    }
    return 0;
}

} // namespace

namespace {

// With an empty event mask, XSendEvent delivers only to the client that created target, so the
// message reaches the process owning the marked window and is read back in ProcessEvents. wParam
// and lParam travel as data.l items.
void SendVellumMessage(Display* dpy, Window target, Atom type, UINT msg, WPARAM wParam, LPARAM lParam) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = target;
    e.xclient.message_type = type;
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(msg);
    e.xclient.data.l[1] = static_cast<long>(wParam);
    e.xclient.data.l[2] = static_cast<long>(lParam);
    XSendEvent(dpy, target, False, NoEventMask, &e);
}

} // namespace

// Returns false only when no marked window is found; delivery itself is not confirmed.
bool X11WindowSystem::PostToMarkedWindow(const std::wstring& marker, UINT msg, WPARAM wParam, LPARAM lParam) {
    Impl& x = *impl_;
    const std::string name = ToUtf8(marker);
    const Window target = FindMarked(x.dpy, x.root, XInternAtom(x.dpy, name.c_str(), False));
    if (!target) {
        return false;
    }
    SendVellumMessage(x.dpy, target, x.vellumMessage, msg, wParam, lParam);
    XFlush(x.dpy);
    return true;
}

bool X11WindowSystem::ActivateMarkedWindow(const std::wstring& marker) {
    Impl& x = *impl_;
    const std::string name = ToUtf8(marker);
    const Window target = FindMarked(x.dpy, x.root, XInternAtom(x.dpy, name.c_str(), False));
    if (!target) {
        return false;
    }
    // The window's own process restores what it hid or minimised (when it accepts the request);
    // mapping, raising and asking the window manager to activate it work for any window.
    SendVellumMessage(x.dpy, target, x.vellumMessage, WM_USER_BRING_FORWARD, 0, 0);
    XMapRaised(x.dpy, target);
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = target;
    e.xclient.message_type = x.netActive;
    e.xclient.format = 32;
    // Source 2 lets the window manager move the focus to the other program's window.
    e.xclient.data.l[0] = 2;
    XSendEvent(x.dpy, x.root, False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
    XFlush(x.dpy);
    return true;
}

void X11WindowSystem::SetTextInputSpot(HWND hwnd, const CRect& caret) {
    Impl& x = *impl_;
    // The input method is used only from the event thread, as its header requires, so calls from
    // other threads are dropped.
    if (!IsEventThread()) {
        return;
    }
    if (Native* n = x.Find(hwnd)) {
        const CRect r = ToDevice(caret, Scale());
        // The method takes the baseline start, so the caret's bottom-left corner is passed in
        // device pixels.
        x.input->SetSpot(n->xid, r.left, r.bottom);
    }
}

// Reads only what is already queued and does not block. It returns the number of events addressed
// to windows of this system; filtered events and events for other windows are not counted.
int X11WindowSystem::ProcessEvents() {
    Impl& x = *impl_;
    const int scale = Scale();
    int handled = 0;
    while (XPending(x.dpy)) {
        XEvent e;
        XNextEvent(x.dpy, &e);
        // The input method sees every event first and keeps those it composes with.
        if (x.input->Filter(e)) {
            continue;
        }
        if (e.type == MappingNotify) {
            // Keys were given other symbols: lookups must not go on with the old table.
            XRefreshKeyboardMapping(&e.xmapping);
            continue;
        }
        const HWND hwnd = x.Handle(e.xany.window);
        if (!hwnd) {
            continue;
        }
        ++handled;
        switch (e.type) {
        case Expose:
            DeliverExpose(hwnd, ToLogical(CRect(e.xexpose.x, e.xexpose.y, e.xexpose.x + e.xexpose.width,
                                                e.xexpose.y + e.xexpose.height),
                                          scale));
            break;
        case ConfigureNotify: {
            const CRect r = x.ScreenRect(e.xconfigure.window);
            if (!r.IsRectEmpty()) {
                DeliverConfigure(hwnd, ToLogical(r, scale));
            }
            break;
        }
        case MotionNotify: {
            // Only the latest position of a burst matters.
            while (XCheckTypedWindowEvent(x.dpy, e.xmotion.window, MotionNotify, &e)) {
            }
            DeliverPointerMove(hwnd, ToLogical(CPoint(e.xmotion.x, e.xmotion.y), scale));
            break;
        }
        case ButtonPress:
        case ButtonRelease: {
            const CPoint p = ToLogical(CPoint(e.xbutton.x, e.xbutton.y), scale);
            const bool down = e.type == ButtonPress;
            switch (e.xbutton.button) {
            case Button1:
                DeliverButton(hwnd, 1, down, p);
                break;
            case Button2:
                DeliverButton(hwnd, 2, down, p);
                break;
            case Button3:
                DeliverButton(hwnd, 3, down, p);
                break;
            // Only presses count, so each wheel notch gives one step: button 4 is +WHEEL_DELTA and
            // button 5 is -WHEEL_DELTA.
            case Button4:
            case Button5:
                if (down) {
                    DeliverWheel(hwnd, e.xbutton.button == Button4 ? WHEEL_DELTA : -WHEEL_DELTA, p);
                }
                break;
            default:
                break;
            }
            break;
        }
        case LeaveNotify:
            // Crossings caused by grabs, such as SetCapture, are ignored so the pointer is not
            // reported as leaving.
            if (e.xcrossing.mode == NotifyNormal) {
                DeliverLeave(hwnd);
            }
            break;
        case KeyPress: {
            // Text committed without a key of its own (a method's conversion) arrives with keycode 0.
            const X11InputMethod::Typed typed = x.input->LookUp(e.xkey);
            // When the lookup gives no keysym, the unshifted symbol of the key is used.
            const KeySym sym = typed.keysym ? typed.keysym : XLookupKeysym(&e.xkey, 0);
            // Example: pressing the a key gives XK_a and L"a", so vk is 'A' and the character goes
            // with the key, with no separate text. A committed "日本" has keycode 0, so vk is 0 and
            // only DeliverText runs. The é keysym has no vk, so it also arrives as text.
            const UINT vk = e.xkey.keycode ? KeysymToVirtualKey(sym) : 0;
            const bool oneCharacter = typed.text.size() == 1;
            if (vk) {
                DeliverKey(hwnd, vk, true, oneCharacter ? typed.text[0] : 0);
            }
            if ((!vk || !oneCharacter) && !typed.text.empty()) {
                DeliverText(hwnd, typed.text);
            }
            break;
        }
        case KeyRelease: {
            KeySym sym = 0;
            char text[16] = {};
            // Releases type nothing, so the plain lookup is enough; it gives the keysym with
            // modifiers applied, and the unshifted symbol is used when it gives none.
            XLookupString(&e.xkey, text, sizeof text - 1, &sym, nullptr);
            if (const UINT vk = KeysymToVirtualKey(sym ? sym : XLookupKeysym(&e.xkey, 0))) {
                DeliverKey(hwnd, vk, false);
            }
            break;
        }
        case FocusIn:
            // The method's focus follows every focus change, whatever its mode.
            x.input->Focus(e.xfocus.window, true);
            DeliverActivation(hwnd, true);
            break;
        case FocusOut:
            x.input->Focus(e.xfocus.window, false);
            // Focus moves caused by grabs starting or ending (NotifyGrab, NotifyUngrab) do not
            // deactivate the window, so GrabKeyboard does not look like losing activation.
            if (e.xfocus.mode == NotifyNormal || e.xfocus.mode == NotifyWhileGrabbed) {
                DeliverActivation(hwnd, false);
            }
            break;
        case ClientMessage:
            if (e.xclient.message_type == x.wmProtocols &&
                static_cast<Atom>(e.xclient.data.l[0]) == x.wmDelete) {
                DeliverCloseRequest(hwnd);
            } else if (e.xclient.message_type == x.vellumMessage && e.xclient.format == 32) {
                DeliverForeignMessage(hwnd, static_cast<UINT>(e.xclient.data.l[0]),
                                      static_cast<WPARAM>(e.xclient.data.l[1]),
                                      static_cast<LPARAM>(e.xclient.data.l[2]));
            }
            break;
        case MapNotify:
            if (Native* n = x.Find(hwnd)) {
                // Keeps mapped in step with changes the window manager makes, such as iconifying,
                // so that SendState picks property or message correctly.
                n->mapped = true;
            }
            break;
        case UnmapNotify:
            if (Native* n = x.Find(hwnd)) {
                n->mapped = false;
            }
            break;
        default:
            break;
        }
    }
    return handled;
}

} // namespace vellum
