/*
 * Connects the screen colours, the screen thread and the worker's sampler. Every model load passes
 * its grid size to the thread, and the thread starts when a light-frame keyboard with a grid
 * arrives outside Wayland. The sampler swaps row and column into ScreenColours' argument order.
 */
#include "app/lighting/screen/ScreenLighting.h"

#include "app/device/link/CommandFrames.h"
#include "app/lighting/screen/ScreenGrabber.h"
#include "app/lighting/screen/WaylandSession.h"

namespace kw {

// With no maker given, the thread opens the X11 grabber on the default display whenever it needs a
// source.
ScreenLighting::ScreenLighting(const std::atomic<bool>& enabled, ScreenSync::SourceMaker makeSource)
    : available_(!WaylandSession()),
      sync_(colours_, enabled,
            makeSource ? std::move(makeSource)
                       : ScreenSync::SourceMaker(
                             []() -> std::unique_ptr<ScreenGridSource> { return ScreenGrabber::Open(); })) {}

void ScreenLighting::ModelLoaded(int deviceType, int columns, int rows) {
    sync_.SetGrid(columns, rows);
    if (available_ && deviceType > 0 && HasCustomLightChannel(deviceType) && columns > 0 && rows > 0) {
        sync_.Start(); // once: a later model only changes the grid
    }
}

FrameStreamer::CellColour ScreenLighting::Sampler() {
    if (!available_) {
        return {};
    }
    return [this](int row, int column) { return colours_.Cell(column, row); };
}

} // namespace kw
