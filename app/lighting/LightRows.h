#pragma once

// The lighting rows of a keyboard model in the store: one row per lighting mode of its layout,
// created with the layout's defaults the first time.

#include "app/device/product/ProductTypes.h"
#include "app/store/ConfigStore.h"

#include <functional>
#include <map>
#include <vector>

namespace kw {

// A row for each mode of `layout` that `profile` has no row for, in list order, with the default
// brightness and speed, direction 2 for device types 200 to 299 (else 0), colourful, colour index 0
// and red; when rows were added and the profile has no active mode, the layout's default mode
// becomes the active one. Rows that exist are left as they are. All in one transaction, so
// processes and threads creating the rows at once leave one row per mode. True when the profile
// has its rows afterwards; false, adding nothing, when the store cannot be read or written.
bool CreateLightRows(ConfigStore& store, int profile, const DeviceDefinition& layout, int deviceType);

// What a change of one lighting mode came to.
enum class ModeChange { Stored, NoSuchMode, Failed };

// The light page's and `light set`'s change of a mode, in one transaction: the rows are created
// when missing, `change` edits the row of (`profile`, `mode`), which is written back and becomes
// the active mode. `row` receives the stored row. Nothing is stored unless the result is Stored.
ModeChange StoreLightMode(ConfigStore& store, int profile, const DeviceDefinition& layout, int deviceType,
                          int mode, const std::function<void(LightRecord&)>& change, LightRecord& row);

// Replaces the colours of lighting set `lightSet` with one row per key of `keys`: the colour
// `painted` gives the key, else the colour the key had (0 when it had none). `rows` receives the
// stored rows in key order. False, leaving the old colours, when they could not be read or stored.
bool StoreKeyColours(ConfigStore& store, int profile, int lightSet, const std::vector<KeyItem>& keys,
                     const std::map<int, int>& painted, std::vector<KeyLightRecord>& rows);

// The direction values of a device type: 1 left, 2 right for 200 to 299; 0 left, 1 right otherwise.
int LeftDirection(int deviceType);
int RightDirection(int deviceType);

} // namespace kw
