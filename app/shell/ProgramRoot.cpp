/*
 * Builds and runs the whole program. Parts holds every window, page, device and host object. Run
 * creates the device side in stages (catalog, keyboard access, host route, jobs, window, host
 * keys, power, worker, tray), shows the window modally and then calls Shutdown. Shutdown stops the
 * threads in a fixed order: input first, then device events, macros and updates, the worker,
 * screen sampling and power, with the host route's keys released last. It can be reached several
 * times (after the modal loop, from the tray, the screenshot path and the destructor), so each
 * stop step must tolerate a repeat.
 */
#include "app/shell/ProgramRoot.h"

#include "app/device/access/KeyboardAccess.h"
#include "app/device/access/SimulateTarget.h"
#include "app/device/hostroute/ProcessRunner.h"
#include "app/device/link/DeviceWorker.h"
#include "app/device/product/DeviceCatalog.h"
#include "app/exchange/DesktopFileChooser.h"
#include "app/keys/FilterKeyCapture.h"
#include "app/keys/HostKeys.h"
#include "app/keys/HostShell.h"
#include "app/keys/SessionKeyCapture.h"
#include "app/keys/X11KeyCapture.h"
#include "app/keys/macropage/MacroPage.h"
#include "app/keys/page/CustomKeyDlg.h"
#include "app/keys/page/KeyPage.h"
#include "app/keys/page/ProfilePage.h"
#include "app/keys/page/ProgramKeyPageHost.h"
#include "app/keys/page/WindowPrompts.h"
#include "app/lighting/music/LevelReporter.h"
#include "app/lighting/music/MusicLighting.h"
#include "app/lighting/music/PulseLoopbackSource.h"
#include "app/lighting/page/LightingPage.h"
#include "app/lighting/page/LinkLightingQueue.h"
#include "app/lighting/screen/ScreenLighting.h"
#include "app/shell/HostRouteSetup.h"
#include "app/shell/ProgramHostWindow.h"
#include "app/shell/ProgramJobs.h"
#include "app/shell/ProgramTray.h"
#include "app/shell/settings/SettingsPage.h"
#include "app/shell/settings/StoreReset.h"
#include "app/shell/settings/UpdateButtons.h"
#include "app/shell/simulate/SimulatedKeyInput.h"
#include "app/shell/system/SystemPower.h"
#include "app/shell/window/KeyboardDlg.h"
#include "app/shell/window/WindowBridge.h"
#include "base/clipboard/X11Clipboard.h"
#include "ui/framework/DisplayScale.h"
#include "ui/framework/ScreenCapture.h"
#include "ui/framework/WindowApi.h"

#include <cstdio>

namespace kw {

// Members are constructed in declaration order and destroyed in reverse. Each member that takes
// another by reference is declared after it, and the tray, declared last, is destroyed first.
struct ProgramRoot::Parts {
    explicit Parts(MainWindowActions& actions)
        : window(actions), bridge(window), shell(runner), hostWindow(window) {
        // The bridge routes keyboard views by menu; the settings page also serves as the firmware
        // view.
        bridge.SetKeyboardView(kMenuCustomKey, &keys);
        bridge.SetKeyboardView(kMenuLighting, &lighting);
        bridge.SetKeyboardView(kMenuSettingsView, &settings);
        bridge.SetFirmwareView(&settings);
        // keys is constructed after hostWindow, so these lambdas must not run until the Parts
        // constructor has finished.
        hostWindow.SetSources([this] { return keys.CurrentProfile(); },
                              [this] { return keys.CurrentLayer(); },
                              [this](int profile) { keys.SwitchProfile(profile); });
        keys.SetCustomKeyOpener([this](int key, int profile, int category) {
            return OpenCustomKeyDlg(window.GetSafeHwnd(), ConfigStore::Instance(), files, prompts, key,
                                    profile, category);
        });
        // hostKeys is created later by StartHostKeys and may stay null, hence the check.
        keyHost.SetApply([this] {
            if (hostKeys) {
                hostKeys->ApplyProfile();
            }
        });
    }

    SettingsPage::Actions SettingsActions() {
        SettingsPage::Actions actions;
        actions.reloadTexts = [this] { window.ReloadTexts(); };
        // The action reports success only when the keys were restored.
        actions.resetProfileKeys = [this] { return keys.ResetProfileKeys() == KeyResult::Restored; };
        actions.restoreStore = [this] {
            // The link is passed only when access exists, together with a callback that stops
            // running macros and one that reloads the profile, macro and lighting-mode lists.
            const bool fresh = ResetRunningStore(
                ConfigStore::Instance(), access ? &access->Link() : nullptr,
                [this] {
                    if (jobs) {
                        jobs->StopMacros();
                    }
                },
                [this] {
                    profiles.LoadProfileList(); // the default profiles, shown and applied
                    macros.LoadMacroList();
                    lighting.FillModeList();
                });
            if (access) {
                // The keyboard's own settings are then reset through the factory-reset job.
                access->Link().PostJob(kJobFactoryReset);
            }
            return fresh;
        };
        actions.updateSoftware = [this] { PostUpdate(kJobSoftwareDownload); };
        actions.updateFirmware = [this] { PostUpdate(kJobFirmwareDownload); };
        return actions;
    }
    void PostUpdate(int job) {
        if (access) {
            // The update buttons are told first, then the download job is posted. Without access,
            // nothing happens.
            updates.Requested();
            access->Link().PostJob(job);
        }
    }

