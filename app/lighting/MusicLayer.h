#pragma once

// The music layer row the light page edits (layer 1 of profile 1): read, created with its
// defaults when the profile has none, changed one field at a time, and turned into the
// visualizer's settings. The store outlives this; user-interface thread.

#include "app/lighting/music/MusicSettings.h"
#include "app/store/ConfigStore.h"

#include <functional>
#include <string>

namespace kw {

class MusicLayer {
public:
    static constexpr int kLayer = 1;
    // The foreground of a new layer: rotating colours on a keyboard with RGB lights, else white.
    static constexpr int kRgbForeground = 17;
    static constexpr int kPlainForeground = 1;

    explicit MusicLayer(ConfigStore& store) : store_(store) {}

    // Reads layer 1 into Row(), first creating it (named `name`) when the profile has no layer.
    // False when it cannot be read or created: Row() then keeps what it held.
    bool Load(bool rgbKeyboard, const std::wstring& name);
    // Applies `edit` to the stored row and writes it. False, changing nothing, when the row cannot
    // be read or written.
    bool Change(const std::function<void(MusicLayerRecord&)>& edit);

    const MusicLayerRecord& Row() const { return row_; }
    bool Loaded() const { return loaded_; }
    // The visualizer's settings for `row` (the foreground at full brightness).
    static MusicSettings Settings(const MusicLayerRecord& row);

private:
    ConfigStore& store_;
    MusicLayerRecord row_;
    bool loaded_ = false;
};

} // namespace kw
