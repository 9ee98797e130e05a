#pragma once

// The program's side of the key pages: the keyboard's stored keys are sent by the worker (job 6)
// while the wait dialog shows, and the host route is told to take the current profile's functions.

#include "app/keys/page/KeyPageHost.h"

#include <functional>

namespace kw {

class DeviceLink;
class KeyboardDlg;
class WindowBridge;

class ProgramKeyPageHost : public KeyPageHost {
public:
    ProgramKeyPageHost(WindowBridge& bridge, KeyboardDlg& window) : bridge_(bridge), window_(window) {}
    // The link that runs the job; until it is set nothing is sent.
    void SetLink(DeviceLink* link) { link_ = link; }
    // What makes the current profile's functions effective on the host (none: nothing to do).
    void SetApply(std::function<void()> apply) { apply_ = std::move(apply); }

    void PostKeyDownload() override;
    void ApplyProfile() override;

private:
    WindowBridge& bridge_;
    KeyboardDlg& window_;
    DeviceLink* link_ = nullptr;
    std::function<void()> apply_;
};

} // namespace kw
