#include "app/shell/ProgramRoot.h"

#include "app/device/access/KeyboardAccess.h"
#include "app/device/access/SimulateTarget.h"
#include "app/device/hostroute/ProcessRunner.h"
#include "app/device/link/DeviceWorker.h"
#include "app/device/product/DeviceCatalog.h"
#include "app/keys/HostShell.h"
#include "app/shell/system/SystemPower.h"
#include "app/shell/ProgramTray.h"
#include "app/shell/window/EmptyPage.h"
#include "app/shell/window/KeyboardDlg.h"
#include "app/shell/window/WindowBridge.h"
#include "ui/framework/DisplayScale.h"
#include "ui/framework/ScreenCapture.h"
#include "ui/framework/WindowApi.h"

#include <cstdio>

namespace kw {

struct ProgramRoot::Parts {
    explicit Parts(MainWindowActions& actions) : window(actions), bridge(window), shell(runner) {}

    KeyboardDlg window;
    WindowBridge bridge;
    std::unique_ptr<DeviceCatalog> catalog;
    std::unique_ptr<KeyboardAccess> access;
    std::unique_ptr<DeviceWorker> worker;
    std::unique_ptr<SystemPower> power;
    SpawnProcessRunner runner;
    SpawnHostShell shell;
    // The pages whose controls come with their own work show their frame.
    EmptyPage profiles, keys, macros, lighting, settings;
    std::unique_ptr<ProgramTray> tray; // last: its bus thread ends before the window goes
};

ProgramRoot::ProgramRoot(const StartUpState& state, ProgramOptions options)
    : state_(state), options_(std::move(options)) {}

ProgramRoot::~ProgramRoot() {
    if (parts_ && parts_->worker) {
        parts_->worker->Stop();
    }
}

int ProgramRoot::Run() {
    parts_ = std::make_unique<Parts>(*this);
    Parts& p = *parts_;

    p.catalog = std::make_unique<DeviceCatalog>(state_.programFolder, p.bridge);
    p.catalog->LoadProductDescription();

    KeyboardAccessOptions access;
    if (options_.simulate) {
        const SimulateChoice choice =
            ChooseSimulatedMode(options_.simulateTarget, p.catalog->CurrentDeviceType(),
                                p.catalog->Keyboards(), p.catalog->Modes());
        if (!choice.mode) {
            std::fprintf(stderr, "keywright: %s\n", choice.problem.c_str());
            return 2;
        }
        access.simulated = choice.mode;
    }
    if (options_.trace) {
        access.trace = [](const std::string& line) { std::fprintf(stderr, "trace: %s\n", line.c_str()); };
    }
    p.access = std::make_unique<KeyboardAccess>(*p.catalog, access, p.bridge);
    p.bridge.SetLink(&p.access->Link());
    if (access.simulated) {
        p.access->Link().SetDeviceType(access.simulated->device_type);
    }
    p.access->PlugInSimulated();

    p.window.SetPage(PageSlot::Profiles, &p.profiles, mainwindow::kTabKeys);
    p.window.SetPage(PageSlot::Keys, &p.keys, mainwindow::kTabKeys);
    p.window.SetPage(PageSlot::Macros, &p.macros, mainwindow::kTabMacros);
    p.window.SetPage(PageSlot::Lighting, &p.lighting, mainwindow::kTabLighting);
    p.window.SetPage(PageSlot::Settings, &p.settings, mainwindow::kTabSettings);
    if (!p.window.Open()) {
        std::fprintf(stderr, "keywright: cannot create the main window (is DISPLAY set?)\n");
        return 1;
    }

    p.power =
        std::make_unique<SystemPower>(p.window, p.access->Link(), p.access->Manager(), p.access->Simulator());
    p.bridge.SetConnectionListener(
        [&power = *p.power](ConnectionState state, int kind) { power.ConnectionShown(state, kind); });
    p.power->Start();
    p.worker = std::make_unique<DeviceWorker>(p.access->Link());
    p.worker->Start();
    p.tray = std::make_unique<ProgramTray>(p.window, [&p] { p.worker->Stop(); });
    if (options_.screenshot.empty()) {
        p.tray->Start();
    }
    p.access->Link().PostJob(kJobFirstConnection);
    p.window.ShowModal(vellum::SW_SHOWNORMAL);
    p.worker->Stop();
    p.power->Stop();
    return exitCode_;
}

void ProgramRoot::CloseRequested() {
    parts_->tray->CloseClicked();
}

void ProgramRoot::EndRequested() {
    parts_->tray->EndProgram();
}

void ProgramRoot::DeviceChosen(int /*deviceType*/) {
    parts_->access->Link().PostJob(kJobNothing);
}

void ProgramRoot::OpenAddress(int which) {
    const SoftwareInfo& software = parts_->catalog->Software();
    const std::wstring& address = which == 0 ? software.website : software.store;
    if (!address.empty()) {
        parts_->shell.OpenAddress(address);
    }
}

void ProgramRoot::ConnectionPresented() {
    KeyboardDlg& window = parts_->window;
    if (options_.screenshot.empty()) {
        if (options_.tab >= 0 && !tabShown_) {
            tabShown_ = true;
            window.SelectTab(options_.tab);
        }
        return;
    }
    // The chosen tab first, then the picture of the frame that shows it.
    if (options_.tab >= 0 && !tabShown_) {
        tabShown_ = true;
        if (window.SelectTab(options_.tab)) {
            window.PresentAgain();
            return;
        }
    }
    const vellum::CRect device = vellum::ToDevice(window.GetWindowRect(), vellum::CurrentScale());
    if (!vellum::SaveScreenRect(device, options_.screenshot)) {
        std::fprintf(stderr, "keywright: cannot write %s\n", options_.screenshot.c_str());
        exitCode_ = 1;
    }
    window.DoClose();
}

} // namespace kw
