#pragma once

// What the main window's frame asks of the program. The window draws and routes; deciding what a
// click means for the keyboard, the tray or the process is the program's.

namespace kw {

class MainWindowActions {
public:
    virtual ~MainWindowActions() = default;

    // The close button.
    virtual void CloseRequested() {}
    // The end request from outside the program (keywright --quit): the program ends.
    virtual void EndRequested() {}
    // A model of the device list was clicked (its device type, never 0).
    virtual void DeviceChosen(int /*deviceType*/) {}
    // The website (0) or store (1) button.
    virtual void OpenAddress(int /*which*/) {}
    // The window showed its first frame after a connection update.
    virtual void ConnectionPresented() {}
};

} // namespace kw
