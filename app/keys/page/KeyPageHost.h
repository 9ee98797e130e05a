#pragma once

// What the profile list and the key page ask of the rest of the program: the keyboard's stored
// keys are to be replaced by the current profile's (a device job, waited for), and the current
// profile's key functions are to take effect on the host. The program's implementation posts the
// job and runs the host route; tests record the calls.

namespace kw {

class KeyPageHost {
public:
    virtual ~KeyPageHost() = default;

    // Sends the current profile's key assignments to the keyboard and shows the wait dialog until
    // the worker is done. User-interface thread.
    virtual void PostKeyDownload() = 0;
    // Makes the current profile's key functions effective on the host. User-interface thread.
    virtual void ApplyProfile() = 0;
};

} // namespace kw
