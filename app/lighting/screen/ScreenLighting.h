#pragma once

// The program's screen-sync lighting: the screen thread, started once a keyboard that takes light
// frames (device types below 200) with a key grid is loaded, the colours it keeps, and the sampler
// the worker colours the keys with. In a Wayland session the X server sees only the windows of X
// programs: nothing is captured there and the sampler is empty, so the keys are not turned black
// (the lighting page says why).

#include "app/device/protocol/FrameStreamer.h"
#include "app/lighting/screen/ScreenColours.h"
#include "app/lighting/screen/ScreenSync.h"

#include <atomic>

namespace kw {

class ScreenLighting {
public:
    // `enabled`: the lighting state's screen running flag (outlives this). `makeSource`: the X11
    // grabber on $DISPLAY unless given.
    explicit ScreenLighting(const std::atomic<bool>& enabled, ScreenSync::SourceMaker makeSource = {});

    // The model the program works with now (its layout loaded): the key grid the colours are
    // filled for; the thread starts with the first model that streams light frames and has a grid.
    void ModelLoaded(int deviceType, int columns, int rows);
    // The screen running flag changed (the lighting page applied a mode).
    void ModeChanged() { sync_.EnabledChanged(); }
    // False in a Wayland session.
    bool Available() const { return available_; }
    // The worker's colour of key grid cell (row, column); empty when not available.
    FrameStreamer::CellColour Sampler();
    void Stop() { sync_.Stop(); }
    ScreenSync& Sync() { return sync_; }

private:
    bool available_;
    ScreenColours colours_;
    ScreenSync sync_;
};

} // namespace kw
