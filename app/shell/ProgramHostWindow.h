#pragma once

// What the host's key handler asks of the main window: the profile and Fn layer whose keys are
// watched, a profile switch by a key, and work for the user-interface thread. The key page tells
// it where its profile and layer live; until it does, the stored active profile and layer 0 count.

#include "app/keys/HostWindow.h"

#include <functional>
#include <mutex>

namespace kw {

class KeyboardDlg;

class ProgramHostWindow : public HostWindow {
public:
    explicit ProgramHostWindow(KeyboardDlg& window) : window_(window) {}

    // `profile` and `layer` are read on any thread; `switchProfile` is called on the window's.
    void SetSources(std::function<int()> profile, std::function<int()> layer,
                    std::function<void(int)> switchProfile);

    int CurrentProfile() const override;
    int CurrentLayer() const override;
    void SwitchProfile(int profile) override;
    void PostToUiThread(std::function<void()> task) override;

private:
    KeyboardDlg& window_;
    mutable std::mutex mutex_;
    std::function<int()> profile_;
    std::function<int()> layer_;
    std::function<void(int)> switchProfile_;
};

} // namespace kw
