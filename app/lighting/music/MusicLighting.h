#pragma once

// The music-reactive lighting of a keyboard that takes light frames, as the main window owns it:
// the visualizer on the given sound, switched and set by the light page (MusicControl), and the
// colour of each key grid cell for the worker's light frames, taken from the front picture where
// the layout's grid places the cell.

#include "app/device/product/ProductTypes.h"
#include "app/device/protocol/FrameStreamer.h"
#include "app/lighting/MusicControl.h"
#include "app/lighting/music/Visualizer.h"

namespace kw {

class MusicLighting : public MusicControl {
public:
    // `source` outlives this; the thread starts at once, disabled.
    explicit MusicLighting(AudioSource& source, std::chrono::microseconds period = Visualizer::kFramePeriod);

    void SetMusicEnabled(bool enabled) override { visualizer_.SetEnabled(enabled); }
    void SetMusicSettings(const MusicSettings& settings) override { visualizer_.SetSettings(settings); }

    // The colour of cell (row, column) of `layout`'s key grid; `layout` outlives the source and may
    // change its counts in place (a grid larger than 8 × 32 is cut to that).
    FrameStreamer::CellColour ColourSource(const DeviceDefinition& layout) const;
    uint32_t CellColour(const DeviceDefinition& layout, int row, int column) const;

    // Ends the thread (before the source goes).
    void Stop() { visualizer_.Stop(); }
    Visualizer& Pictures() { return visualizer_; }

private:
    Visualizer visualizer_;
};

} // namespace kw
