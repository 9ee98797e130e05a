#pragma once

// What the device worker and the product files report, carried to the main window's thread. The
// worker and the catalog know only their small interfaces; this adapter turns each call into a task
// the window runs on its own thread, so neither waits for the user interface.

#include "app/device/link/DeviceLink.h"
#include "app/device/link/WorkerWindow.h"
#include "app/device/product/DeviceCatalogView.h"
#include "app/shell/WaitToken.h"
#include "app/shell/window/FirmwareView.h"
#include "app/shell/window/KeyboardDlg.h"
#include "app/shell/window/KeyboardViewTarget.h"

#include <memory>
#include <mutex>

#include <functional>
#include <utility>
#include <vector>

namespace kw {

class WindowBridge : public WorkerWindow, public DeviceCatalogView {
public:
    explicit WindowBridge(KeyboardDlg& window) : window_(window) {}
    // The link whose current model the connection updates name; set before the worker starts.
    void SetLink(const DeviceLink* link) { link_ = link; }
    // Also told of every connection update, on the worker thread; set before the worker starts.
    void SetConnectionListener(std::function<void(ConnectionState state, int connectionKind)> listener) {
        connectionListener_ = std::move(listener);
    }
    // What makes a model current (its layout and store); set before the worker starts.
    void SetModelLoader(std::function<void(int deviceType)> loader) { modelLoader_ = std::move(loader); }
    // The view that receives the keys of the layout views named `viewBit` (kMenuCustomKey, ...), on the
    // window's thread; set before the worker starts. Null: that view's keys go nowhere.
    void SetKeyboardView(int viewBit, KeyboardViewTarget* view);
    // Where the firmware is shown; set before the worker starts.
    void SetFirmwareView(FirmwareView* view) { firmware_ = view; }

    // A page about to post a job that it waits for: the token its wait dialog attaches to. The
    // worker completes it when the job is done or dropped, also before the dialog shows.
    std::shared_ptr<WaitToken> PrepareWait();

    // WorkerWindow (worker thread)
    void EnableWindow(bool enable) override;
    void CloseWaitDialog() override;
    void ResetDeviceStates() override;
    void SetDeviceState(int deviceType, int state) override;
    void HidePopups() override;
    void MakeModelCurrent(int deviceType) override;
    void ShowConnection(ConnectionState state, int connectionKind) override;
    bool LightingPageShown() override { return window_.LightingPageShown(); }
    void ShowFirmwareVersion(int version) override;

    // DeviceCatalogView (the models are listed before the window is made; the rest any time)
    void AddDevice(const std::wstring& name, int deviceType) override { window_.AddDevice(name, deviceType); }
    void ShowTabItem(int item, bool visible) override;
    void ShowFirmwareButton(bool visible) override;
    void ClearKeyboardView(int viewBit) override;
    void SetKeyboardPicture(int viewBit, const KeyboardPicture& picture) override;
    void AddKeyItem(int viewBit, const KeyItem& item) override;

private:
    KeyboardViewTarget* ViewFor(int viewBit) const;

    KeyboardDlg& window_;
    std::vector<std::pair<int, KeyboardViewTarget*>> views_;
    FirmwareView* firmware_ = nullptr;
    const DeviceLink* link_ = nullptr;
    std::function<void(ConnectionState, int)> connectionListener_;
    std::function<void(int)> modelLoader_;
    std::mutex waitLock_;
    std::shared_ptr<WaitToken> wait_;
};

} // namespace kw
