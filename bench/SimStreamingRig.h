#pragma once

// What the streaming benchmarks share: the simulated family-A keyboard on its cable, a window that
// always shows the lighting page, and a key grid of 6 rows × 21 keys, each key with its own index.

#include "app/device/link/WorkerWindow.h"
#include "app/device/product/ProductTypes.h"

namespace kw {

inline ModeEntry SimCableA() {
    ModeEntry entry;
    entry.device_type = 101;
    entry.vid = 0x1209;
    entry.pid = 0x0004;
    entry.hid_interface = L"VID_1209&PID_0004&MI_02";
    return entry;
}

struct ShownWindow : WorkerWindow {
    bool LightingPageShown() override { return true; }
};

inline DeviceDefinition SimGridLayout() {
    DeviceDefinition layout;
    layout.rowCount = 6;
    layout.colCount = 21;
    for (int row = 0; row < 6; ++row) {
        for (int column = 0; column < 21; ++column) {
            KeyItem key;
            key.code = 1 + row * 21 + column;
            layout.keys.push_back(key);
            layout.colourIndex[key.code] = key.code - 1;
            layout.grid[row][column] = static_cast<uint8_t>(key.code);
        }
    }
    return layout;
}

} // namespace kw
