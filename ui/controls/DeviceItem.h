#pragma once

// One keyboard of a CDeviceCtrl list: its name, the caller's values, its state and the row it was last
// drawn in.

#include "ui/framework/Geometry.h"

#include <string>

namespace vellum {

struct DeviceItem {
    enum State : int { kHidden = 0, kConnected = 1, kListed = 2 };

    std::wstring name;
    // Kept for the caller; the list does not read them.
    int value1 = 0;
    int value2 = 0;
    // The caller's key for the item (the program passes the keyboard's device type).
    int type = 0;
    int state = kHidden;
    bool listed = false;
    // The row relative to the control, as the last paint that drew the item left it; empty until then.
    CRect rect;
};

} // namespace vellum
