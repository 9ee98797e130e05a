#pragma once

// Device jobs 12-15: the software check (12) and the firmware check (13) ask the update service;
// when the remote version is newer they mark the matching update button, and the software check
// goes on with the software download while the firmware check queues job 15. Job 12 only starts the
// software check on a thread of its own, so the worker never waits on the network for it. The
// download jobs (14, 15) download, verify and unpack in the worker's own time, reporting progress,
// then ask the caller before the installer is started; only once it has started does the program
// end.

#include "app/device/link/DeviceLink.h"
#include "app/update/HandOver.h"
#include "app/update/UpdateCheckThread.h"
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
    // Job 12: RunSoftwareCheck on the check's own thread; returns at once. False while a check
    // runs, and after Stop.
    bool StartSoftwareCheck() { return check_.Start(); }
    bool SoftwareCheckRunning() const { return check_.Running(); }
    void WaitForSoftwareCheck() { check_.Wait(); }
    // Before the program ends (any thread but the worker's while it runs a download): every
    // transfer is abandoned, the check's thread joined, and nothing is asked of the service again.
    void Stop();
    // `keyboardVersion` as the keyboard reported it (-1 when it did not answer); true when a newer
    // firmware is known (and job 15 should follow).
    bool RunFirmwareCheck(int keyboardVersion);
    // Download, verify, unpack and hand over; true when the installer was started.
    bool RunDownload(UpdateKind kind);

private:
    UpdateService& service_;
    UpdateHooks hooks_;
    UpdateCheckThread check_{[this] { RunSoftwareCheck(); }, [this] { service_.Stop(); }};
};

} // namespace kw
