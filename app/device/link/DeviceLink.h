#pragma once

// The device side of the main window: the device job queue and the macro queue, the worker pass
// that runs them, the rescan and connection update after every plug event, and the device-change
// rule that turns arrivals and removals into jobs.
//
// Jobs 1-4 are carried out here (4 makes a chosen connected model current), and job 13 reads the firmware
// version; the others run the handler registered for their code (key and macro download, lighting, factory
// reset, page refreshes, updates) and do nothing but the common frame while none is registered. After job 10
// the pages are refreshed for every keyboard of a protocol family.

#include "app/device/link/DeviceChangeRule.h"
#include "app/device/link/DeviceCommands.h"
#include "app/device/link/HidDeviceManager.h"
#include "app/device/link/JobQueue.h"
#include "app/device/link/LinkClock.h"
#include "app/device/link/WorkerWindow.h"
#include "app/device/product/ProductTypes.h"

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace kw {

// Device job codes.
enum DeviceJob : int {
    kJobFirstConnection = 1,
    kJobDeviceArrival = kJobArrival, // as the device-change rule posts them
    kJobDeviceRemoval = kJobRemoval,
    kJobNothing = 4,
    kJobRefreshPages = 5,
    kJobDownloadKeys = 6,
    kJobDownloadLighting = 7,
    kJobDownloadKeyColours = 8,
    kJobFactoryReset = 10,
    kJobSoftwareCheck = 12,
    kJobFirmwareVersion = 13,
    kJobSoftwareDownload = 14,
    kJobFirmwareDownload = 15,
};

// What a job handler is told.
struct JobContext {
    int code = 0;
    int deviceType = 0;
    ProtocolFamily family = ProtocolFamily::None;
    int connectionKind = -1;
    // Reads the keyboard's firmware version (-1 when it does not answer) and keeps it as
    // DeviceLink::FirmwareVersion(). Job 13 reads it this way when no handler is registered.
    std::function<int()> readFirmwareVersion;
};

using JobHandler = std::function<void(const JobContext& context)>;

class DeviceLink {
public:
    DeviceLink(HidDeviceManager& hid, LinkClock& clock, WorkerWindow& window);

    // The mode entries of config.xml (connected marks are kept here from now on).
    void SetModes(std::vector<ModeEntry> modes);
    std::vector<ModeEntry> Modes() const;

    // The main window's current device type (201 after start-up, until a connection update finds
    // another model connected).
    void SetDeviceType(int deviceType);
    int DeviceType() const { return deviceType_.load(); }

    // Any thread.
    void PostJob(int code);
    void PostParamJob(int macroId);
    size_t PendingJobs() const { return jobs_.Size(); }
    // Jobs of `code` queued or running.
    size_t PendingJobs(int code) const { return jobs_.Count(code); }
    size_t PendingMacros() const { return macros_.Size(); }

    // Set before the worker starts.
    void SetJobHandler(int code, JobHandler handler);
    void SetMacroPlayer(std::function<void(int macroId)> player);
    // One frame of per-key colours for the music and screen modes, run when no job is queued.
    void SetFrameStreamer(std::function<void()> streamer);

    // One worker pass: at most one job, then streaming when idle, then one queued macro.
    void RunPass();
    // Any thread but the worker's: waits for the running pass to end and keeps the worker from
    // starting another while the returned lock is held (the store is replaced meanwhile). A pass
    // that plays a repeating macro ends only with the macro, which should be stopped first.
    std::unique_lock<std::mutex> HoldPasses() { return std::unique_lock(passMutex_); }
    // Nothing is queued and no light frame is due: the worker may sleep until a job is posted
    // (the window showing the lighting page is seen at the worker's next idle pass).
    bool Idle() const;
    // Called after every job or macro is posted (any thread); the worker sets it to wake itself.
    void SetWakeUp(std::function<void()> wakeUp);

    // Jobs 1-3.
    void Rescan();
    void UpdateConnection();

    // A device arrival or removal (any thread): posts job 2 or 3 when a mode entry matches.
    void OnDeviceChange(DeviceEvent event, const std::string& path);

    // A model of the device list was chosen (any thread): job 4 makes it current when it is
    // connected; otherwise nothing changes.
    void ChooseDevice(int deviceType);

    // The model a connection update works with: `current` while one of its modes is connected,
    // else the first connected model, else `current` (nothing connected changes nothing).
    static int CurrentTypeAfterScan(const std::vector<ModeEntry>& modes, int current);

    bool InterfacesFound() const { return interfacesFound_.load(); }
    bool ModeMatched() const { return modeMatched_.load(); }
    bool FirstConnectionDone() const { return firstConnectionDone_.load(); }
    int ConnectionKind() const { return connectionKind_.load(); }
    int FirmwareVersion() const { return firmwareVersion_.load(); }

private:
    void RunConnectionJob(int code);
    void RunDeviceJob(int code);
    // Makes `deviceType` current when it is not, then shows its connection and reads its state.
    void ShowModel(int deviceType);
    bool IsConnected(int deviceType) const;
    bool HasHandler(int code) const;
    void WakeUp();
    void Dispatch(int code, const JobContext& context);
    JobContext ContextFor(int code);

    HidDeviceManager& hid_;
    LinkClock& clock_;
    WorkerWindow& window_;
    DeviceCommands commands_;

    JobQueue jobs_;
    JobQueue macros_;

    std::mutex passMutex_; // held by every pass

    mutable std::mutex modesMutex_;
    std::vector<ModeEntry> modes_;

    mutable std::mutex handlersMutex_;
    std::map<int, JobHandler> handlers_;
    std::function<void(int)> macroPlayer_;
    std::function<void()> frameStreamer_;
    std::function<void()> wakeUp_;

    std::atomic<int> deviceType_{201};
    std::atomic<int> chosenType_{0};
    std::atomic<int> connectionKind_{-1};
    std::atomic<int> firmwareVersion_{-1};
    std::atomic<bool> interfacesFound_{false};
    std::atomic<bool> modeMatched_{false};
    std::atomic<bool> firstConnectionDone_{false};
};

} // namespace kw
