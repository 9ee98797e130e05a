/*
 * Keeps every Xlib call on the thread running Serve: GetText, SetText and Clear hand their work to
 * it through Call and wait, while between those tasks the thread answers other programs' requests
 * for the text this process owns. Connection holds the display, a hidden 1×1 window used as
 * selection owner and requestor, the interned atoms and the owned text. When the display or the
 * eventfd cannot be opened, connection_ stays empty; GetText and SetText then return false and
 * Clear does nothing.
 */
#include "base/clipboard/X11Clipboard.h"

#include "base/TextConvert.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <cstdint>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace kw {

struct X11Clipboard::Connection {
    Display* display = nullptr;
    Window window = 0;
    Atom clipboard = 0;
    Atom utf8 = 0;
    Atom targets = 0;
    Atom property = 0;
    bool owner = false;
    std::string text; // what we offer while we own the selection

    ~Connection() {
        if (display != nullptr) {
            if (window != 0)
                XDestroyWindow(display, window);
            XCloseDisplay(display);
        }
    }

    void Answer(const XSelectionRequestEvent& request) {
        XSelectionEvent reply{};
        reply.type = SelectionNotify;
        reply.display = request.display;
        reply.requestor = request.requestor;
        reply.selection = request.selection;
        reply.target = request.target;
        reply.time = request.time;
        reply.property = None;
        // A requestor that names no property gets the data in a property named after the target.
        const Atom property = request.property != None ? request.property : request.target;
        if (owner && request.selection == clipboard) {
            if (request.target == targets) {
                // Lists the formats the text can be asked for: three atoms, format 32.
                const Atom offered[] = {targets, utf8, XA_STRING};
                XChangeProperty(display, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(offered), 3);
                reply.property = property;
            } else if (request.target == utf8 || request.target == XA_STRING) {
                XChangeProperty(display, request.requestor, property, request.target, 8, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(text.data()),
                                static_cast<int>(text.size()));
                reply.property = property;
            }
        }
        // Sent in every case because the requestor waits for a SelectionNotify; a property of None
        // tells it the request was refused.
        XSendEvent(display, request.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
        XFlush(display);
    }

    // Handles one event; true when it was the answer to our own read.
    bool Handle(XEvent& event) {
        switch (event.type) {
        case SelectionRequest:
            Answer(event.xselectionrequest);
            return false;
        case SelectionClear:
            if (event.xselectionclear.selection == clipboard) {
                owner = false;
                text.clear();
            }
            return false;
        case SelectionNotify:
            // Only the answer to this window's own XConvertSelection counts; Read then checks its
            // property.
            return event.xselection.selection == clipboard && event.xselection.requestor == window;
        default:
            return false;
        }
    }

    // Whether we own the selection, asked of the server: the SelectionClear telling us that
    // another program took it may still be on its way.
    bool StillOwner() {
        if (owner && XGetSelectionOwner(display, clipboard) != window) {
            owner = false;
            text.clear();
        }
        return owner;
    }

    bool Read(std::string& result) {
        if (StillOwner()) {
            result = text;
            return true;
        }
        // With no owner there is nothing to convert, so the read ends at once instead of waiting
        // out the time-out.
        if (XGetSelectionOwner(display, clipboard) == None)
            return false;
        // Asks the owner to store the text as UTF8_STRING in this window's property; the answer
        // arrives as a SelectionNotify.
        XConvertSelection(display, clipboard, utf8, property, window, CurrentTime);
        XFlush(display);
        const auto deadline = std::chrono::steady_clock::now() + kReadTimeout;
        while (std::chrono::steady_clock::now() < deadline) {
            // SelectionRequest events from other programs that arrive while waiting are still
            // answered through Handle.
            while (XPending(display) > 0) {
                XEvent event;
                XNextEvent(display, &event);
                if (!Handle(event))
                    continue;
                if (event.xselection.property == None)
                    return false;
                return TakeProperty(result);
            }
            pollfd fd{ConnectionNumber(display), POLLIN, 0};
            // Clamped below to at least 1 ms, since a negative time-out would make poll wait
            // without end.
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            ::poll(&fd, 1, static_cast<int>(std::max<int64_t>(left.count(), 1)));
        }
        return false;
    }

    bool TakeProperty(std::string& result) {
        Atom type = None;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        // True deletes the property once read, so the next read starts empty; 0x7FFFFFFF asks for
        // the whole value.
        const int status = XGetWindowProperty(display, window, property, 0, 0x7FFFFFFF, True, AnyPropertyType,
                                              &type, &format, &items, &after, &data);
        bool ok = false;
        // Large texts come in parts (INCR); those are not read.
        if (status == Success && data != nullptr && format == 8 && (type == utf8 || type == XA_STRING)) {
            result.assign(reinterpret_cast<const char*>(data), items);
            ok = true;
        }
        if (data != nullptr)
            XFree(data);
        return ok;
    }

    bool Own(const std::string& newText) {
        text = newText;
        XSetSelectionOwner(display, clipboard, window, CurrentTime);
        // Read back from the server, since XSetSelectionOwner does not report whether it
        // succeeded.
        owner = XGetSelectionOwner(display, clipboard) == window;
        XFlush(display);
        return owner;
    }

    void Release() {
        if (StillOwner()) // never clears what another program put there since
            XSetSelectionOwner(display, clipboard, None, CurrentTime);
        owner = false;
        text.clear();
        XFlush(display);
    }
};

X11Clipboard::X11Clipboard(const char* display) {
    auto connection = std::make_unique<Connection>();
    connection->display = XOpenDisplay(display);
    if (connection->display == nullptr)
        return;
    Display* d = connection->display;
    connection->window = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
    connection->clipboard = XInternAtom(d, "CLIPBOARD", False);
    connection->utf8 = XInternAtom(d, "UTF8_STRING", False);
    connection->targets = XInternAtom(d, "TARGETS", False);
    connection->property = XInternAtom(d, "KEYWRIGHT_CLIPBOARD", False);
    wakeFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wakeFd_ < 0)
        return;
    connection_ = std::move(connection);
    // Started last, so Serve runs only once connection_ and wakeFd_ are both set.
    thread_ = std::thread([this] { Serve(); });
}