    KeyboardDlg window;
    WindowBridge bridge;
    std::unique_ptr<DeviceCatalog> catalog;
    std::unique_ptr<KeyboardAccess> access;
    std::unique_ptr<HostRouteSetup> hostRoute;
    std::unique_ptr<ProgramJobs> jobs;
    std::unique_ptr<DeviceWorker> worker;
    std::unique_ptr<SystemPower> power;
    SpawnProcessRunner runner;
    SpawnHostShell shell;
    // The custom-keys tab: the profile list and the key page (before the host keys, which read the
    // key page's profile and layer until they end).
    WindowPrompts prompts{window};
    ProgramKeyPageHost keyHost{bridge, window};
    KeyPage keys{ConfigStore::Instance(), keyHost, prompts};
    DesktopFileChooser files;
    ProfilePage profiles{ConfigStore::Instance(), keyHost, prompts, keys, files};
    ProgramHostWindow hostWindow;
    std::unique_ptr<X11Clipboard> clipboard;
    std::unique_ptr<HostKeys> hostKeys;
    std::unique_ptr<SimulatedKeyInput> simulatedKeys;
    // The sound the host plays, recorded from the default output's monitor; the music picture
    // (before the lighting tab, which switches it) and the level reporter read it.
    PulseLoopbackSource sound;
    MusicLighting music{sound};
    // The lighting tab; its state and keyboard view are the lighting jobs' too.
    LightingState lightingState;
    LinkLightingQueue lightingQueue{bridge, window};
    LightingPage lighting{ConfigStore::Instance(), lightingState, lightingQueue, prompts};
    ScreenLighting screen{lightingState.screenRunning}; // the screen mode's colours
    // The pages whose controls come with their own work show their frame.
    // The macros tab; recording takes the keys from the key filter when it holds the keyboard, else
    // grabs the keyboard from the X server.
    X11KeyCapture xCapture;
    std::unique_ptr<FilterKeyCapture> filterCapture;
    SessionKeyCapture macroCapture{nullptr, xCapture, SessionEnvironment::FromProcess()};
    MacroPage macros{
        ConfigStore::Instance(), keyHost, prompts, macroCapture, files, [this](std::function<void()> task) {
            hostWindow.PostToUiThread(std::move(task));
        }};
    // SettingsActions runs during member construction. Its lambdas capture only this, so members
    // declared after settings (updates, levels, tray) are touched only when an action actually
    // runs.
    SettingsPage settings{ProgramSettings::ForThisUser(), prompts, SettingsActions()};
    UpdateButtons updates;
    // The level reports of keyboards that animate by themselves (stopped before the worker and
    // the keyboard link go).
    std::unique_ptr<LevelReporter> levels;
    std::unique_ptr<ProgramTray> tray; // last: its bus thread ends before the window goes
};

ProgramRoot::ProgramRoot(const StartUpState& state, ProgramOptions options)
    : state_(state), options_(std::move(options)) {}

ProgramRoot::~ProgramRoot() {
    Shutdown();
}

void ProgramRoot::Shutdown() {
    // Nothing exists to stop before Run has built the parts.
    if (!parts_) {
        return;
    }
    Parts& p = *parts_;
    // Each part is checked because Run can return early and leave the later ones null; for
    // example, a failed simulate choice returns before access exists.
    if (p.levels) {
        p.levels->Stop();
    }
    // No more typed keys, plug events, no macro that waits for a key, then the worker after its
    // current job.
    if (p.simulatedKeys) {
        p.simulatedKeys->Stop();
    }
    if (p.hostKeys) {
        p.hostKeys->Shutdown();
    }
    if (p.access) {
        p.access->StopDeviceEvents();
    }
    if (p.jobs) {
        p.jobs->StopMacros();
        p.jobs->Updates().Stop(); // no transfer holds up the worker or the end
    }
    if (p.worker) {
        p.worker->Stop();
    }
    p.screen.Stop();
    if (p.power) {
        p.power->Stop();
    }
    if (p.hostRoute) {
        p.hostRoute->ReleaseKeys();
    }
}

int ProgramRoot::Run() {
    // This object is passed as the window's MainWindowActions.
    parts_ = std::make_unique<Parts>(*this);
    Parts& p = *parts_;

    p.catalog = std::make_unique<DeviceCatalog>(state_.programFolder, p.bridge);
    p.catalog->LoadProductDescription();

    KeyboardAccessOptions access;
    // In simulate mode a mode is chosen from the catalog's keyboards and modes. No match ends with
    // exit code 2 before any device object exists.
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
    // The bridge, the key host and the lighting queue all post through this one link.
    p.bridge.SetLink(&p.access->Link());
    p.keyHost.SetLink(&p.access->Link());
    p.lightingQueue.SetLink(&p.access->Link());

    // The virtual device first: when it cannot be had the program ends before its window shows.
    const HostRouteSetup::Mode route = !options_.hostRoute ? HostRouteSetup::Mode::Disabled
                                       : access.simulated  ? HostRouteSetup::Mode::InMemory
                                                           : HostRouteSetup::Mode::System;
    p.hostRoute = std::make_unique<HostRouteSetup>(route);
    // The vendor and product ids of every known keyboard are narrowed to 16 bits for the route.
    std::vector<std::pair<uint16_t, uint16_t>> keyboards;
    for (const KnownDevice& device : p.catalog->KnownDevices()) {
        keyboards.emplace_back(static_cast<uint16_t>(device.vid), static_cast<uint16_t>(device.pid));
    }
    if (!p.hostRoute->Start(keyboards)) {
        std::fprintf(stderr, "keywright: the virtual keyboard device cannot be opened or installed "
                             "(see keywright-setup --print-rules, or start with --no-host-route)\n");
        return 0;
    }
    if (options_.trace) {
        p.hostRoute->SetTrace(access.trace);
    }

    // The jobs receive the route's device, which may be null, and the lighting page's colour view.
    p.jobs = std::make_unique<ProgramJobs>(*p.access, *p.catalog, p.hostRoute->Device(), state_.dataFolder,
                                           p.lightingState, p.lighting.Colours());
    p.lighting.SetLayout(&p.catalog->Definition());
    p.lighting.SetMusicControl(&p.music);
    p.jobs->Lighting().SetMusicColourSource(p.music.ColourSource(p.catalog->Definition()));
    p.lighting.SetSlotSender([&p] { p.jobs->Lighting().SelectCustomLight(p.access->Link().DeviceType()); });
    p.lighting.SetScreenModeListener([&p] { p.screen.ModeChanged(); });
    p.jobs->Lighting().SetScreenColourSource(p.screen.Sampler());
    p.updates.Connect(
        p.jobs->Updates().Hooks(), p.settings,
        [&window = p.window](std::function<void()> task) {
            window.RunOnWindowThread([task](KeyboardDlg&) { task(); });
        },
        [this] { EndRequested(); });
    // A simulated keyboard leaves the update jobs out.
    p.jobs->Register(!access.simulated);
    // The connection update makes the connected model current on the worker thread, which alone
    // changes the current model from now on.
    p.bridge.SetModelLoader([&p](int deviceType) {
        // For a new device type, its definition is loaded before its store is opened, and the
        // screen sampler is told the new column and row counts.
        p.catalog->LoadDeviceDefinition(deviceType);
        p.jobs->OpenCurrentStore();
        p.screen.ModelLoaded(deviceType, p.catalog->Definition().colCount, p.catalog->Definition().rowCount);
    });
    p.access->PlugInSimulated();
    p.access->StartDeviceEvents();

    // The profile list and the key page share the keys tab.
    p.window.SetPage(PageSlot::Profiles, &p.profiles, mainwindow::kTabKeys);
    p.window.SetPage(PageSlot::Keys, &p.keys, mainwindow::kTabKeys);
    p.window.SetPage(PageSlot::Macros, &p.macros, mainwindow::kTabMacros);
    p.window.SetPage(PageSlot::Lighting, &p.lighting, mainwindow::kTabLighting);
    p.window.SetPage(PageSlot::Settings, &p.settings, mainwindow::kTabSettings);
    // On failure the parts already running are stopped by the destructor's Shutdown.
    if (!p.window.Open()) {
        std::fprintf(stderr, "keywright: cannot create the main window (is DISPLAY set?)\n");
        return 1;
    }

    StartHostKeys();

    p.power =
        std::make_unique<SystemPower>(p.window, p.access->Link(), p.access->Manager(), p.access->Simulator());
    // Each sample, or the lack of one, goes to the lighting jobs together with whether the
    // lighting page is showing.
    p.levels = std::make_unique<LevelReporter>(p.sound, [&p](std::optional<int16_t> sample) {
        p.jobs->Lighting().SendMusicLevel(sample, p.window.LightingPageShown());
    });
    // The listener is set only after power and levels exist, because it uses both without checks.
    p.bridge.SetConnectionListener([&p](ConnectionState state, int kind) {
        p.power->ConnectionShown(state, kind);
        p.levels->Follow(state == ConnectionState::Connected, p.access->Link().DeviceType());
    });
    p.power->Start();
    // The worker starts after every handler is registered, as ProgramJobs::Register requires.
    p.worker = std::make_unique<DeviceWorker>(p.access->Link());
    p.worker->Start();
    // The tray's end runs Shutdown. In screenshot mode the tray is built but not started.
    p.tray = std::make_unique<ProgramTray>(p.window, [this] { Shutdown(); });
    if (options_.screenshot.empty()) {
        p.tray->Start();
    }
    // The first-connection job is queued ahead of the software check, which a simulated keyboard
    // skips.
    p.access->Link().PostJob(kJobFirstConnection);
    if (!access.simulated) {
        p.access->Link().PostJob(kJobSoftwareCheck); // asks the network on a thread of its own
    }
    // This blocks until the window closes. Then everything stops and the stored exit code is
    // returned; a failed screenshot sets it to 1.
    p.window.ShowModal(vellum::SW_SHOWNORMAL);
    Shutdown();
    return exitCode_;
}

AudioSource* ProgramRoot::HostSound() const {
    // Returns null before Run has built the parts.
    return parts_ ? &parts_->sound : nullptr;
}

void ProgramRoot::StartHostKeys() {
    Parts& p = *parts_;
    Kbvirt* device = p.hostRoute->Device();
    HidUsbFilter::FilterMonitor* filter = p.hostRoute->Filter();
    MacroPlayer* player = p.jobs->Player();
    // If any of the three is missing, host keys, the filter capture and the scripted keys all stay
    // off; macro recording then grabs the keyboard from the X server.
    if (!device || !filter || !player) {
        return;
    }
    p.clipboard = std::make_unique<X11Clipboard>();
    p.hostKeys = std::make_unique<HostKeys>(*device, *filter, p.jobs->HostStore(), p.access->Link(), *player,
                                            p.hostWindow, p.shell, *p.clipboard);
    p.hostKeys->Listen();
    p.hostKeys->ApplyProfile();
    p.filterCapture = std::make_unique<FilterKeyCapture>(*filter);
    p.macroCapture.SetFilter(p.filterCapture.get());
    // Scripted keys need both the option and the route's simulated filter.
    if (!options_.simulatedKeys.empty() && p.hostRoute->SimulatedFilter()) {
        p.simulatedKeys =
            std::make_unique<SimulatedKeyInput>(*p.hostRoute->SimulatedFilter(), options_.simulatedKeys);
        p.simulatedKeys->Start();
    }
}

void ProgramRoot::CloseRequested() {
    // Valid only after Run has built the parts and the tray.
    parts_->tray->CloseClicked();
}

void ProgramRoot::EndRequested() {
    parts_->tray->EndProgram();
}

void ProgramRoot::DeviceChosen(int deviceType) {
    parts_->access->Link().ChooseDevice(deviceType);
}

void ProgramRoot::OpenAddress(int which) {
    const SoftwareInfo& software = parts_->catalog->Software();
    // 0 picks the website and any other value the store address; an empty address opens nothing.
    const std::wstring& address = which == 0 ? software.website : software.store;
    if (!address.empty()) {
        parts_->shell.OpenAddress(address);
    }
}

void ProgramRoot::ConnectionPresented() {
    KeyboardDlg& window = parts_->window;
    if (options_.screenshot.empty()) {
        // Without a screenshot, the chosen tab is selected once, on the first presentation.
        if (options_.tab >= 0 && !tabShown_) {
            tabShown_ = true;
            window.SelectTab(options_.tab);
        }
        return;
    }
    // The chosen tab first, then the picture of the frame that shows it.
    if (options_.tab >= 0 && !tabShown_) {
        tabShown_ = true;
        // When the tab changes, the frame is presented again and the picture waits for the next
        // call.
        if (window.SelectTab(options_.tab)) {
            window.PresentAgain();
            return;
        }
    }
    // The window rectangle is converted to device pixels at the current scale before it is
    // captured.
    const vellum::CRect device = vellum::ToDevice(window.GetWindowRect(), vellum::CurrentScale());
    if (!vellum::SaveScreenRect(device, options_.screenshot)) {
        std::fprintf(stderr, "keywright: cannot write %s\n", options_.screenshot.c_str());
        // A failed picture still ends the program, with exit code 1.
        exitCode_ = 1;
    }
    // As the tray's End does: the threads that use the window's controls stop before it goes.
    Shutdown();
    window.DoClose();
}

} // namespace kw
