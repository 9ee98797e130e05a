/*
 * Makes the virtual device usable at start-up. If it cannot be opened, the device is removed and
 * reinstalled, and the open is tried again. If a fresh open still fails, the install error is
 * shown and Exit(0) is called; otherwise every key is released.
 */
#include "app/device/hostroute/HostRouteStart.h"

namespace kw {

bool StartHostRoute(Kbvirt& kbvirt, VirtualDeviceInstaller& installer, InstallFailure& failure) {
    // Closing first means the check below opens the device afresh instead of relying on a handle
    // that was already open.
    kbvirt.CloseDevice();
    if (!kbvirt.FindVirtualDevice()) {
        installer.RemoveVirtualDevice();
        if (installer.InstallVirtualDevice()) {
            kbvirt.CloseDevice();
            kbvirt.FindVirtualDevice();
        }
    }
    // The final check again starts from a closed device, so success means the device opens now and
    // not only that it was open earlier.
    kbvirt.CloseDevice();
    if (!kbvirt.FindVirtualDevice()) {
        failure.ShowInstallError();
        failure.Exit(0);
        return false;
    }
    kbvirt.ReleaseAll();
    return true;
}

} // namespace kw
