#pragma once

// The rules of the key page apart from any window: which key is selected, which profile and Fn
// layer are edited, what picking a function, disabling a key or restoring its default stores, and
// the limit on assignments. The key page and keywright-cli both work through it; the page turns
// the results into marks, tips and message boxes, the command line into exit codes.
//
// Every change is one store write followed by the apply callback, which makes the profile's keys
// effective on the host at once.

#include "app/store/ConfigStore.h"
#include "app/store/KeyFunction.h"

#include <functional>
#include <string>
#include <vector>

namespace kw {

enum class KeyResult {
    Stored,       // a function was stored for the key
    Restored,     // the key has its own function again (no row)
    NoKey,        // no key is selected
    FnKey,        // the Fn key cannot be re-assigned
    LimitReached, // kMaxAssignments counted assignments exist in this profile and layer
    StoreFailed,  // the store could not be read or written; nothing changed
};

class KeyAssignments {
public:
    static constexpr int kNoKey = 255;
    static constexpr int kFnKey = 175;
    static constexpr int kMaxAssignments = 64;
    static constexpr int kLayerCount = 2; // the normal layer 0 and the Fn layer 1
    // Picker items from this id on are stored as type 12, those below as type 2.
    static constexpr int kFirstExtendedItem = 500;

    // `apply` is called after every change that was stored (KeyHandler::ApplyProfile in the program).
    KeyAssignments(ConfigStore& store, std::function<void()> apply);

    void SetProfile(int profile);
    int Profile() const { return profile_; }
    // False (nothing changed) for a layer outside 0..kLayerCount-1.
    bool SetLayer(int layer);
    int Layer() const { return layer_; }

    // A click on a key. A code below 1 (or from kNoKey on) and the Fn key clear the selection
    // (kNoKey) and return NoKey or FnKey; otherwise the key is selected and its stored function, when it has
    // one, is copied to `stored` (Stored) or not (Restored). StoreFailed when the row cannot be read
    // (the key stays selected).
    KeyResult SelectKey(int code, KeyFunction* stored = nullptr);
    void ClearSelection() { selected_ = kNoKey; }
    int SelectedKey() const { return selected_; }

    // The functions of the profile and layer shown, in stored order; -1 when they cannot be read.
    int List(std::vector<KeyFunction>& records) const;
    // The counted assignments (types 1, 2, 3, 7, 12) of the profile and layer; -1 when unreadable.
    int CountAssignments() const;
    // Whether one more counted assignment fits in the profile and layer: Stored when it does,
    // LimitReached when kMaxAssignments exist, StoreFailed when they cannot be counted. Nothing is
    // stored. Apply checks again itself, inside its write.
    KeyResult CheckLimit() const;

    // Stores `function` (its type, values and description) for the selected key in the current
    // profile and layer, after the key and limit checks; values 0 and 0 restore the default. The
    // limit refuses only a counted function for a key that holds no counted one yet: replacing an
    // assignment does not add one. The check and the write are one transaction; a failed write
    // leaves the key's old function in place (StoreFailed). A restore clears the selection, as the
    // view shows none then; a restore of a key without a row changes nothing and applies nothing.
    KeyResult Apply(KeyFunction function);
    // The picker's item: type 2 below item id 500, 12 from 500 on.
    KeyResult Pick(int itemId, int value2, int value3, const std::wstring& description);
    KeyResult Disable(const std::wstring& description);
    KeyResult Restore();
    // Every assignment of the profile and current layer, in one transaction.
    KeyResult ResetLayer();
    // Every assignment of the profile, all layers.
    KeyResult ResetProfile();

private:
    ConfigStore& store_;
    std::function<void()> apply_;
    int profile_ = 0;
    int layer_ = 0;
    int selected_ = kNoKey;
};

const char* KeyResultText(KeyResult result);

} // namespace kw
