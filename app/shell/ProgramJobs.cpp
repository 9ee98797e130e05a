/*
 * Owns the device-side work objects: key download, lighting jobs, macro player, update service and
 * update jobs. The constructor builds them from the catalog and the data folder. Register then
 * opens the current model's store and hands each handler to the device link. All of them share the
 * ConfigStore singleton, which the destructor closes.
 */
#include "app/shell/ProgramJobs.h"

#include "app/device/protocol/KeyboardProtocol.h"
#include "app/device/protocol/StoreDownloadSource.h"
#include "app/keys/KeyNames.h"
#include "app/shell/Paths.h"
#include "app/store/ConfigStore.h"
#include "base/TextConvert.h"

namespace kw {

ProgramJobs::ProgramJobs(KeyboardAccess& access, const DeviceCatalog& catalog, Kbvirt* kbvirt,
                         std::filesystem::path dataFolder, LightingState& lighting, KeyColourView& colours)
    : access_(access), catalog_(catalog), kbvirt_(kbvirt), dataFolder_(std::move(dataFolder)),
      keys_(access.Manager(), access.Clock()), lighting_(lighting), colours_(colours),
      hostStore_(ConfigStore::Instance()) {
    lightingJobs_ = std::make_unique<LightingJobs>(access.Manager(), access.Clock(), ConfigStore::Instance(),
                                                   lighting_, catalog.Definition(), colours_);
    // Without a virtual device no macro player exists, so Register connects none and Player
    // returns null.
    if (kbvirt_) {
        macros_ = std::make_unique<MacroPlayer>(*kbvirt_, hostStore_);
    }
    UpdateSettings update;
    // No data folder means no temporary folder; Register also leaves the update jobs out in that
    // case.
    update.tempFolder = dataFolder_.empty() ? std::filesystem::path() : dataFolder_ / "temp";
    update.softwareBase = ToUtf8(catalog.Software().upgrade);
    update.localSoftwareVersion = ToUtf8(catalog.Software().version);
    update.publicKeyFile = ProgramFolder() / "update_key.pub";
    update_ = std::make_unique<UpdateService>(std::move(update));
    UpdateHooks hooks;
    // The firmware address is read at each call, so it follows whichever model is current at that
    // time.
    hooks.firmwareBase = [this] { return ToUtf8(catalog_.Definition().firmwareUrl); };
    updateJobs_ = std::make_unique<UpdateJobs>(*update_, std::move(hooks));
}

ProgramJobs::~ProgramJobs() {
    ConfigStore::Instance().Close();
}

void ProgramJobs::Register(bool online) {
    OpenCurrentStore();
    DeviceLink& link = access_.Link();
    // Job 6 reads the active profile when it runs; a store that cannot be read sends nothing,
    // since an empty key table would wipe the keyboard's own assignments.
    keys_.Register(
        link,
        []() -> std::unique_ptr<DownloadSource> {
            ConfigStore& store = ConfigStore::Instance();
            const int profile = store.GetActiveProfile();
            if (profile < 0) {
                return nullptr;
            }
            return std::make_unique<StoreDownloadSource>(store, profile, 0, KeyCodeFromVirtualKey);
        },
        catalog_.Definition().matrixIndex);
    lightingJobs_->Register(link);
    RegisterFactoryReset(link, access_.Manager(), access_.Clock());
    if (online && !dataFolder_.empty()) {
        updateJobs_->Register(link);
    }
    if (macros_) {
        // The lambda holds a raw pointer to the player, which lives as long as this object.
        link.SetMacroPlayer([player = macros_.get()](int macroId) { player->PlayMacro(macroId); });
    }
}

void ProgramJobs::OpenCurrentStore() {
    ConfigStore& store = ConfigStore::Instance();
    // Without a data folder nothing is opened and StoreOpen reports false. The device type is set
    // in either case.
    storeOpen_ = !dataFolder_.empty() && store.OpenStore(dataFolder_, catalog_.CurrentKeyboard().name);
    store.SetDeviceType(catalog_.CurrentDeviceType());
}

void ProgramJobs::StopMacros() {
    if (macros_) {
        // Both a watched press and a macro-key release are reported, so a macro waiting for either
        // one ends.
        macros_->OnWatchedPress();
        macros_->OnMacroKeyRelease();
    }
}

} // namespace kw
