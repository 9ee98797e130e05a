/*
 * Reports a Wayland session when WAYLAND_DISPLAY is non-empty or XDG_SESSION_TYPE equals "wayland"
 * in any letter case.
 */
#include "app/lighting/screen/WaylandSession.h"

#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace kw {

bool WaylandSession() {
    const char* display = std::getenv("WAYLAND_DISPLAY");
    if (display && *display) {
        return true;
    }
    const char* type = std::getenv("XDG_SESSION_TYPE");
    return type && strcasecmp(type, "wayland") == 0;
}

} // namespace kw
