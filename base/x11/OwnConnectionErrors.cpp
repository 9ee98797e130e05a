/*
 * Keeps one process-wide list of watched displays and their error counts under a single lock. The
 * Xlib error handler is installed by the first WatchOwnErrors call. It adds one to a watched
 * display's count and sends errors from any other display to the handler it replaced.
 */
#include "base/x11/OwnConnectionErrors.h"

#include <mutex>
#include <utility>
#include <vector>

namespace kw {

namespace {

std::mutex g_errorLock;
std::vector<std::pair<Display*, int>> g_errorCounts;
XErrorHandler g_previousHandler = nullptr;

int OnXError(Display* dpy, XErrorEvent* error) {
    XErrorHandler previous = nullptr;
    {
        std::lock_guard guard(g_errorLock);
        for (auto& [display, count] : g_errorCounts) {
            if (display == dpy) {
                ++count;
                return 0;
            }
        }
        previous = g_previousHandler;
    }
    // The earlier handler is called after the lock is released, so a handler that never returns
    // cannot leave g_errorLock held.
    return previous ? previous(dpy, error) : 0;
}

} // namespace

void WatchOwnErrors(Display* dpy) {
    static std::once_flag installed;
    std::call_once(installed, [] {
        const XErrorHandler previous = XSetErrorHandler(OnXError);
        std::lock_guard guard(g_errorLock);
        g_previousHandler = previous;
    });
    std::lock_guard guard(g_errorLock);
    g_errorCounts.emplace_back(dpy, 0);
}

void ForgetOwnErrors(Display* dpy) {
    std::lock_guard guard(g_errorLock);
    std::erase_if(g_errorCounts, [dpy](const auto& entry) { return entry.first == dpy; });
}

int OwnErrorCount(Display* dpy) {
    std::lock_guard guard(g_errorLock);
    for (const auto& [display, count] : g_errorCounts) {
        if (display == dpy) {
            return count;
        }
    }
    return 0;
}

} // namespace kw
