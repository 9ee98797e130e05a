#pragma once

// Whether the desktop session is a Wayland one (WAYLAND_DISPLAY set and not empty, or
// XDG_SESSION_TYPE=wayland). There the X server sees only the windows of X programs, so a capture
// through it does not show the screen.

namespace kw {

bool WaylandSession();

} // namespace kw
