/*
 * Reads everything a key download needs from the configuration store in the constructor, under the
 * store's lock. After that it serves copies from its own maps, so later calls never touch the
 * store and see no change made after construction.
 */
#include "app/device/protocol/StoreDownloadSource.h"

namespace kw {

StoreDownloadSource::StoreDownloadSource(ConfigStore& store, int profile, int fnLayer,
                                         UsageMap usageOfVirtualKey)
    : usageOfVirtualKey_(std::move(usageOfVirtualKey)) {
    // A failed read can leave partial rows behind. Clearing them makes an unreadable source hold
    // nothing, as Readable promises.
    readable_ = Read(store, profile, fnLayer);
    if (!readable_) {
        functions_.clear();
        macros_.clear();
        items_.clear();
    }
}

bool StoreDownloadSource::Read(ConfigStore& store, int profile, int fnLayer) {
    // One lock for all the reads: no other thread's change falls between them.
    std::lock_guard lock(store.StoreLock());
    if (store.ListKeyFunctions(profile, fnLayer, functions_) < 0) {
        return false;
    }
    for (const KeyFunction& function : functions_) {
        const int macroId = function.macro_value;
        // Only functions of the macro type load a macro. items_ also serves as the set of macros
        // already visited, because every visited id gets an entry there, a missing macro included.
        // So a macro played by several keys is read once.
        if (function.macro_type != kFunctionMacro || items_.contains(macroId)) {
            continue;
        }
        MacroRecord record;
        switch (store.GetMacro(macroId, record)) {
        case RowRead::Found:
            macros_[macroId] = record;
            break;
        case RowRead::Missing:
            break; // the key plays a macro that is gone: the download decides what that means
        case RowRead::Failed:
            return false;
        }
        // This is reached for a missing macro too. Its items are still listed, so MacroItems can
        // return them while Macro reports false.
        if (store.ListMacroItems(macroId, items_[macroId]) < 0) {
            return false;
        }
    }
    return true;
}

// False for a macro that was missing from the store; `record` is then left unchanged.
bool StoreDownloadSource::Macro(int macroId, MacroRecord& record) {
    const auto found = macros_.find(macroId);
    if (found == macros_.end()) {
        return false;
    }
    record = found->second;
    return true;
}

std::vector<MacroItem> StoreDownloadSource::MacroItems(int macroId) {
    const auto found = items_.find(macroId);
    // Returns a copy; an unknown id gives an empty list.
    return found == items_.end() ? std::vector<MacroItem>{} : found->second;
}

} // namespace kw
