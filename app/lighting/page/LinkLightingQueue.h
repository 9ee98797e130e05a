#pragma once

// The program's lighting queue: jobs go to the device worker; a job the user waits for shows the
// wait dialog until the worker is done with it (or has dropped it).

#include "app/lighting/LightingQueue.h"

namespace kw {

class DeviceLink;
class KeyboardDlg;
class WindowBridge;

class LinkLightingQueue : public LightingQueue {
public:
    LinkLightingQueue(WindowBridge& bridge, KeyboardDlg& window) : bridge_(bridge), window_(window) {}
    // The link that runs the jobs; until it is set nothing is queued.
    void SetLink(DeviceLink* link) { link_ = link; }

    size_t Pending(int job) const override;
    void Post(int job) override;
    void PostAndWait(int job) override;

private:
    WindowBridge& bridge_;
    KeyboardDlg& window_;
    DeviceLink* link_ = nullptr;
};

} // namespace kw
