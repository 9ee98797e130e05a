/*
 * Grabs the whole keyboard on its own connection to the X server and reads raw key presses and
 * releases on a worker thread, turning each into a virtual key for the sink. Start sets up the
 * connection, the grab, the event mask and a wake pipe, then hands the connection to Run, which
 * owns it until it ends. Stop writes one byte into the pipe, joins the thread and closes the pipe.
 * The thread reads sink_ without the mutex, which holds because sink_ changes only before the
 * thread starts and after it is joined.
 */
#include "app/keys/X11KeyCapture.h"

#include "app/device/hostroute/HidUsageTable.h"
#include "app/keys/KeyNames.h"

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <array>
#include <chrono>

namespace kw {

namespace {

// With 20 tries 10 ms apart, a start waits about 200 ms in all before it gives up on a keyboard
// held elsewhere.
constexpr int kGrabTries = 20; // another program's grab often ends within a moment
constexpr auto kGrabPause = std::chrono::milliseconds(10);

} // namespace

// Goes from the evdev code to its HID usage, then from that usage to a virtual key.
int X11KeyCapture::VirtualKeyFromEvdev(int code) {
    return VirtualKeyFromKeyCode(UsageFromEvdevCode(code));
}

X11KeyCapture::~X11KeyCapture() {
    Stop();
}

// Returns false so that each failing path in Start can be a single return.
bool X11KeyCapture::Fail(const std::string& why) {
    failure_ = why;
    return false;
}

bool X11KeyCapture::Start(Sink sink) {
    std::lock_guard lock(mutex_);
    if (running_) {
        return Fail("a capture is running already");
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        return Fail("no X display");
    }
    int opcode = 0, event = 0, error = 0;
    // Asks for XInput 2.2; any result other than Success from the version query fails the start
    // like a missing extension.
    int major = 2, minor = 2;
    if (!XQueryExtension(display, "XInputExtension", &opcode, &event, &error) ||
        XIQueryVersion(display, &major, &minor) != Success) {
        XCloseDisplay(display);
        return Fail("the X server has no XInput 2");
    }
    const Window root = DefaultRootWindow(display);
    int grab = GrabNotViewable;
    for (int i = 0; i < kGrabTries; ++i) {
        grab = XGrabKeyboard(display, root, False, GrabModeAsync, GrabModeAsync, CurrentTime);
        if (grab == GrabSuccess) {
            break;
        }
        std::this_thread::sleep_for(kGrabPause);
    }
    if (grab != GrabSuccess) {
        XCloseDisplay(display);
        return Fail("another program holds the keyboard");
    }
    unsigned char mask[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(mask, XI_RawKeyPress);
    XISetMask(mask, XI_RawKeyRelease);
    // Every device: the server reports raw events for the physical (and XTest) keyboards; a key
    // reported twice is one press to the recording, which ignores a press of a held key.
    XIEventMask events{XIAllDevices, static_cast<int>(sizeof(mask)), mask};
    XISelectEvents(display, root, &events, 1);
    // Flushes the grab and the event selection to the server before the thread starts reading.
    XSync(display, False);
    if (pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) {
        XUngrabKeyboard(display, CurrentTime);
        XCloseDisplay(display);
        return Fail("no pipe");
    }
    failure_.clear();
    sink_ = std::move(sink);
    running_ = true;
    // The thread gets the pipe's read end by value, along with the display, which only it touches
    // from here on.
    thread_ = std::thread([this, display, opcode, wakeRead = wake_[0]] { Run(display, opcode, wakeRead); });
    return true;
}

void X11KeyCapture::Run(void* handle, int opcode, int wakeRead) {
    auto* display = static_cast<Display*>(handle);
    const int fd = ConnectionNumber(display);
    for (;;) {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            XGenericEventCookie* cookie = &event.xcookie;
            if (cookie->type != GenericEvent || cookie->extension != opcode ||
                !XGetEventData(display, cookie)) {
                continue;
            }
            if (cookie->evtype == XI_RawKeyPress || cookie->evtype == XI_RawKeyRelease) {
                const auto* raw = static_cast<const XIRawEvent*>(cookie->data);
                CapturedKey key;
                key.virtualKey = VirtualKeyFromEvdev(raw->detail - 8); // X key codes are evdev codes + 8
                key.press = cookie->evtype == XI_RawKeyPress;
                key.time = std::chrono::milliseconds(raw->time);
                if (key.virtualKey != 0 && sink_) {
                    sink_(key);
                }
            }
            XFreeEventData(display, cookie);
        }
        // The wait has no timeout. It ends when the server sends data, when the connection fails,
        // or when Stop writes into the wake pipe. An interrupted poll loops back.
        pollfd fds[2] = {{fd, POLLIN, 0}, {wakeRead, POLLIN, 0}};
        if (poll(fds, 2, -1) < 0 && errno != EINTR) {
            break;
        }
        if (fds[1].revents != 0 || (fds[0].revents & (POLLERR | POLLHUP)) != 0) {
            break;
        }
    }
    // The ungrab and close happen on this thread after the loop, so two threads never use the
    // display.
    XUngrabKeyboard(display, CurrentTime);
    XCloseDisplay(display);
}

void X11KeyCapture::Stop() {
    std::lock_guard lock(mutex_);
    if (!running_) {
        return;
    }
    const char wake = 1;
    // The byte's value does not matter; any readable data on the pipe ends Run's loop.
    [[maybe_unused]] const ssize_t written = write(wake_[1], &wake, 1);
    if (thread_.joinable()) {
        thread_.join();
    }
    close(wake_[0]);
    close(wake_[1]);
    wake_[0] = wake_[1] = -1;
    sink_ = nullptr;
    running_ = false;
}

bool X11KeyCapture::Running() const {
    return running_;
}

std::string X11KeyCapture::Failure() const {
    std::lock_guard lock(mutex_);
    return failure_;
}

} // namespace kw