X11Clipboard::~X11Clipboard() {
    if (thread_.joinable()) {
        {
            std::lock_guard lock(mutex_);
            // Set under mutex_, which Serve holds while testing it; the eventfd write then wakes
            // its poll, and the join comes before wakeFd_ is closed.
            stopping_ = true;
        }
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(wakeFd_, &one, sizeof(one));
        thread_.join();
    }
    if (wakeFd_ >= 0)
        ::close(wakeFd_);
}

void X11Clipboard::Call(const std::function<void()>& task) {
    if (!connection_)
        return;
    // finished and task live on this stack; they stay valid because this call waits until the
    // queued lambda has set finished.
    bool finished = false;
    std::unique_lock lock(mutex_);
    tasks_.push_back([&] {
        task();
        // Set under mutex_ so the waiter cannot test the flag between the change and the
        // notification.
        std::lock_guard doneLock(mutex_);
        finished = true;
        done_.notify_all();
    });
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(wakeFd_, &one, sizeof(one));
    // The wait releases mutex_, which lets Serve take the queue.
    done_.wait(lock, [&] { return finished; });
}

void X11Clipboard::Serve() {
    Display* display = connection_->display;
    for (;;) {
        std::deque<std::function<void()>> tasks;
        {
            std::lock_guard lock(mutex_);
            if (stopping_)
                break;
            // Tasks run outside the lock because each one locks mutex_ when it finishes, which a
            // held std::mutex would not allow.
            tasks.swap(tasks_);
        }
        for (auto& task : tasks)
            task();
        // Xlib may already hold events read from the socket, which poll would not report, so they
        // are handled before waiting.
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            connection_->Handle(event);
        }
        pollfd fds[2] = {{ConnectionNumber(display), POLLIN, 0}, {wakeFd_, POLLIN, 0}};
        ::poll(fds, 2, -1);
        // Reading resets the eventfd counter, so several queued wake-ups cost one pass.
        if (fds[1].revents & POLLIN) {
            uint64_t count = 0;
            [[maybe_unused]] const ssize_t got = ::read(wakeFd_, &count, sizeof(count));
        }
    }
    // Gives up ownership before the connection is closed.
    connection_->Release();
}

bool X11Clipboard::GetText(std::wstring& text) {
    bool ok = false;
    std::string utf8;
    Call([&] { ok = connection_->Read(utf8); });
    if (ok)
        text = kw::FromUtf8(utf8);
    return ok;
}

bool X11Clipboard::SetText(const std::wstring& text) {
    bool ok = false;
    const std::string utf8 = kw::ToUtf8(text);
    Call([&] { ok = connection_->Own(utf8); });
    return ok;
}

void X11Clipboard::Clear() {
    Call([&] { connection_->Release(); });
}

} // namespace kw
