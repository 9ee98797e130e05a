/*
 * Colours a keyboard view from the layout's key grid and sends the result as a light frame when it
 * has something lit and the keyboard is wired. It remembers, per HID connection, whether
 * BeginStreaming has gone out.
 */
#include "app/device/protocol/FrameStreamer.h"

#include <algorithm>

namespace kw {

namespace {

using namespace std::chrono_literals;

} // namespace

FrameStreamer::Outcome FrameStreamer::StreamFrame(const DeviceDefinition& layout,
                                                  const CellColour& cellColour, KeyColourView& view) {
    // The clamps keep a layout whose row or column counts are negative or too large from reading
    // outside the 8 × 32 grid.
    const int rows = std::clamp(layout.rowCount, 0, kGridRows);
    const int columns = std::clamp(layout.colCount, 0, kGridColumns);
    bool lit = false;
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            const uint8_t code = layout.grid[row][column];
            if (code == kEmptyCell) {
                continue;
            }
            const uint32_t colour = cellColour(row, column);
            view.SetKeyColor(code, colour);
            // Colours 0 and 1 alone leave the frame unsent.
            lit = lit || colour >= 2;
        }
    }
    // The view is redrawn even when nothing is sent.
    view.UpdateControl();
    if (!lit) {
        return Outcome::Dark;
    }
    // Any connection kind other than 0 counts as not on the cable.
    if (hid_.ConnectionKind() != 0) {
        return Outcome::NotWired;
    }
    return SendFrame(LightFrame::Build(view.GetKeyItems(), layout.colourIndex));
}

FrameStreamer::Outcome FrameStreamer::SendFrame(const LightFrameBlock& block) {
    // A changed connection id means the keyboard was opened anew.
    if (const uint64_t connection = hid_.Connection(); connection != connection_) {
        connection_ = connection;
        begun_.store(false); // a keyboard opened anew has not been told
    }
    if (!begun_.load()) {
        if (!hid_.WriteReport(LightFrame::BeginStreaming())) {
            return Outcome::Failed; // tried again before the next frame
        }
        begun_.store(true);
    }
    // A failed part leaves begun_ set, so the next frame starts again at part 0 without a new
    // BeginStreaming.
    for (const OutputReport& part : LightFrame::Parts(block)) {
        clock_.Sleep(1ms);
        if (!hid_.WriteSecondary(part)) {
            return Outcome::Failed;
        }
    }
    return Outcome::Sent;
}

} // namespace kw
