/*
 * Hands every worker or catalog report to the main window as a lambda queued through
 * RunOnWindowThread, so the calling thread never waits for the user interface. Each lambda
 * captures its arguments by value, and the firmware and keyboard-view targets as raw pointers that
 * are used on the window's thread. The wait token is the one piece of state shared between
 * threads: PrepareWait stores it under waitLock_ and CloseWaitDialog takes it out under the same
 * lock. views_ maps a view bit to its target and is only searched when a report arrives.
 */
#include "app/shell/window/WindowBridge.h"

namespace kw {

// Any token held before is replaced; the caller's shared_ptr and wait_ share ownership, so the
// token lives until both let go.
std::shared_ptr<WaitToken> WindowBridge::PrepareWait() {
    std::lock_guard guard(waitLock_);
    wait_ = std::make_shared<WaitToken>();
    return wait_;
}

void WindowBridge::CloseWaitDialog() {
    std::shared_ptr<WaitToken> wait;
    {
        std::lock_guard guard(waitLock_);
        // The token is moved out under the lock and completed outside it, so a second call finds
        // wait_ empty and does nothing.
        wait = std::move(wait_);
    }
    if (wait) {
        wait->Complete(); // closes the dialog, or keeps one that has not opened yet from opening
    }
}

void WindowBridge::EnableWindow(bool enable) {
    window_.RunOnWindowThread([enable](KeyboardDlg& window) { window.EnableWindow(enable); });
}

void WindowBridge::ResetDeviceStates() {
    window_.RunOnWindowThread([](KeyboardDlg& window) { window.ResetDeviceStates(); });
}

void WindowBridge::SetDeviceState(int deviceType, int state) {
    window_.RunOnWindowThread(
        [deviceType, state](KeyboardDlg& window) { window.SetDeviceState(deviceType, state); });
}

void WindowBridge::HidePopups() {
    window_.RunOnWindowThread([](KeyboardDlg& window) { window.HidePopups(); });
}

void WindowBridge::MakeModelCurrent(int deviceType) {
    // On the worker thread: what the layout changes on the window is queued before the
    // connection that follows.
    if (modelLoader_) {
        modelLoader_(deviceType);
    }
}

void WindowBridge::ShowConnection(ConnectionState state, int connectionKind) {
    // The device type is read now, on the calling thread, so the queued task shows the model that
    // went with this update even if the link changes before the task runs.
    const ConnectionView connection{state, connectionKind, link_ ? link_->DeviceType() : 0};
    window_.RunOnWindowThread([connection](KeyboardDlg& window) { window.ShowConnection(connection); });
    // The pointer is copied once, so the null check and the lambda's capture see the same view.
    if (FirmwareView* firmware = firmware_) {
        window_.RunOnWindowThread([firmware, connection](KeyboardDlg&) {
            firmware->ConnectedModel(connection.state == ConnectionState::Connected, connection.deviceType);
        });
    }
    if (connectionListener_) {
        // Unlike the window updates above, the listener runs directly on the calling thread, not
        // queued.
        connectionListener_(state, connectionKind);
    }
}

void WindowBridge::ShowFirmwareVersion(int version) {
    if (FirmwareView* firmware = firmware_) {
        window_.RunOnWindowThread(
            [firmware, version](KeyboardDlg&) { firmware->FirmwareVersionRead(version); });
    }
}

void WindowBridge::ShowFirmwareButton(bool visible) {
    if (FirmwareView* firmware = firmware_) {
        window_.RunOnWindowThread(
            [firmware, visible](KeyboardDlg&) { firmware->LayoutNamesFirmware(visible); });
    }
}

void WindowBridge::ShowTabItem(int item, bool visible) {
    // The layout names tab items by their ids; item 5 is the settings tab.
    const int tab = item == 5 ? mainwindow::kTabSettings : item;
    window_.RunOnWindowThread([tab, visible](KeyboardDlg& window) { window.ShowTabItem(tab, visible); });
}

void WindowBridge::SetKeyboardView(int viewBit, KeyboardViewTarget* view) {
    // A linear search: setting a bit again replaces its target, and setting it to null makes
    // ViewFor return null so that view's reports are skipped.
    for (auto& entry : views_) {
        if (entry.first == viewBit) {
            entry.second = view;
            return;
        }
    }
    views_.emplace_back(viewBit, view);
}

KeyboardViewTarget* WindowBridge::ViewFor(int viewBit) const {
    for (const auto& entry : views_) {
        if (entry.first == viewBit) {
            return entry.second;
        }
    }
    // Also reached for a bit that was never set.
    return nullptr;
}

void WindowBridge::ClearKeyboardView(int viewBit) {
    if (KeyboardViewTarget* view = ViewFor(viewBit)) {
        // The lookup runs on the calling thread; the queued task holds only the target pointer.
        window_.RunOnWindowThread([view](KeyboardDlg&) { view->ClearKeys(); });
    }
}

void WindowBridge::SetKeyboardPicture(int viewBit, const KeyboardPicture& picture) {
    if (KeyboardViewTarget* view = ViewFor(viewBit)) {
        // The picture is captured by copy, so the caller's object need not outlive the queued
        // task.
        window_.RunOnWindowThread([view, picture](KeyboardDlg&) { view->SetPicture(picture); });
    }
}

void WindowBridge::AddKeyItem(int viewBit, const KeyItem& item) {
    if (KeyboardViewTarget* view = ViewFor(viewBit)) {
        window_.RunOnWindowThread([view, item](KeyboardDlg&) { view->AddKey(item); });
    }
}

} // namespace kw
