#include "app/lighting/LightRows.h"

#include "app/device/link/CommandFrames.h"
#include "app/store/SQLiteAutoTransaction.h"

namespace kw {

int LeftDirection(int deviceType) {
    return NumbersDirectionsFromOne(deviceType) ? 1 : 0;
}

int RightDirection(int deviceType) {
    return NumbersDirectionsFromOne(deviceType) ? 2 : 1;
}

bool CreateLightRows(ConfigStore& store, int profile, const DeviceDefinition& layout, int deviceType) {
    // Checking for the rows and adding them is one transaction: another process or thread doing
    // the same waits for it and then finds the rows.
    std::lock_guard lock(store.StoreLock());
    SQLiteAutoTransaction transaction(&store);
    if (!transaction.IsBegun()) {
        return false;
    }
    bool created = false;
    for (const LightModeEntry& entry : layout.lightModes) {
        LightRecord existing;
        const RowRead found = store.GetLightMode(profile, entry.mode, existing);
        if (found == RowRead::Failed) {
            return false;
        }
        if (found == RowRead::Found) {
            continue;
        }
        LightRecord row;
        row.profile = profile;
        row.name = entry.name;
        row.mode = entry.mode;
        row.config_func = entry.attribute;
        row.brightness = layout.defaultBrightness;
        row.speed = layout.defaultSpeed;
        row.direction = NumbersDirectionsFromOne(deviceType) ? 2 : 0;
        row.colorful = 1;
        row.colorindex = 0;
        row.color_value = 255;
        if (store.AddLightMode(row) == 0) {
            return false;
        }
        created = true;
    }
    // New rows and no current mode yet (a first creation, or one an older version left half
    // done): the layout's default mode becomes the current one, when the layout has it.
    if (created) {
        const int active = store.GetActiveLightMode(profile);
        LightRecord defaultRow;
        const RowRead found =
            active == 0 ? store.GetLightMode(profile, layout.defaultMode, defaultRow) : RowRead::Missing;
        if (active < 0 || found == RowRead::Failed ||
            (found == RowRead::Found && !store.SetActiveLightMode(profile, layout.defaultMode))) {
            return false;
        }
    }
    return transaction.Commit();
}

ModeChange StoreLightMode(ConfigStore& store, int profile, const DeviceDefinition& layout, int deviceType,
                          int mode, const std::function<void(LightRecord&)>& change, LightRecord& row) {
    std::lock_guard lock(store.StoreLock());
    SQLiteAutoTransaction transaction(&store);
    if (!transaction.IsBegun() || !CreateLightRows(store, profile, layout, deviceType)) {
        return ModeChange::Failed;
    }
    // A mode the model lacks leaves the store as it was, rows it would have created included.
    if (const RowRead found = store.GetLightMode(profile, mode, row); found != RowRead::Found) {
        return found == RowRead::Missing ? ModeChange::NoSuchMode : ModeChange::Failed;
    }
    change(row);
    if (!store.UpdateLightMode(profile, mode, row) || !store.SetActiveLightMode(profile, mode) ||
        !transaction.Commit()) {
        return ModeChange::Failed;
    }
    return ModeChange::Stored;
}

bool StoreKeyColours(ConfigStore& store, int profile, int lightSet, const std::vector<KeyItem>& keys,
                     const std::map<int, int>& painted, std::vector<KeyLightRecord>& rows) {
    // The colours read, kept and written back are one transaction: a colour another process
    // stores meanwhile is not lost, and a failure leaves the old colours.
    std::lock_guard lock(store.StoreLock());
    SQLiteAutoTransaction transaction(&store);
    std::vector<KeyLightRecord> old;
    if (!transaction.IsBegun() || store.ListKeyLights(lightSet, old) < 0) {
        return false;
    }
    std::map<int, int> colours;
    for (const KeyLightRecord& row : old) {
        colours[row.key_code] = row.key_rgb;
    }
    for (const auto& [code, colour] : painted) {
        colours[code] = colour;
    }
    rows.clear();
    for (const KeyItem& key : keys) {
        rows.push_back({0, profile, lightSet, key.code, colours[key.code]});
    }
    return store.DeleteKeyLights(lightSet) && store.AddKeyLights(rows) == static_cast<int>(rows.size()) &&
           transaction.Commit();
}

} // namespace kw
