#pragma once

// Device jobs 12-15 on the worker: the software check (12) and the firmware check (13) ask the
// update service; when the remote version is newer they mark the matching update button, and the
// software check goes on with the software download while the firmware check queues job 15. The
// download jobs (14, 15) download, verify and unpack in the worker's own time, reporting progress,
// then ask the caller before the installer is started; only once it has started does the program
// end.

#include "app/device/link/DeviceLink.h"
#include "app/update/HandOver.h"
#include "app/update/UpdateService.h"

#include <functional>
#include <string>

namespace kw {

struct UpdateHooks {
    std::function<void(UpdateKind)> markNewer;                  // the upgrade button's status 1
    std::function<void(UpdateKind, int percent)> progress;      // download progress
    std::function<void(UpdateKind, const std::string&)> failed; // a download or unpacking failed
    HandOver::Confirm confirm;                                  // before the installer starts
    std::function<void()> endProgram;                           // after it has started
    std::function<std::string()> firmwareBase; // the current model's firmware address, read per job
};

class UpdateJobs {
public:
    UpdateJobs(UpdateService& service, UpdateHooks hooks) : service_(service), hooks_(std::move(hooks)) {}

    // Registers the handlers of jobs 12-15 with `link` (before its worker starts).
    void Register(DeviceLink& link);
    // The callbacks, to be connected before the worker starts (the settings page's buttons and the
    // program's end). Without a confirm callback nothing downloaded is ever started.
    UpdateHooks& Hooks() { return hooks_; }

    void RunSoftwareCheck();
    // `keyboardVersion` as the keyboard reported it (-1 when it did not answer); true when a newer
    // firmware is known (and job 15 should follow).
    bool RunFirmwareCheck(int keyboardVersion);
    // Download, verify, unpack and hand over; true when the installer was started.
    bool RunDownload(UpdateKind kind);

private:
    UpdateService& service_;
    UpdateHooks hooks_;
};

} // namespace kw
