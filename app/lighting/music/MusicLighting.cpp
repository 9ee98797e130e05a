/*
 * Starts the visualizer as soon as it is built, and maps each key grid cell of a layout to a cell
 * of the visualizer's front picture through KeyGridSampling; cells outside the sampled grid get 0.
 */
#include "app/lighting/music/MusicLighting.h"

#include "app/device/protocol/KeyGridSampling.h"

namespace kw {

MusicLighting::MusicLighting(AudioSource& source, std::chrono::microseconds period)
    : visualizer_(source, period) {
    visualizer_.Start();
}

uint32_t MusicLighting::CellColour(const DeviceDefinition& layout, int row, int column) const {
    // The counts are read at every call: the worker reloads the layout in place.
    const KeyGridSampling sampling(layout.rowCount, layout.colCount);
    if (row < 0 || row >= sampling.Rows() || column < 0 || column >= sampling.Columns()) {
        return 0;
    }
    return visualizer_.FrontCell(sampling.PictureRow(row), sampling.PictureColumn(column));
}

FrameStreamer::CellColour MusicLighting::ColourSource(const DeviceDefinition& layout) const {
    // The lambda holds `this` and `layout` by reference, so both must outlive the returned colour
    // source.
    return [this, &layout](int row, int column) { return CellColour(layout, row, column); };
}

} // namespace kw
