#include "app/lighting/screen/ScreenGrabber.h"

#include "base/x11/OwnConnectionErrors.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xrandr.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <bit>
#include <mutex>
#include <string>
#include <vector>

namespace kw {

namespace {

// Shared memory reaches the server only when it runs on this machine: a display named ":N" or
// "unix:N" (or a socket path). "host:N" and "localhost:N" go over TCP, to a server that may be
// elsewhere (an ssh-forwarded display), whose segment of the same id would be another one.
bool LocalDisplay(const char* name) {
    const std::string display = name ? name : "";
    return display.starts_with(":") || display.starts_with("unix:") || display.starts_with("/");
}

struct Rect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

} // namespace

struct ScreenGrabber::X {
    ~X() {
        DropSegment();
        if (dpy) {
            ForgetOwnErrors(dpy);
            XCloseDisplay(dpy);
        }
    }

    // The primary monitor, else the only monitor, else the root window.
    Rect Monitor() {
        Rect rect{0, 0, DisplayWidth(dpy, screen), DisplayHeight(dpy, screen)};
        if (!randr) {
            return rect;
        }
        int count = 0;
        XRRMonitorInfo* monitors = XRRGetMonitors(dpy, root, True, &count);
        if (!monitors) {
            return rect;
        }
        const XRRMonitorInfo* chosen = count == 1 ? &monitors[0] : nullptr;
        for (int i = 0; i < count; ++i) {
            if (monitors[i].primary) {
                chosen = &monitors[i];
            }
        }
        if (chosen && chosen->width > 0 && chosen->height > 0) {
            // Kept inside the root window: a capture beyond it is refused by the server.
            const int left = std::clamp(chosen->x, 0, rect.width - 1);
            const int top = std::clamp(chosen->y, 0, rect.height - 1);
            rect = Rect{left, top, std::min(chosen->width, rect.width - left),
                        std::min(chosen->height, rect.height - top)};
        }
        XRRFreeMonitors(monitors);
        return rect;
    }

    // A shared image of `width` × `height`, kept while the size stays; false when the server
    // cannot attach a segment (shared memory is then given up for this connection).
    bool Segment(int width, int height) {
        if (image && image->width == width && image->height == height) {
            return true;
        }
        DropSegment();
        image = XShmCreateImage(dpy, DefaultVisual(dpy, screen),
                                static_cast<unsigned>(DefaultDepth(dpy, screen)), ZPixmap, nullptr, &segment,
                                static_cast<unsigned>(width), static_cast<unsigned>(height));
        if (!image) {
            shared = false;
            return false;
        }
        segment.shmid =
            shmget(IPC_PRIVATE, static_cast<size_t>(image->bytes_per_line) * image->height, IPC_CREAT | 0600);
        if (segment.shmid < 0) {
            DropSegment();
            shared = false;
            return false;
        }
        segment.shmaddr = static_cast<char*>(shmat(segment.shmid, nullptr, 0));
        if (segment.shmaddr == reinterpret_cast<char*>(-1)) {
            segment.shmaddr = nullptr;
            DropSegment();
            shared = false;
            return false;
        }
        image->data = segment.shmaddr;
        segment.readOnly = False;
        const int errors = OwnErrorCount(dpy);
        const bool attached = XShmAttach(dpy, &segment) && (XSync(dpy, False), OwnErrorCount(dpy) == errors);
        // Removed now: the segment goes as soon as both sides have let go of it, also if this
        // process ends without a word.
        shmctl(segment.shmid, IPC_RMID, nullptr);
        if (!attached) {
            DropSegment();
            shared = false;
            return false;
        }
        this->attached = true;
        return true;
    }

    void DropSegment() {
        if (attached) {
            XShmDetach(dpy, &segment);
            XSync(dpy, False);
            attached = false;
        }
        if (segment.shmaddr) {
            shmdt(segment.shmaddr);
            segment.shmaddr = nullptr;
        }
        if (image) {
            image->data = nullptr; // not Xlib's to free
            XDestroyImage(image);
            image = nullptr;
        }
        segment.shmid = -1;
    }

