/*
 * The constructor picks the virtual device for the mode. In-memory mode owns its Kbvirt, system
 * mode uses the shared instance, and disabled mode has none. Start makes the device usable through
 * StartHostRoute, with a real or a do-nothing installer, and then opens the matching key filter.
 * The destructor and ReleaseKeys stop the filter and release pressed keys on an open device.
 */
#include "app/shell/HostRouteSetup.h"

#include "app/device/hostroute/HostRouteStart.h"
#include "app/device/hostroute/KeyFilterFactory.h"
#include "app/device/hostroute/SetupToolInstaller.h"
#include "app/device/hostroute/VirtualReports.h"
#include "app/device/hostroute/backends/InMemoryVirtualBackend.h"
#include "app/shell/CUIMessageBox.h"

#include <cstdio>
#include <system_error>

namespace kw {

namespace {

// Installing cannot help the in-memory device: it is always there.
class NoInstaller : public VirtualDeviceInstaller {
public:
    void RemoveVirtualDevice() override {}
    bool InstallVirtualDevice() override { return false; }
};

// The message box, then the end of the program: Start reports it and the program returns 0
// through its normal way out, so every thread is stopped and joined.
class MessageBoxFailure : public InstallFailure {
public:
    void ShowInstallError() override {
        ShowMessageBox(0, L"Install Driver", L"InstallDriver Error!", CUIMessageBox::kTypeConfirm);
    }
    void Exit(int /*code*/) override {}
};

// On failure the error_code overload returns an empty path, and the parent of an empty path is
// empty too.
std::filesystem::path ExecutableFolder() {
    std::error_code error;
    return std::filesystem::read_symlink("/proc/self/exe", error).parent_path();
}

} // namespace

HostRouteSetup::HostRouteSetup(Mode mode) : mode_(mode) {
    switch (mode_) {
    case Mode::System:
        kbvirt_ = &Kbvirt::Instance();
        break;
    case Mode::InMemory: {
        auto device = std::make_unique<InMemoryVirtualBackend>();
        // The raw pointer is kept before the device moves into the owned Kbvirt, so SetTrace can
        // reach it.
        memoryDevice_ = device.get();
        owned_ = std::make_unique<Kbvirt>(std::move(device));
        kbvirt_ = owned_.get();
        break;
    }
    case Mode::Disabled:
        break;
    }
}

HostRouteSetup::~HostRouteSetup() {
    if (filter_) {
        filter_->Stop();
    }
    ReleaseKeys();
}

bool HostRouteSetup::Start(const std::vector<std::pair<uint16_t, uint16_t>>& keyboards) {
    MessageBoxFailure failure;
    bool started = true;
    switch (mode_) {
    case Mode::Disabled:
        // Disabled: no device and no filter, so Device() and Filter() stay null.
        return true;
    case Mode::InMemory: {
        NoInstaller none;
        started = StartHostRoute(*kbvirt_, none, failure);
        break;
    }
    case Mode::System: {
        SetupToolInstaller installer(*kbvirt_, runner_, SetupToolInstaller::FindTool(ExecutableFolder()),
                                     keyboards);
        started = StartHostRoute(*kbvirt_, installer, failure);
        break;
    }
    }
    if (!started) {
        return false;
    }
    // Reached only after the device started; a failed start leaves the filter null.
    KeyFilterChoice choice = MakeKeyFilter(mode_ == Mode::InMemory, keyboards);
    simulatedFilter_ = choice.simulated;
    filter_ = std::make_unique<HidUsbFilter::FilterMonitor>(std::move(choice.backend));
    // A filter that fails to open is kept, and Start still succeeds, because the device alone is
    // usable.
    if (!filter_->Open()) {
        std::fprintf(stderr, "keywright: the keyboard's key events cannot be read (no access to its event "
                             "device): re-assigned keys keep their own function on this computer\n");
    }
    return true;
}

void HostRouteSetup::SetTrace(std::function<void(const std::string&)> trace) {
    // Only the in-memory device takes an observer; without one, or with an empty function, nothing
    // is set.
    if (!memoryDevice_ || !trace) {
        return;
    }
    memoryDevice_->SetObserver([trace = std::move(trace)](const InMemoryVirtualBackend::Frame& frame) {
        const std::optional<InputReport> report = InputReportFromFrame(frame);
        // Frames that do not form an input report are not traced.
        if (!report) {
            return;
        }
        std::string line = "virtual device report " + std::to_string(report->id) + ":";
        // Three characters plus the terminator: byte 0x1a adds " 1a", so a report 1 with bytes 00
        // 04 reads "virtual device report 1: 00 04".
        char hex[4];
        for (uint8_t byte : report->data) {
            std::snprintf(hex, sizeof hex, " %02x", byte);
            line += hex;
        }
        trace(line);
    });
}

void HostRouteSetup::ReleaseKeys() {
    if (filter_) {
        filter_->Stop();
    }
    // Nothing to release on a disabled route or on a device that is not open.
    if (kbvirt_ && kbvirt_->IsOpen()) {
        kbvirt_->ReleaseAll();
    }
}

} // namespace kw
