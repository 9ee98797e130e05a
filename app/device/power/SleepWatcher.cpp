/*
 * Turns the sleep source's wake-up report into two posted jobs, device arrival then lighting
 * download, and ignores the report before sleep.
 */
#include "app/device/power/SleepWatcher.h"

#include "app/device/link/DeviceLink.h"

namespace kw {

bool SleepWatcher::Start() {
    started_ = source_.Watch([this](bool sleeping) { OnPrepareForSleep(sleeping); });
    return started_;
}

void SleepWatcher::Stop() {
    if (started_) {
        source_.Watch({});
        started_ = false;
    }
}

void SleepWatcher::OnPrepareForSleep(bool sleeping) {
    if (sleeping || !post_) {
        return;
    }
    post_(kJobDeviceArrival);
    post_(kJobDownloadLighting);
}

} // namespace kw
