/*
 * Docks the icon as an X window in an XEmbed system tray, serving its own Xlib connection on a
 * PollThread. Show stores the pictures and tooltip under the Client's lock, marks them changed,
 * starts the thread and wakes it. The X thread opens the display, asks the tray manager to dock
 * the window, then applies changes and handles events until stopped, and finally destroys the
 * window and closes the connection. Docking and clicks reach hostShows_ and the listener from that
 * thread.
 */
#include "app/shell/tray/XEmbedTray.h"

#include "base/PollThread.h"
#include "base/TextConvert.h"
#include "base/x11/OwnConnectionErrors.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cairo-xlib.h>
#include <cairo.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <mutex>

namespace kw {

namespace {

constexpr long kRequestDock = 0;  // SYSTEM_TRAY_REQUEST_DOCK
constexpr long kXEmbedMapped = 1; // XEMBED_MAPPED
// The window's side until the tray manager resizes it; after that Draw uses the size
// ConfigureNotify reported.
constexpr int kDefaultSide = 22;

} // namespace

struct XEmbedTray::Client {
    Client(XEmbedTray& owner, std::string display) : owner(owner), display(std::move(display)) {}
    ~Client() { Stop(); }

    void Start() {
        thread.Start([this] { Run(); });
    }
    void Stop() { thread.Stop(); }
    void Wake() { thread.Wake(); }

    // --- the X thread ---

    void Run() {
        // Empty means Xlib's default display. Without a connection the icon reports itself not
        // shown and the thread ends.
        dpy = XOpenDisplay(display.empty() ? nullptr : display.c_str());
        if (!dpy) {
            SetShown(false);
            return;
        }
        WatchOwnErrors(dpy);
        const int screen = DefaultScreen(dpy);
        root = RootWindow(dpy, screen);
        trayAtom = XInternAtom(dpy, ("_NET_SYSTEM_TRAY_S" + std::to_string(screen)).c_str(), False);
        opcodeAtom = XInternAtom(dpy, "_NET_SYSTEM_TRAY_OPCODE", False);
        managerAtom = XInternAtom(dpy, "MANAGER", False);
        // Lets the MANAGER messages that announce a new selection owner reach Handle.
        XSelectInput(dpy, root, StructureNotifyMask);

        Dock();
        Serve();
        owner.iconWindow_ = 0;
        owner.hostShows_ = false;
        if (icon) {
            XDestroyWindow(dpy, icon);
        }
        icon = 0; // a window of this connection only
        manager = None;
        // XSync waits for the server to process the requests above before the error watch is
        // dropped.
        XSync(dpy, False);
        ForgetOwnErrors(dpy);
        XCloseDisplay(dpy);
        dpy = nullptr;
    }

    void Serve() {
        // Each turn applies pending Show changes, flushes, drains queued events, then blocks until
        // the X socket or the wake descriptor is readable.
        while (!thread.Stopping()) {
            {
                std::lock_guard guard(lock);
                // Without a window the change stays pending; CreateIcon sets the name itself when
                // a window is made.
                if (changed && icon) {
                    changed = false;
                    UpdateName();
                    // Clearing the whole window with exposures on makes the server send Expose,
                    // and Handle then redraws with the new pictures.
                    XClearArea(dpy, icon, 0, 0, 0, 0, True);
                }
            }
            XFlush(dpy);
            while (XPending(dpy) > 0) {
                XEvent e;
                XNextEvent(dpy, &e);
                Handle(e);
            }
            pollfd fds[2] = {{ConnectionNumber(dpy), POLLIN, 0}, {thread.WakeFd(), POLLIN, 0}};
            if (poll(fds, 2, -1) < 0 && errno != EINTR) {
                return;
            }
            if (fds[1].revents & POLLIN) {
                thread.ClearWake();
            }
            if (fds[0].revents & (POLLHUP | POLLERR)) {
                SetShown(false); // the X server went away
                return;
            }
        }
    }

