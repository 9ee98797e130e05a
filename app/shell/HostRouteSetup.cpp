#include "app/shell/HostRouteSetup.h"

#include "app/device/hostroute/HostRouteStart.h"
#include "app/device/hostroute/SetupToolInstaller.h"
#include "app/device/hostroute/backends/InMemoryVirtualBackend.h"
#include "app/shell/CUIMessageBox.h"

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
    case Mode::InMemory:
        owned_ = std::make_unique<Kbvirt>(std::make_unique<InMemoryVirtualBackend>());
        kbvirt_ = owned_.get();
        break;
    case Mode::Disabled:
        break;
    }
}

HostRouteSetup::~HostRouteSetup() {
    ReleaseKeys();
}

bool HostRouteSetup::Start(const std::vector<std::pair<uint16_t, uint16_t>>& keyboards) {
    MessageBoxFailure failure;
    switch (mode_) {
    case Mode::Disabled:
        return true;
    case Mode::InMemory: {
        NoInstaller none;
        return StartHostRoute(*kbvirt_, none, failure);
    }
    case Mode::System: {
        SetupToolInstaller installer(*kbvirt_, runner_, SetupToolInstaller::FindTool(ExecutableFolder()),
                                     keyboards);
        return StartHostRoute(*kbvirt_, installer, failure);
    }
    }
    return true;
}

void HostRouteSetup::ReleaseKeys() {
    if (kbvirt_ && kbvirt_->IsOpen()) {
        kbvirt_->ReleaseAll();
    }
}

} // namespace kw
