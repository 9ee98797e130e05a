#pragma once

// Captures the primary monitor of an X display and reduces it to the 18 × 6 grid. The monitor's
// rectangle comes from RandR (the whole root window when RandR names no primary monitor and not
// exactly one monitor). The picture is taken with MIT-SHM into a shared segment kept from one
// capture to the next (made anew when the rectangle changes size); without MIT-SHM (a remote display,
// or a server without it) with plain XGetImage requests for just the lines the reduction reads.
//
// The grabber opens its own display connection and must be used on one thread only.

#include "app/lighting/screen/GridReduction.h"
#include "app/lighting/screen/ScreenGridSource.h"

#include <memory>
#include <string>

namespace kw {

class ScreenGrabber : public ScreenGridSource {
public:
    // Null when the display cannot be opened (`display` empty: $DISPLAY). `sharedMemory` false
    // takes the plain XGetImage road even where MIT-SHM would do.
    static std::unique_ptr<ScreenGrabber> Open(const std::string& display = {}, bool sharedMemory = true);
    ~ScreenGrabber() override;

    bool Capture(ScreenGrid& grid) override;

    // What the last capture used (for tests and the command line).
    bool UsesSharedMemory() const;
    int Width() const;
    int Height() const;

private:
    struct X;
    explicit ScreenGrabber(std::unique_ptr<X> x);
    std::unique_ptr<X> x_;
};

} // namespace kw