    // The icon's window, with its embedding information and name.
    void CreateIcon() {
        width = height = kDefaultSide;
        icon = XCreateSimpleWindow(dpy, root, 0, 0, kDefaultSide, kDefaultSide, 0, 0, 0);
        // ParentRelative lets the tray's own background show behind the icon's transparent pixels.
        XSetWindowBackgroundPixmap(dpy, icon, ParentRelative);
        XSelectInput(dpy, icon, ExposureMask | ButtonPressMask | StructureNotifyMask);
        // _XEMBED_INFO holds protocol version 0 and the mapped flag, asking the embedder to map
        // the window.
        const long info[2] = {0, kXEmbedMapped};
        const Atom xembedInfo = XInternAtom(dpy, "_XEMBED_INFO", False);
        XChangeProperty(dpy, icon, xembedInfo, xembedInfo, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(info), 2);
        owner.iconWindow_ = icon;
        {
            std::lock_guard guard(lock);
            // The name is set from the current tooltip right here, so a pending change need not be
            // applied again.
            changed = false;
            UpdateName();
        }
    }

    // Asks the tray manager, when there is one, to take the icon in.
    void Dock() {
        if (!icon) {
            CreateIcon();
        }
        // The manager is whoever owns the screen's tray selection; None means no tray runs yet,
        // and docking waits for its MANAGER announcement.
        manager = XGetSelectionOwner(dpy, trayAtom);
        if (manager == None) {
            SetShown(false);
            return;
        }
        // Watching the manager delivers its DestroyNotify, which marks the icon not shown.
        XSelectInput(dpy, manager, StructureNotifyMask);
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = manager;
        e.xclient.message_type = opcodeAtom;
        e.xclient.format = 32;
        e.xclient.data.l[0] = CurrentTime;
        e.xclient.data.l[1] = kRequestDock;
        e.xclient.data.l[2] = static_cast<long>(icon);
        XSendEvent(dpy, manager, False, NoEventMask, &e);
        XFlush(dpy);
    }

    void Handle(const XEvent& e) {
        switch (e.type) {
        case ClientMessage:
            if (e.xclient.window == root && e.xclient.message_type == managerAtom &&
                static_cast<Atom>(e.xclient.data.l[1]) == trayAtom) {
                Dock(); // a tray manager started
            }
            break;
        case DestroyNotify:
            if (e.xdestroywindow.window == manager && manager != None) {
                manager = None;
                SetShown(false);
            } else if (e.xdestroywindow.window == icon && icon) {
                // Gone with a tray manager that did not hand it back: a new one is made for the next.
                icon = 0;
                owner.iconWindow_ = 0;
                SetShown(false);
            }
            break;
        case ReparentNotify:
            if (e.xreparent.window == icon) {
                // The tray takes the window by reparenting it; a parent of root means it was
                // handed back.
                SetShown(e.xreparent.parent != root);
            }
            break;
        case ConfigureNotify:
            if (e.xconfigure.window == icon) {
                width = e.xconfigure.width;
                height = e.xconfigure.height;
            }
            break;
        case Expose:
            // A count of 0 marks the last Expose of a series, so a burst of exposures draws once.
            if (e.xexpose.window == icon && e.xexpose.count == 0) {
                Draw();
            }
            break;
        case ButtonPress:
            if (e.xbutton.window != icon) {
                break;
            }
            if (e.xbutton.button == Button1) {
                owner.listener_.OnTrayActivate();
            } else if (e.xbutton.button == Button3) {
                owner.listener_.OnTrayMenu(e.xbutton.x_root, e.xbutton.y_root);
            }
            break;
        default:
            break;
        }
    }

    void SetShown(bool shown) {
        owner.hostShows_ = shown;
        owner.listener_.OnTrayShown(shown);
    }

