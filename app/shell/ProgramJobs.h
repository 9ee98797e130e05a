#pragma once

// The device jobs whose work exists, registered with the worker: job 6 (the current profile's keys
// and macros into the keyboard), jobs 7 and 8 with the light frames (LightingJobs), job 10 (factory
// reset), the update checks and downloads (jobs 12-15) and the macro player. They work on the store of the
// current model, which is opened here whenever another model becomes current.

#include "app/device/access/KeyboardAccess.h"
#include "app/device/hostroute/Kbvirt.h"
#include "app/device/product/DeviceCatalog.h"
#include "app/device/protocol/KeyColourView.h"
#include "app/device/protocol/KeyDownload.h"
#include "app/keys/HostKeyStore.h"
#include "app/keys/MacroPlayer.h"
#include "app/lighting/LightingJobs.h"
#include "app/lighting/LightingState.h"
#include "app/update/UpdateJobs.h"
#include "app/update/UpdateService.h"

#include <filesystem>
#include <memory>

namespace kw {

class ProgramJobs {
public:
    // `kbvirt` plays macros; without one (no host route) queued macros are dropped. `lighting` and
    // `colours` are the light page's state and keyboard view; they outlive this.
    ProgramJobs(KeyboardAccess& access, const DeviceCatalog& catalog, Kbvirt* kbvirt,
                std::filesystem::path dataFolder, LightingState& lighting, KeyColourView& colours);
    ~ProgramJobs();

    // Opens the store of the catalog's current model and registers every handler with the link.
    // Before the worker starts. Without `online` the update jobs are left out: nothing asks the
    // update service (the simulated keyboard: its firmware is nobody's to update, and tests and
    // demonstrations must not wait on the network).
    void Register(bool online = true);
    // The catalog's current model changed (worker thread): its store is opened.
    void OpenCurrentStore();

    // Before the worker is stopped: a macro that repeats until its key is released or another
    // key is pressed ends after its current event.
    void StopMacros();

    bool StoreOpen() const { return storeOpen_; }
    // The macro player; null without a virtual device.
    MacroPlayer* Player() { return macros_.get(); }
    HostKeyStore& HostStore() { return hostStore_; }
    LightingJobs& Lighting() { return *lightingJobs_; }
    // Jobs 12-15; their callbacks are connected by the settings page and the program's end.
    UpdateJobs& Updates() { return *updateJobs_; }

private:
    KeyboardAccess& access_;
    const DeviceCatalog& catalog_;
    Kbvirt* kbvirt_;
    std::filesystem::path dataFolder_;
    bool storeOpen_ = false;

    KeyDownload keys_;
    LightingState& lighting_;
    KeyColourView& colours_;
    std::unique_ptr<LightingJobs> lightingJobs_;
    ConfigHostKeyStore hostStore_;
    std::unique_ptr<MacroPlayer> macros_;
    std::unique_ptr<UpdateService> update_;
    std::unique_ptr<UpdateJobs> updateJobs_;
};

} // namespace kw
