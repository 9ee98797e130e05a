/*
 * Answers HostKeyStore reads from the ConfigStore: lists pass their counts through, and single-row
 * reads return true only when the row was Found.
 */
#include "app/keys/HostKeyStore.h"

#include "app/store/ConfigStore.h"

namespace kw {

int ConfigHostKeyStore::ListKeyFunctions(int profile, int fnLayer, std::vector<KeyFunction>& records) {
    return store_.ListKeyFunctions(profile, fnLayer, records);
}

bool ConfigHostKeyStore::GetMacro(int macroId, MacroRecord& record) {
    return store_.GetMacro(macroId, record) == RowRead::Found;
}

int ConfigHostKeyStore::ListMacroItems(int macroId, std::vector<MacroItem>& items) {
    return store_.ListMacroItems(macroId, items);
}

bool ConfigHostKeyStore::GetKeyExtra(int extraId, KeyExtra& extra) {
    // Reset first so a miss leaves empty fields; macro_value carries the extra row's id back with
    // the texts.
    extra = KeyExtra{};
    extra.macro_value = extraId;
    return store_.GetKeyExtra(extraId, extra.macro_desc, extra.param, extra.type) == RowRead::Found;
}

} // namespace kw