    // The window's name is the tooltip (lock held).
    void UpdateName() {
        Xutf8SetWMProperties(dpy, icon, tooltip.c_str(), tooltip.c_str(), nullptr, 0, nullptr, nullptr,
                             nullptr);
    }

    // The smallest picture that fills the window, scaled to it and centred.
    void Draw() {
        std::lock_guard guard(lock);
        if (!icon || pictures.empty() || width <= 0 || height <= 0) {
            return;
        }
        const int side = std::min(width, height);
        // Starts from the last picture, used when none covers the side, and moves to any covering
        // picture of smaller area: for a 24x24 window and pictures of 16, 22, 24 and 32 the 24 is
        // chosen.
        const TrayPixmap* best = &pictures.back();
        for (const TrayPixmap& p : pictures) {
            if (p.width >= side && p.height >= side && p.width * p.height < best->width * best->height) {
                best = &p;
            }
        }
        cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, best->width, best->height);
        unsigned char* data = cairo_image_surface_get_data(image);
        const int stride = cairo_image_surface_get_stride(image);
        for (int y = 0; y < best->height; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride);
            for (int x = 0; x < best->width; ++x) {
                const uint32_t p = best->argb[static_cast<size_t>(y) * best->width + x];
                const uint32_t a = p >> 24;
                // The image surface wants premultiplied pixels: c=128 at a=128 gives
                // (16384+127)/255 = 64.
                auto pre = [a](uint32_t c) { return (c * a + 127) / 255; };
                row[x] = a << 24 | pre((p >> 16) & 0xFF) << 16 | pre((p >> 8) & 0xFF) << 8 | pre(p & 0xFF);
            }
        }
        cairo_surface_mark_dirty(image);
        const int screen = DefaultScreen(dpy);
        cairo_surface_t* target =
            cairo_xlib_surface_create(dpy, icon, DefaultVisual(dpy, screen), width, height);
        cairo_t* cr = cairo_create(target);
        // Fits the picture's longer side to the window's shorter side and centres it: a 30x20
        // window with a 22x22 picture scales by 20/22 and shifts 5 pixels right, 0 down.
        const double scale = static_cast<double>(side) / std::max(best->width, best->height);
        cairo_translate(cr, (width - best->width * scale) / 2, (height - best->height * scale) / 2);
        cairo_scale(cr, scale, scale);
        cairo_set_source_surface(cr, image, 0, 0);
        cairo_paint(cr);
        cairo_destroy(cr);
        cairo_surface_flush(target);
        cairo_surface_destroy(target);
        cairo_surface_destroy(image);
    }

    XEmbedTray& owner;
    const std::string display;

    // Shared with the other threads.
    std::mutex lock;
    std::vector<TrayPixmap> pictures;
    std::string tooltip;
    bool changed = false;

    PollThread thread;

    // The X thread's own.
    Display* dpy = nullptr;
    Window root = 0;
    Window icon = 0;
    Window manager = 0;
    Atom trayAtom = 0, opcodeAtom = 0, managerAtom = 0;
    int width = kDefaultSide;
    int height = kDefaultSide;
};

XEmbedTray::XEmbedTray(TrayListener& listener, std::string display)
    : listener_(listener), client_(std::make_unique<Client>(*this, std::move(display))) {}

XEmbedTray::~XEmbedTray() {
    // The X thread writes to this object's members and calls the listener, so it is stopped before
    // anything else.
    client_->Stop();
}

void XEmbedTray::Show(std::vector<TrayPixmap> pictures, const std::wstring& tooltip) {
    {
        std::lock_guard guard(client_->lock);
        client_->pictures = std::move(pictures);
        client_->tooltip = ToUtf8(tooltip);
        client_->changed = true;
    }
    // Wake makes Serve's poll return so the change is applied at once.
    client_->Start();
    client_->Wake();
}

void XEmbedTray::Remove() {
    // Stopping the thread ends Serve, after which Run destroys the window and closes the
    // connection.
    client_->Stop();
    hostShows_ = false;
}

} // namespace kw
