#pragma once

// Where the window shows the keyboard's firmware: what the current model's layout says about it,
// which model is connected, and the version the keyboard reported. Called on the window's thread,
// in the order the worker found them (the layout before the connection, the version after it).

namespace kw {

class FirmwareView {
public:
    virtual ~FirmwareView() = default;

    // The current model's layout names a firmware version and file.
    virtual void LayoutNamesFirmware(bool named) = 0;
    // A connection update: whether a keyboard is connected, and its model's device type.
    virtual void ConnectedModel(bool connected, int deviceType) = 0;
    // The version the keyboard reported (-1: it did not answer).
    virtual void FirmwareVersionRead(int version) = 0;
};

} // namespace kw
