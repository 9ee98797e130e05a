#pragma once

// Where the program's parts are made and wired: the product files, the way to the keyboard, the
// worker, the main window with its pages and the bridge between them. It answers what the window's
// frame asks (MainWindowActions) and runs until the window is gone.

#include "app/shell/StartUp.h"
#include "app/shell/window/MainWindowActions.h"

#include <memory>
#include <string>

namespace kw {

class AudioSource;

struct ProgramOptions {
    bool simulate = false;      // the simulated keyboard instead of the attached ones
    std::string simulateTarget; // MODEL[:MODE] of the simulated keyboard; empty: the first model, cable
    bool trace = false;         // every report on stderr
    int tab = -1;               // the tab item to show once connected (-1: as the connection decides)
    std::string screenshot;     // write the window to this PNG once connected, then end
    bool hostRoute = true;      // play key functions through a virtual device (--no-host-route: none)
    std::string simulatedKeys;  // key events typed on the simulated keyboard (--sim-keys FILE)
};

class ProgramRoot : public MainWindowActions {
public:
    ProgramRoot(const StartUpState& state, ProgramOptions options);
    ~ProgramRoot() override;

    // Builds everything, shows the window and runs until it closes. The exit code: 0 (also when
    // the virtual device could not be installed and the message said so), 1 when the window cannot
    // be made or the screenshot cannot be written, 2 for a --simulate value naming no configured
    // model or mode (the message is on stderr).
    int Run();

    // The sound the host plays (the default output's monitor), for the music lighting; null until
    // Run has made it.
    AudioSource* HostSound() const;

private:
    // Every thread the program started is stopped and joined, and no key is left pressed.
    void Shutdown();
    // The key handler on the host route's filter and device, when both exist.
    void StartHostKeys();

    void CloseRequested() override;
    void EndRequested() override;
    void DeviceChosen(int deviceType) override;
    void OpenAddress(int which) override;
    void ConnectionPresented() override;

    struct Parts;
    const StartUpState& state_;
    ProgramOptions options_;
    std::unique_ptr<Parts> parts_;
    int exitCode_ = 0;
    bool tabShown_ = false;
};

} // namespace kw
