#pragma once

// A download source reading one profile and Fn layer of the configuration store: the key
// functions, the macros they play and the macros' events, all read when the source is built, so a
// store that cannot be read is known before anything is sent.

#include "app/device/protocol/DownloadSource.h"
#include "app/store/ConfigStore.h"

#include <functional>
#include <map>

namespace kw {

class StoreDownloadSource : public DownloadSource {
public:
    using UsageMap = std::function<int(int vk)>;

    // `usageOfVirtualKey` is the program's virtual key to key code conversion.
    StoreDownloadSource(ConfigStore& store, int profile, int fnLayer, UsageMap usageOfVirtualKey);

    // False when a row could not be read; the source then holds nothing.
    bool Readable() override { return readable_; }
    std::vector<KeyFunction> KeyFunctions() override { return functions_; }
    bool Macro(int macroId, MacroRecord& record) override;
    std::vector<MacroItem> MacroItems(int macroId) override;
    int UsageOfVirtualKey(int vk) override { return usageOfVirtualKey_ ? usageOfVirtualKey_(vk) : 0; }

private:
    bool Read(ConfigStore& store, int profile, int fnLayer);

    UsageMap usageOfVirtualKey_;
    std::vector<KeyFunction> functions_;
    std::map<int, MacroRecord> macros_; // the played macros that exist
    std::map<int, std::vector<MacroItem>> items_;
    bool readable_ = false;
};

} // namespace kw
