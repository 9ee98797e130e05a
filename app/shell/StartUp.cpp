#include "app/shell/StartUp.h"

#include "app/shell/Language.h"
#include "app/shell/Paths.h"
#include "app/shell/ProductFiles.h"
#include "app/store/XmlDocument.h"
#include "ui/framework/Manager.h"

#include <cstring>

namespace kw {

StartUp::StartUp(BringForward bringForward) : bringForward_(std::move(bringForward)) {}

StartUpState StartUp::Run() {
    StartUpState state;
    state.programFolder = ProgramFolder();

    // 1. The product's name. Without a config.xml that names it there is no product to serve, and
    // no folder, settings or lock may be made under a name that is not its own.
    const std::wstring name = ReadProductName(state.programFolder, state.productProblem);
    if (name.empty()) {
        return state;
    }
    vellum::Manager::SetDeviceName(name);
    state.deviceName = name;

    // 2-3. One copy per user and product name.
    state.lockFile = InstanceLockFile();
    switch (instance_.Acquire(state.lockFile)) {
    case SingleInstance::Result::kAlreadyRunning:
        state.alreadyRunning = true;
        state.broughtForward = bringForward_ && bringForward_(state.deviceName);
        return state;
    case SingleInstance::Result::kError:
        state.lockProblem =
            "cannot take the lock " + state.lockFile.string() + ": " + std::strerror(instance_.ErrorNumber());
        break;
    case SingleInstance::Result::kFirst:
        break;
    }

    // 4.3 The language: the stored one, else the user's, stored for the next start.
    int id = ReadLanguageId();
    state.languageStored = id != 0;
    if (id == 0) {
        id = FirstStartLanguageId(UserDefaultLanguageId());
        WriteLanguageId(id);
    }
    SetLanguageId(id);
    XmlDocument::SetLegacyEncoding(XmlDocument::LegacyEncodingForLanguage(id));
    state.languageId = id;
    state.settingsFile = SettingsFile();

    // 4.5 The data folder with its database folder; a failure is met later by the store.
    state.dataFolder = DataFolder();
    state.dataFolderReady = !state.dataFolder.empty() && CreateFolderTree(state.dataFolder / "db");
    return state;
}

} // namespace kw
