#pragma once

// Restoring the user's configuration: the model's store file is deleted with its logs and created
// afresh, all under the store lock, so an operation of another thread runs wholly before on the old
// file or wholly after on the new one, never against a half-deleted store.

#include <filesystem>
#include <functional>
#include <string>

namespace kw {

class ConfigStore;
class DeviceLink;

// The store of `keyboardName` in `dataFolder`, whichever file was open before. True when a fresh,
// open store with its whole schema is left.
bool ResetStore(ConfigStore& store, const std::filesystem::path& dataFolder,
                const std::wstring& keyboardName);

// The file the store was last opened on (ConfigStore::Path()); false when none was chosen yet.
bool ResetCurrentStore(ConfigStore& store);

// Restoring while the program runs (user-interface thread): `stopMacros` ends a macro that repeats,
// the worker of `link` (null: none) is held between two passes while the current store is reset, so
// no device job straddles the old file and the new one, and then `showStore` lets the pages read the
// fresh store. True when a fresh store was made; `showStore` runs either way.
bool ResetRunningStore(ConfigStore& store, DeviceLink* link, const std::function<void()>& stopMacros,
                       const std::function<void()>& showStore);

} // namespace kw
