#include "app/lighting/LightRows.h"

namespace kw {

namespace {

bool DirectionPair(int deviceType) {
    return deviceType >= 200 && deviceType <= 299;
}

} // namespace

int LeftDirection(int deviceType) {
    return DirectionPair(deviceType) ? 1 : 0;
}

int RightDirection(int deviceType) {
    return DirectionPair(deviceType) ? 2 : 1;
}

bool CreateLightRows(ConfigStore& store, int profile, const DeviceDefinition& layout, int deviceType) {
    if (store.CountLightModes(profile) > 0) {
        return true;
    }
    for (const LightModeEntry& entry : layout.lightModes) {
        LightRecord row;
        row.profile = profile;
        row.name = entry.name;
        row.mode = entry.mode;
        row.config_func = entry.attribute;
        row.brightness = layout.defaultBrightness;
        row.speed = layout.defaultSpeed;
        row.direction = DirectionPair(deviceType) ? 2 : 0;
        row.colorful = 1;
        row.colorindex = 0;
        row.color_value = 255;
        if (store.AddLightMode(row) == 0) {
            return false;
        }
    }
    if (!layout.lightModes.empty()) {
        store.SetActiveLightMode(profile, layout.defaultMode);
    }
    return store.CountLightModes(profile) > 0 || layout.lightModes.empty();
}

ModeChange StoreLightMode(ConfigStore& store, int profile, const DeviceDefinition& layout, int deviceType,
                          int mode, const std::function<void(LightRecord&)>& change, LightRecord& row) {
    if (!CreateLightRows(store, profile, layout, deviceType)) {
        return ModeChange::Failed;
    }
    if (!store.GetLightMode(profile, mode, row)) {
        return ModeChange::NoSuchMode;
    }
    change(row);
    if (!store.UpdateLightMode(profile, mode, row) || !store.SetActiveLightMode(profile, mode)) {
        return ModeChange::Failed;
    }
    return ModeChange::Stored;
}

bool StoreKeyColours(ConfigStore& store, int profile, int lightSet, const std::vector<KeyItem>& keys,
                     const std::map<int, int>& painted, std::vector<KeyLightRecord>& rows) {
    std::vector<KeyLightRecord> old;
    store.ListKeyLights(lightSet, old);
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
    return store.DeleteKeyLights(lightSet) && store.AddKeyLights(rows) == static_cast<int>(rows.size());
}

} // namespace kw