    // 32 bits a pixel in this machine's byte order: the layout the reduction reads. Others are not
    // found on today's displays.
    static bool Readable(const XImage* picture) {
        return picture->bits_per_pixel == 32 &&
               picture->byte_order == (std::endian::native == std::endian::little ? LSBFirst : MSBFirst);
    }
    static ScreenPixels Pixels(const XImage* picture) {
        ScreenPixels pixels;
        pixels.data = reinterpret_cast<const uint8_t*>(picture->data);
        pixels.width = picture->width;
        pixels.height = picture->height;
        pixels.bytesPerLine = picture->bytes_per_line;
        pixels.redMask = static_cast<uint32_t>(picture->red_mask);
        pixels.greenMask = static_cast<uint32_t>(picture->green_mask);
        pixels.blueMask = static_cast<uint32_t>(picture->blue_mask);
        return pixels;
    }

    Display* dpy = nullptr;
    int screen = 0;
    Window root = 0;
    bool randr = false;
    bool shared = false; // MIT-SHM usable on this connection
    XShmSegmentInfo segment{0, -1, nullptr, False};
    XImage* image = nullptr;
    bool attached = false;
    bool usedShared = false;
    static constexpr int kSharedFailuresMax = 3;
    int sharedFailures = 0; // shared captures refused in a row
    Rect last;
};

std::unique_ptr<ScreenGrabber> ScreenGrabber::Open(const std::string& display, bool sharedMemory) {
    auto x = std::make_unique<X>();
    x->dpy = XOpenDisplay(display.empty() ? nullptr : display.c_str());
    if (!x->dpy) {
        return nullptr;
    }
    WatchOwnErrors(x->dpy);
    x->screen = DefaultScreen(x->dpy);
    x->root = RootWindow(x->dpy, x->screen);
    int event = 0, error = 0, major = 0, minor = 0;
    x->randr = XRRQueryExtension(x->dpy, &event, &error) && XRRQueryVersion(x->dpy, &major, &minor) &&
               (major > 1 || (major == 1 && minor >= 5));
    x->shared = sharedMemory && XShmQueryExtension(x->dpy) && LocalDisplay(DisplayString(x->dpy));
    return std::unique_ptr<ScreenGrabber>(new ScreenGrabber(std::move(x)));
}

ScreenGrabber::ScreenGrabber(std::unique_ptr<X> x) : x_(std::move(x)) {}

ScreenGrabber::~ScreenGrabber() = default;

bool ScreenGrabber::Capture(ScreenGrid& grid) {
    X& x = *x_;
    const Rect rect = x.Monitor();
    x.last = rect;
    if (rect.width <= 0 || rect.height <= 0) {
        return false;
    }
    if (x.shared && x.Segment(rect.width, rect.height)) {
        const int errors = OwnErrorCount(x.dpy);
        if (XShmGetImage(x.dpy, x.root, x.image, rect.x, rect.y, AllPlanes) &&
            OwnErrorCount(x.dpy) == errors) {
            x.usedShared = true;
            x.sharedFailures = 0;
            return X::Readable(x.image) && GridReduction::Reduce(X::Pixels(x.image), grid);
        }
        // Once may be the screen changing under the request: the next capture asks again. A server
        // that keeps refusing gets the plain requests from now on.
        if (++x.sharedFailures >= X::kSharedFailuresMax) {
            x.DropSegment();
            x.shared = false;
        }
        return false;
    }
    // Without shared memory every byte crosses the connection: only the lines the reduction reads
    // are fetched (under 50 of them, a strip each), not the whole screen.
    x.usedShared = false;
    const std::vector<int> lines = GridReduction::SampleLines(rect.height);
    std::vector<XImage*> strips;
    std::vector<const uint8_t*> starts(static_cast<size_t>(rect.height), nullptr);
    bool fetched = true;
    for (const int line : lines) {
        XImage* strip = XGetImage(x.dpy, x.root, rect.x, rect.y + line, static_cast<unsigned>(rect.width), 1,
                                  AllPlanes, ZPixmap);
        if (!strip) {
            fetched = false;
            break;
        }
        strips.push_back(strip);
        starts[static_cast<size_t>(line)] = reinterpret_cast<const uint8_t*>(strip->data);
    }
    bool reduced = false;
    if (fetched && !strips.empty() && X::Readable(strips.front())) {
        ScreenPixels pixels = X::Pixels(strips.front());
        pixels.height = rect.height;
        pixels.lines = starts;
        reduced = GridReduction::Reduce(pixels, grid);
    }
    for (XImage* strip : strips) {
        XDestroyImage(strip);
    }
    return reduced;
}

bool ScreenGrabber::UsesSharedMemory() const {
    return x_->usedShared;
}

int ScreenGrabber::Width() const {
    return x_->last.width;
}

int ScreenGrabber::Height() const {
    return x_->last.height;
}

} // namespace kw
