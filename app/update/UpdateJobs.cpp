/*
 * Connects the device link's update jobs to the update service and the caller's hooks. The
 * software check job only starts the background check thread, whose RunSoftwareCheck goes straight
 * on to a download when a newer version is found. The firmware version job compares the keyboard's
 * version and, when it is newer, posts the firmware download job. RunDownload hands the unpacked
 * program to HandOver and calls endProgram once it runs.
 */
#include "app/update/UpdateJobs.h"

namespace kw {

void UpdateJobs::Register(DeviceLink& link) {
    link.SetJobHandler(kJobSoftwareCheck, [this](const JobContext&) { StartSoftwareCheck(); });
    link.SetJobHandler(kJobFirmwareVersion, [this, &link](const JobContext& context) {
        // Without a reader the version is -1, which RunFirmwareCheck treats as no answer.
        const int version = context.readFirmwareVersion ? context.readFirmwareVersion() : -1;
        if (RunFirmwareCheck(version)) {
            link.PostJob(kJobFirmwareDownload);
        }
    });
    link.SetJobHandler(kJobSoftwareDownload,
                       [this](const JobContext&) { RunDownload(UpdateKind::Software); });
    link.SetJobHandler(kJobFirmwareDownload,
                       [this](const JobContext&) { RunDownload(UpdateKind::Firmware); });
}

// Stopping the service first cancels the check's transfer, so joining the check thread does not
// wait on the network.
void UpdateJobs::Stop() {
    service_.Stop();
    check_.Stop();
}

void UpdateJobs::RunSoftwareCheck() {
    const VersionCheck check = service_.CheckSoftware();
    if (!check.answered || !check.newer) {
        return;
    }
    if (hooks_.markNewer) {
        hooks_.markNewer(UpdateKind::Software);
    }
    RunDownload(UpdateKind::Software);
}

bool UpdateJobs::RunFirmwareCheck(int keyboardVersion) {
    // The firmware base is refreshed before the early return, so a model change clears the
    // remembered remote version even when the keyboard gave none.
    if (hooks_.firmwareBase) {
        service_.SetFirmwareBase(hooks_.firmwareBase());
    }
    if (keyboardVersion < 0) {
        return false;
    }
    const VersionCheck check = service_.CheckFirmware(keyboardVersion);
    if (!check.answered || !check.newer) {
        return false;
    }
    if (hooks_.markNewer) {
        hooks_.markNewer(UpdateKind::Firmware);
    }
    return true;
}

bool UpdateJobs::RunDownload(UpdateKind kind) {
    if (kind == UpdateKind::Firmware && hooks_.firmwareBase) {
        service_.SetFirmwareBase(hooks_.firmwareBase());
    }
    // A button pressed before any check: ask for the version first, never guess a file name.
    if (service_.RemoteVersion(kind).empty()) {
        if (kind == UpdateKind::Software) {
            service_.CheckSoftware();
        } else {
            service_.CheckFirmware(-1);
        }
    }
    if (service_.RemoteVersion(kind).empty()) {
        if (hooks_.failed) {
            hooks_.failed(kind, "no remote version is known");
        }
        return false;
    }
    const PreparedUpdate prepared = service_.Prepare(kind, [this, kind](int percent) {
        if (hooks_.progress) {
            hooks_.progress(kind, percent);
        }
    });
    if (!prepared.ok) {
        if (hooks_.failed) {
            hooks_.failed(kind, prepared.error);
        }
        return false;
    }
    const HandOverResult started = HandOver::Start(prepared.program, hooks_.confirm);
    if (!started.started) {
        // A refusal at the confirm step is not reported as a failure.
        if (hooks_.failed && started.error != "not confirmed") {
            hooks_.failed(kind, started.error);
        }
        return false;
    }
    if (hooks_.endProgram) {
        hooks_.endProgram();
    }
    return true;
}

} // namespace kw
