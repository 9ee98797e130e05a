/*
 * Keeps the three callbacks the key page supplies behind a mutex and answers the host key handler
 * through them. Until they are set, it falls back to the stored active profile and layer 0.
 */
#include "app/shell/ProgramHostWindow.h"

#include "app/shell/window/KeyboardDlg.h"
#include "app/store/ConfigStore.h"

namespace kw {

void ProgramHostWindow::SetSources(std::function<int()> profile, std::function<int()> layer,
                                   std::function<void(int)> switchProfile) {
    std::lock_guard lock(mutex_);
    profile_ = std::move(profile);
    layer_ = std::move(layer);
    switchProfile_ = std::move(switchProfile);
}

int ProgramHostWindow::CurrentProfile() const {
    std::function<int()> profile;
    {
        std::lock_guard lock(mutex_);
        // The callback is copied under the lock and called outside it, so a slow callback does not
        // hold the mutex, and one that calls SetSources does not deadlock.
        profile = profile_;
    }
    if (profile) {
        return profile();
    }
    const int active = ConfigStore::Instance().GetActiveProfile();
    // A negative stored profile becomes 0.
    return active > 0 ? active : 0;
}

int ProgramHostWindow::CurrentLayer() const {
    std::lock_guard lock(mutex_);
    return layer_ ? layer_() : 0;
}

void ProgramHostWindow::SwitchProfile(int profile) {
    std::function<void(int)> switchProfile;
    {
        std::lock_guard lock(mutex_);
        switchProfile = switchProfile_;
    }
    if (switchProfile) {
        switchProfile(profile);
    }
}

void ProgramHostWindow::PostToUiThread(std::function<void()> task) {
    // The task is moved into a lambda that ignores the window argument.
    window_.RunOnWindowThread([task = std::move(task)](KeyboardDlg&) { task(); });
}

} // namespace kw
