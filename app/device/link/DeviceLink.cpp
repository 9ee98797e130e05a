/*
 * Runs the worker's passes. RunPass takes the front job and first runs connection jobs (1-3, 12),
 * which need no keyboard. When no interfaces or no matched mode exist, it then drops the job;
 * otherwise it runs the job with the window disabled and pops it afterwards. Handlers, the macro
 * player and the streamer are copied out under handlersMutex_ and called outside it, so they may
 * post jobs or register handlers. Rescan and UpdateConnection rebuild the records, the connected
 * marks and the current model; ShowModel then queues jobs 13 and 5.
 */
#include "app/device/link/DeviceLink.h"

namespace kw {

namespace {

using namespace std::chrono_literals;

// Jobs 1-3 and 12 run before RunPass checks for interfaces and a matched mode.
bool RunsWithoutKeyboard(int code) {
    return code == kJobFirstConnection || code == kJobDeviceArrival || code == kJobDeviceRemoval ||
           code == kJobSoftwareCheck;
}

// Jobs whose end closes the window's wait dialog, whether they ran or were dropped for want of a
// keyboard.
bool ClosesWaitDialog(int code) {
    return code == kJobDownloadKeys || code == kJobDownloadLighting || code == kJobDownloadKeyColours ||
           code == kJobFactoryReset;
}

} // namespace

DeviceLink::DeviceLink(HidDeviceManager& hid, LinkClock& clock, WorkerWindow& window)
    : hid_(hid), clock_(clock), window_(window), commands_(hid, clock) {}

void DeviceLink::SetModes(std::vector<ModeEntry> modes) {
    std::lock_guard lock(modesMutex_);
    modes_ = std::move(modes);
}

std::vector<ModeEntry> DeviceLink::Modes() const {
    std::lock_guard lock(modesMutex_);
    return modes_;
}

void DeviceLink::SetDeviceType(int deviceType) {
    deviceType_.store(deviceType);
}

void DeviceLink::PostJob(int code) {
    jobs_.Post(code);
    WakeUp();
}

void DeviceLink::PostParamJob(int macroId) {
    macros_.Post(macroId);
    WakeUp();
}

void DeviceLink::SetWakeUp(std::function<void()> wakeUp) {
    std::lock_guard lock(handlersMutex_);
    wakeUp_ = std::move(wakeUp);
}

void DeviceLink::WakeUp() {
    // Called under the lock, so that once SetWakeUp({}) returns no caller still holds the old one
    // (the worker clears it before it goes).
    std::lock_guard lock(handlersMutex_);
    if (wakeUp_) {
        wakeUp_();
    }
}

// Busy while either queue holds work. With no interfaces or no custom light channel nothing
// streams, so the link is idle; otherwise it is idle only while no streamer is set or the lighting
// page is hidden.
bool DeviceLink::Idle() const {
    if (!jobs_.Empty() || !macros_.Empty()) {
        return false;
    }
    if (!interfacesFound_.load() || !HasCustomLightChannel(deviceType_.load())) {
        return true;
    }
    bool streams = false;
    {
        std::lock_guard lock(handlersMutex_);
        streams = static_cast<bool>(frameStreamer_);
    }
    return !(streams && window_.LightingPageShown());
}

void DeviceLink::SetJobHandler(int code, JobHandler handler) {
    std::lock_guard lock(handlersMutex_);
    handlers_[code] = std::move(handler);
}

void DeviceLink::SetMacroPlayer(std::function<void(int)> player) {
    std::lock_guard lock(handlersMutex_);
    macroPlayer_ = std::move(player);
}

void DeviceLink::SetFrameStreamer(std::function<void()> streamer) {
    std::lock_guard lock(handlersMutex_);
    frameStreamer_ = std::move(streamer);
}

// passMutex_ spans the whole pass, so HoldPasses waits for it to end. A job stays at the front
// while it runs, which lets PendingJobs(code) count it, and it is popped only afterwards.
void DeviceLink::RunPass() {
    std::lock_guard pass(passMutex_);
    // Timer resolution needs no raising here: pauses are slept against absolute deadlines.
    if (const std::optional<int> front = jobs_.Front()) {
        const int code = *front;
        // A connection job runs first, so its rescan can produce the interfaces and matched mode
        // that the check below needs.
        if (RunsWithoutKeyboard(code)) {
            RunConnectionJob(code);
        }
        if (!interfacesFound_.load() || !modeMatched_.load()) {
            jobs_.PopFront(); // dropped: no keyboard to run it on
            if (ClosesWaitDialog(code)) {
                window_.CloseWaitDialog(); // the page that posted it waits for nothing
            }
            return;
        }
        window_.EnableWindow(false);
        if (!RunsWithoutKeyboard(code)) {
            RunDeviceJob(code);
        }
        if (ClosesWaitDialog(code)) {
            window_.CloseWaitDialog();
            // The pause is slept while the window is still disabled.
            clock_.Sleep(100ms);
        }
        window_.EnableWindow(true);
        jobs_.PopFront();
    } else {
        if (!interfacesFound_.load()) {
            return;
        }
        std::function<void()> streamer;
        {
            std::lock_guard lock(handlersMutex_);
            streamer = frameStreamer_;
        }
        if (streamer && HasCustomLightChannel(deviceType_.load()) && window_.LightingPageShown()) {
            streamer();
        }
    }
    // At most one macro per pass, after the job or frame; it is popped after it plays, so
    // PendingMacros still counts it.
    if (const std::optional<int> macro = macros_.Front()) {
        std::function<void(int)> player;
        {
            std::lock_guard lock(handlersMutex_);
            player = macroPlayer_;
        }
        if (player) {
            player(*macro);
        }
        macros_.PopFront();
    }
}

void DeviceLink::RunConnectionJob(int code) {
    switch (code) {
    case kJobFirstConnection:
        // exchange lets only the first job 1 of the run rescan and start the visualiser.
        if (firstConnectionDone_.exchange(true)) {
            return; // once per run
        }
        Rescan();
        UpdateConnection();
        window_.StartVisualiser();
        break;
    case kJobDeviceArrival:
    case kJobDeviceRemoval:
        Rescan();
        UpdateConnection();
        break;
    default:
        // Only job 12 reaches here, and it goes to its registered handler.
        Dispatch(code, ContextFor(code));
        break;
    }
}

void DeviceLink::RunDeviceJob(int code) {
    JobContext context = ContextFor(code);
    switch (code) {
    case kJobNothing:
        // Takes and clears the choice, so several queued job 4s act once; a model with no
        // connected entry is ignored.
        if (const int chosen = chosenType_.exchange(0); chosen != 0 && IsConnected(chosen)) {
            ShowModel(chosen);
        }
        return;
    case kJobFactoryReset:
        Dispatch(code, context); // the frames of the keyboard's family (RegisterFactoryReset)
        if (context.family != ProtocolFamily::None) {
            window_.RefreshAfterReset();
        }
        return;
    case kJobFirmwareVersion:
        // A registered job-13 handler replaces the built-in read.
        if (!HasHandler(code)) {
            context.readFirmwareVersion();
            return;
        }
        break;
    default:
        break;
    }
    Dispatch(code, context);
}

bool DeviceLink::HasHandler(int code) const {
    std::lock_guard lock(handlersMutex_);
    return handlers_.count(code) != 0;
}

void DeviceLink::Dispatch(int code, const JobContext& context) {
    JobHandler handler;
    {
        std::lock_guard lock(handlersMutex_);
        if (auto found = handlers_.find(code); found != handlers_.end()) {
            handler = found->second;
        }
    }
    if (handler) {
        handler(context);
    }
}

// Snapshots type, family and connection kind at dispatch time. readFirmwareVersion captures this,
// so it must not outlive the link.
JobContext DeviceLink::ContextFor(int code) {
    JobContext context;
    context.code = code;
    context.deviceType = deviceType_.load();
    context.family = FamilyOf(context.deviceType);
    context.connectionKind = connectionKind_.load();
    context.readFirmwareVersion = [this] {
        int version = 0;
        const int result = commands_.ReadVersion(version) ? version : -1;
        firmwareVersion_.store(result);
        window_.ShowFirmwareVersion(result);
        return result;
    };
    return context;
}

// Clears modeMatched_ before closing the interfaces, then rebuilds every entry's connected mark
// from the new records. Because the current type is 0, Records lists every known interface, not
// just the current model's.
void DeviceLink::Rescan() {
    modeMatched_.store(false);
    hid_.CloseAll();
    hid_.Scan();
    hid_.SetCurrentType(0);
    std::vector<DeviceRecord> records;
    hid_.Records(records);
    window_.ResetDeviceStates();
    std::vector<int> connectedTypes;
    {
        std::lock_guard lock(modesMutex_);
        for (ModeEntry& entry : modes_) {
            // Every scan says anew what is connected: an unplugged mode is no longer.
            const bool found = hid_.FindRecord(entry.vid, entry.pid, entry.product_name, entry.mode) >= 0;
            entry.connected = found ? 1 : 0;
            if (found) {
                connectedTypes.push_back(entry.device_type);
            }
        }
    }
    // The window is told outside the lock: it may ask for the modes or post a device change.
    for (int deviceType : connectedTypes) {
        window_.SetDeviceState(deviceType, 1);
    }
    // interfacesFound_ can be true with modeMatched_ false: a known vendor interface that matches
    // no mode entry.
    modeMatched_.store(!connectedTypes.empty());
    interfacesFound_.store(!records.empty());
}

// Without interfaces it shows NoKeyboard with kind -1; otherwise it keeps the current model if
// connected and shows it.
void DeviceLink::UpdateConnection() {
    window_.HidePopups();
    if (!interfacesFound_.load()) {
        connectionKind_.store(-1);
        window_.ShowConnection(ConnectionState::NoKeyboard, -1);
        return;
    }
    int deviceType = 0;
    {
        std::lock_guard lock(modesMutex_);
        deviceType = CurrentTypeAfterScan(modes_, deviceType_.load());
    }
    ShowModel(deviceType);
}

// SetCurrentType also runs when the type is unchanged, so the handle is picked anew from the fresh
// records. Kind 1 or 2 without a matched mode shows ReceiverOnly and queues nothing.
void DeviceLink::ShowModel(int deviceType) {
    if (deviceType != deviceType_.load()) {
        deviceType_.store(deviceType);
        window_.MakeModelCurrent(deviceType);
    }
    // The transfers go to the interfaces of the model the window works with.
    hid_.SetCurrentType(deviceType);
    const int kind = hid_.ConnectionKind();
    connectionKind_.store(kind);
    if ((kind == 1 || kind == 2) && !modeMatched_.load()) {
        window_.ShowConnection(ConnectionState::ReceiverOnly, kind);
        return;
    }
    window_.ShowConnection(ConnectionState::Connected, kind);
    PostJob(kJobFirmwareVersion);
    PostJob(kJobRefreshPages);
}

// E.g. connected entries of types 205 then 201: current 201 gives 201, current 210 gives 205, and
// no connected entry returns current.
int DeviceLink::CurrentTypeAfterScan(const std::vector<ModeEntry>& modes, int current) {
    int first = 0;
    for (const ModeEntry& entry : modes) {
        if (!entry.connected) {
            continue;
        }
        if (entry.device_type == current) {
            return current;
        }
        if (first == 0) {
            first = entry.device_type;
        }
    }
    return first != 0 ? first : current;
}

bool DeviceLink::IsConnected(int deviceType) const {
    std::lock_guard lock(modesMutex_);
    for (const ModeEntry& entry : modes_) {
        if (entry.connected && entry.device_type == deviceType) {
            return true;
        }
    }
    return false;
}

void DeviceLink::ChooseDevice(int deviceType) {
    chosenType_.store(deviceType);
    PostJob(kJobNothing);
}

// Matched under modesMutex_ because a removal clears the entry's connected mark; the job is posted
// once the lock is released.
void DeviceLink::OnDeviceChange(DeviceEvent event, const std::string& path) {
    int job = 0;
    {
        std::lock_guard lock(modesMutex_);
        job = MatchDeviceChange(modes_, event, path);
    }
    if (job != 0) {
        PostJob(job);
    }
}

} // namespace kw
