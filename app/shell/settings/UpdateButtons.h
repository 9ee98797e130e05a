#pragma once

// The settings page's update buttons and the update jobs: a newer version found by a check puts the
// badge on its button; a download shows its progress on its button; a downloaded installer starts only when
// the user pressed a button for it (a check's own download stays ready until then); once it has started the
// program ends.

#include "app/update/UpdateJobs.h"

#include <atomic>
#include <functional>

namespace kw {

class SettingsPage;

class UpdateButtons {
public:
    // Runs a task on the user-interface thread.
    using OnWindow = std::function<void(std::function<void()>)>;

    // Before the worker starts.
    void Connect(UpdateHooks& hooks, SettingsPage& page, OnWindow onWindow, std::function<void()> endProgram);
    // A button was pressed and confirmed: the next downloaded installer may start.
    void Requested() { requested_ = true; }
    // Whether a downloaded installer was asked for (any thread): true once per request.
    bool ConfirmStart() { return requested_.exchange(false); }

private:
    std::atomic<bool> requested_{false};
};

} // namespace kw
