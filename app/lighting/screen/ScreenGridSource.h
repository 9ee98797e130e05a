#pragma once

// Where the screen thread takes its pictures from: one capture reduced to the 18 × 6 grid. The X11
// grabber in the program, a fake one in tests. Used on one thread only.

#include "app/lighting/screen/ScreenGrid.h"

namespace kw {

class ScreenGridSource {
public:
    virtual ~ScreenGridSource() = default;
    // False when nothing could be captured; `grid` is left alone then.
    virtual bool Capture(ScreenGrid& grid) = 0;
};

} // namespace kw
