#pragma once

// X errors on connections a part of the program opened for itself (a tray icon, a screen grabber)
// are that part's to see: they are counted here instead of reaching the process's other handler,
// which may end the program. Errors on every other connection go on to that handler. Any thread.

#include <X11/Xlib.h>

namespace kw {

// From now on errors on `dpy` are counted, not passed on. The handler is installed on first use.
void WatchOwnErrors(Display* dpy);
// Before `dpy` is closed.
void ForgetOwnErrors(Display* dpy);
// How many errors `dpy` has had since it was watched (0 when not watched).
int OwnErrorCount(Display* dpy);

} // namespace kw
