#pragma once

// The worker's light frame step of the music and screen modes (StreamFrame): every key that the
// layout's key grid places gets the colour of its cell and the view is redrawn; then, when some
// key's colour value is 2 or more and the keyboard is on its cable, the view's colours are sent as
// one light frame: BeginStreaming once per connection (again after a rescan opened the keyboard
// anew, so a keyboard plugged in again is told as well), then the 6 parts on the streaming
// interface, each 1 ms after the previous, stopping at the first part that cannot be written.

#include "app/device/link/HidDeviceManager.h"
#include "app/device/link/LinkClock.h"
#include "app/device/product/ProductTypes.h"
#include "app/device/protocol/KeyColourView.h"
#include "app/device/protocol/LightFrame.h"

#include <atomic>
#include <functional>

namespace kw {

class FrameStreamer {
public:
    enum class Outcome {
        Dark,     // every colour below 2: nothing sent
        NotWired, // not on the cable: nothing sent
        Sent,
        Failed, // a report could not be written; the next frame is sent whole again
    };
    // Colour of grid cell (row, column).
    using CellColour = std::function<uint32_t(int row, int column)>;

    FrameStreamer(HidDeviceManager& hid, LinkClock& clock) : FrameStreamer(hid, clock, ownBegun_) {}
    // `begun` is set once BeginStreaming went out on the current connection and cleared here when
    // the connection changed (tests look at it, or set it to leave BeginStreaming out).
    FrameStreamer(HidDeviceManager& hid, LinkClock& clock, std::atomic<bool>& begun)
        : hid_(hid), clock_(clock), begun_(begun), connection_(hid.Connection()) {}

    Outcome StreamFrame(const DeviceDefinition& layout, const CellColour& cellColour, KeyColourView& view);
    // Sends the view's colours as one frame (without the colouring and the checks).
    Outcome SendFrame(const LightFrameBlock& block);

private:
    HidDeviceManager& hid_;
    LinkClock& clock_;
    std::atomic<bool> ownBegun_{false};
    std::atomic<bool>& begun_;
    uint64_t connection_; // the connection begun_ speaks of
};

} // namespace kw
