/*
 * Keeps a cached copy of the music layer row in step with the store. Load creates a layer only
 * when the profile has none, and Change re-reads the stored row before editing, so an edit applies
 * to stored values rather than the cache, which changes only after a successful write.
 */
#include "app/lighting/MusicLayer.h"

namespace kw {

bool MusicLayer::Load(bool rgbKeyboard, const std::wstring& name) {
    const int layers = store_.CountMusicLayers();
    if (layers < 0) {
        return false;
    }
    // A profile that has layers but no layer 1 gets none created, and the read below fails.
    if (layers == 0 && store_.AddMusicLayer(name, rgbKeyboard ? kRgbForeground : kPlainForeground) <= 0) {
        return false;
    }
    MusicLayerRecord row;
    if (store_.GetMusicLayer(kLayer, row) != RowRead::Found) {
        return false;
    }
    row_ = row;
    loaded_ = true;
    return true;
}

bool MusicLayer::Change(const std::function<void(MusicLayerRecord&)>& edit) {
    MusicLayerRecord row;
    if (store_.GetMusicLayer(kLayer, row) != RowRead::Found) {
        return false;
    }
    edit(row);
    if (!store_.UpdateMusicLayer(row)) {
        return false;
    }
    row_ = row;
    loaded_ = true;
    return true;
}

MusicSettings MusicLayer::Settings(const MusicLayerRecord& row) {
    MusicSettings settings;
    settings.gain = row.fore_amplitude;
    settings.foregroundType = row.foremode;
    settings.foregroundBrightness = 100;
    settings.backgroundType = row.backmode;
    settings.backgroundBrightness = row.backb_right;
    return settings;
}

} // namespace kw
