/*
 * Resets the configuration store to a fresh one by closing it, deleting its file and opening it
 * again, all while holding the store's own lock. ResetCurrentStore gets the data folder and the
 * model name back from the path the store was last opened on, then hands them to ResetStore.
 * ResetRunningStore wraps this between the caller's two hooks and pauses the device link's worker
 * while it runs.
 */
#include "app/shell/settings/StoreReset.h"

#include "app/device/link/DeviceLink.h"
#include "app/store/ConfigStore.h"
#include "base/TextConvert.h"

#include <mutex>

namespace kw {

namespace {

constexpr std::wstring_view kStoreSuffix = L"_data_v1.db";

} // namespace

bool ResetStore(ConfigStore& store, const std::filesystem::path& dataFolder,
                const std::wstring& keyboardName) {
    std::lock_guard lock(store.StoreLock());
    // Statements of other threads end before they give the lock back, so the connection closes.
    if (store.IsOpen() && !store.Close()) {
        return false;
    }
    if (!store.DeleteStoreFile(dataFolder, keyboardName)) {
        return false;
    }
    return store.OpenStore(dataFolder, keyboardName);
}

bool ResetCurrentStore(ConfigStore& store) {
    std::lock_guard lock(store.StoreLock());
    const std::filesystem::path file = store.Path();
    const std::wstring name = WideFromPath(file.filename());
    // Example: "/d/db/K_data_v1.db" gives the name "K" and the folder "/d". A file name that is
    // only the suffix is refused, because the model part would be empty.
    if (file.empty() || name.size() <= kStoreSuffix.size() || !name.ends_with(kStoreSuffix)) {
        return false;
    }
    // "<data folder>/db/<model>_data_v1.db"; a "/" of the model's name is a "_" in the file's.
    return ResetStore(store, file.parent_path().parent_path(),
                      name.substr(0, name.size() - kStoreSuffix.size()));
}

bool ResetRunningStore(ConfigStore& store, DeviceLink* link, const std::function<void()>& stopMacros,
                       const std::function<void()>& showStore) {
    if (stopMacros) {
        stopMacros();
    }
    bool fresh = false;
    {
        // Stays empty when there is no link. It releases the worker at the end of the block,
        // before showStore runs.
        std::unique_lock<std::mutex> worker;
        if (link) {
            worker = link->HoldPasses();
        }
        fresh = ResetCurrentStore(store);
    }
    if (showStore) {
        showStore();
    }
    return fresh;
}

} // namespace kw
