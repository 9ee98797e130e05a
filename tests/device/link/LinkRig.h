/*
 * Builds a test rig that wires a simulated HID layer, a device manager and a DeviceLink around one
 * shared virtual clock, with a window stub that records each worker call as a line of text. The
 * constructor registers each mode with the manager as a known device and hands the same list to
 * the link. Connect plugs a simulated keyboard in and then runs rescan, the connection update and
 * all pending jobs on the calling thread. Monitor instead routes later plug events into the link's
 * OnDeviceChange. The members are declared in the order their constructors need them.
 */
#pragma once

// A keyboard link on the simulated keyboard with a virtual clock: pauses cost no time and show in
// the simulator's time stamps.

#include "app/device/link/DeviceLink.h"
#include "app/device/link/HidDeviceManager.h"
#include "app/device/link/VirtualClock.h"
#include "app/device/link/WorkerWindow.h"
#include "app/device/protocol/KeyboardProtocol.h"
#include "sim/SimulatedHid.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace kw::test {

// The pattern becomes the entry's hid_interface match text, and the product name defaults to
// empty.
inline ModeEntry Mode(int deviceType, int mode, int vid, int pid, std::wstring pattern,
                      std::wstring product = L"") {
    ModeEntry entry;
    entry.device_type = deviceType;
    entry.mode = mode;
    entry.vid = vid;
    entry.pid = pid;
    entry.hid_interface = std::move(pattern);
    entry.product_name = std::move(product);
    return entry;
}

// The modes of the shipped config.xml.
inline ModeEntry Cable201() {
    return Mode(201, 0, 0x1209, 0x0001, L"VID_1209&PID_0001&MI_02");
}
inline ModeEntry Receiver201() {
    return Mode(201, 1, 0x1209, 0x0002, L"VID_1209&PID_0002&MI_02");
}
inline ModeEntry Bluetooth201() {
    // This mode's pattern names no interface, while the other three name interface 02.
    return Mode(201, 2, 0x1209, 0x0003, L"VID_1209&PID_0003");
}
inline ModeEntry Cable101() {
    return Mode(101, 0, 0x1209, 0x0004, L"VID_1209&PID_0004&MI_02");
}
inline std::vector<ModeEntry> ProductModes() {
    return {Cable201(), Receiver201(), Bluetooth201(), Cable101()};
}

// The entry's fields are passed in the order KnownDevice takes them: vid, pid, product name,
// device type, mode, pattern.
inline KnownDevice Known(const ModeEntry& entry) {
    return KnownDevice{entry.vid,         entry.pid,  entry.product_name,
                       entry.device_type, entry.mode, entry.hid_interface};
}

// Remembers what the worker asked of the window, one line per call.
class RecordingWindow : public WorkerWindow {
public:
    void EnableWindow(bool enable) override { Add(enable ? "enable" : "disable"); }
    void CloseWaitDialog() override { Add("close-wait"); }
    // Nothing is recorded here; a test steers the answer through the public lightingShown flag.
    bool LightingPageShown() override { return lightingShown; }
    void ResetDeviceStates() override { Add("reset-devices"); }
    void SetDeviceState(int deviceType, int state) override {
        Add("device " + std::to_string(deviceType) + " " + std::to_string(state));
    }
    void HidePopups() override { Add("hide-popups"); }
    void MakeModelCurrent(int deviceType) override { Add("model " + std::to_string(deviceType)); }
    void ShowConnection(ConnectionState state, int kind) override {
        // The cast indexes this array, so the ConnectionState values must be 0 to 2 in this order.
        const char* names[] = {"no-keyboard", "receiver-only", "connected"};
        Add(std::string("show ") + names[static_cast<int>(state)] + " " + std::to_string(kind));
    }
    void StartVisualiser() override { Add("visualiser"); }
    void RefreshAfterReset() override { Add("refresh-after-reset"); }

    // Every accessor takes mutex_, so calls recorded on a worker thread and read on the test
    // thread do not race. Calls returns a copy taken under the lock.
    void Add(const std::string& call) {
        std::lock_guard lock(mutex_);
        calls_.push_back(call);
    }
    std::vector<std::string> Calls() {
        std::lock_guard lock(mutex_);
        return calls_;
    }
    void Clear() {
        std::lock_guard lock(mutex_);
        calls_.clear();
    }
    int Count(const std::string& call) {
        std::lock_guard lock(mutex_);
        return static_cast<int>(std::count(calls_.begin(), calls_.end(), call));
    }

    bool lightingShown = false;

private:
    std::mutex mutex_;
    std::vector<std::string> calls_;
};

struct LinkRig {
    // Each mode is registered with the manager before SetModes, because the vector is moved into
    // the link afterwards.
    explicit LinkRig(std::vector<ModeEntry> modes = ProductModes()) {
        for (const ModeEntry& entry : modes) {
            manager.AddKnown(Known(entry));
        }
        link.SetModes(std::move(modes));
        RegisterFactoryReset(link, manager, *clock); // as the program wires job 10
    }

    // From now on, plugging and unplugging posts jobs as the device monitor does.
    void Monitor() {
        // The callback captures this, which is why the destructor stops the simulator before any
        // member goes away.
        hid->Start([this](DeviceEvent event, const std::string& path) { link.OnDeviceChange(event, path); });
    }
    ~LinkRig() { hid->Stop(); }

    // Plugs a keyboard in and rebuilds the link's view as jobs 2 would.
    std::shared_ptr<SimulatedKeyboard> Connect(const ModeEntry& entry) {
        auto keyboard = hid->PlugIn(entry);
        Refresh();
        return keyboard;
    }
    void Refresh() {
        link.Rescan();
        link.UpdateConnection();
        // Passes run until PendingJobs reports zero, so jobs posted during a pass are run as well.
        while (link.PendingJobs() > 0) {
            link.RunPass(); // the arrival jobs and what the connection update posted
        }
    }

    // Members are built in declaration order: the clock comes first because hid and manager are
    // made from it.
    std::shared_ptr<VirtualClock> clock = std::make_shared<VirtualClock>();
    std::shared_ptr<SimulatedHid> hid = std::make_shared<SimulatedHid>(clock);
    HidDeviceManager manager{hid, clock};
    RecordingWindow window;
    // The link keeps references to manager, clock and window, so it is declared after all three.
    DeviceLink link{manager, *clock, window};
};

} // namespace kw::test
