#include "app/keys/KeyAssignments.h"

#include "app/store/SQLiteAutoTransaction.h"

#include <algorithm>
#include <mutex>
#include <utility>

namespace kw {

namespace {

// The types that count against the limit: the ones the key page itself creates.
bool Counted(int type) {
    return type == 1 || type == 2 || type == 3 || type == 7 || type == 12;
}

// Types whose program, address, text or profile switch lives in an extra row (macro_value).
bool HasExtra(int type) {
    return type >= 8 && type <= 11;
}

bool Restores(const KeyFunction& function) {
    return function.macro_value == 0 && function.macro_value2 == 0;
}

} // namespace

KeyAssignments::KeyAssignments(ConfigStore& store, std::function<void()> apply)
    : store_(store), apply_(std::move(apply)) {}

void KeyAssignments::SetProfile(int profile) {
    profile_ = profile;
}

bool KeyAssignments::SetLayer(int layer) {
    if (layer < 0 || layer >= kLayerCount) {
        return false;
    }
    layer_ = layer;
    return true;
}

KeyResult KeyAssignments::SelectKey(int code, KeyFunction* stored) {
    // kNoKey itself and anything above a byte is no key of a keyboard either.
    if (code < 1 || code >= kNoKey) {
        selected_ = kNoKey;
        return KeyResult::NoKey;
    }
    if (code == kFnKey) {
        selected_ = kNoKey;
        return KeyResult::FnKey;
    }
    selected_ = code;
    KeyFunction record;
    switch (store_.GetKeyFunction(profile_, layer_, code, record)) {
    case RowRead::Found:
        if (stored != nullptr) {
            *stored = std::move(record);
        }
        return KeyResult::Stored;
    case RowRead::Missing:
        return KeyResult::Restored;
    case RowRead::Failed:
        break;
    }
    return KeyResult::StoreFailed;
}

int KeyAssignments::List(std::vector<KeyFunction>& records) const {
    return store_.ListKeyFunctions(profile_, layer_, records);
}

int KeyAssignments::CountAssignments() const {
    std::vector<KeyFunction> records;
    if (List(records) < 0) {
        return -1;
    }
    return static_cast<int>(std::count_if(records.begin(), records.end(),
                                          [](const KeyFunction& r) { return Counted(r.macro_type); }));
}

KeyResult KeyAssignments::CheckLimit() const {
    const int count = CountAssignments();
    if (count < 0) {
        return KeyResult::StoreFailed;
    }
    return count >= kMaxAssignments ? KeyResult::LimitReached : KeyResult::Stored;
}

KeyResult KeyAssignments::Apply(KeyFunction function) {
    if (selected_ == kNoKey) {
        return KeyResult::NoKey;
    }
    function.key_id = 0;
    function.profile = profile_;
    function.fn_layer = layer_;
    function.key_code = selected_;
    function.layout_value = 0;
    function.layout_desc.clear();
    const bool restore = Restores(function);

    std::lock_guard lock(store_.StoreLock());
    SQLiteAutoTransaction transaction(&store_);
    if (!transaction.IsBegun()) {
        return KeyResult::StoreFailed;
    }
    KeyFunction old;
    const RowRead read = store_.GetKeyFunction(profile_, layer_, selected_, old);
    if (read == RowRead::Failed) {
        return KeyResult::StoreFailed;
    }
    const bool hadRow = read == RowRead::Found;
    if (restore && !hadRow) {
        // Nothing to remove: nothing changes, nothing is applied.
        selected_ = kNoKey;
        return KeyResult::Restored;
    }
    // Replacing a counted assignment of this key does not add one, so it is allowed at the limit.
    if (!restore && Counted(function.macro_type) && !(hadRow && Counted(old.macro_type))) {
        const int count = CountAssignments();
        if (count < 0) {
            return KeyResult::StoreFailed;
        }
        if (count >= kMaxAssignments) {
            return KeyResult::LimitReached;
        }
    }
    const int keyId = store_.SetKeyFunction(function);
    if (!restore && keyId == 0) {
        // The old row must stay: the transaction rolls back the delete that came before the insert.
        return KeyResult::StoreFailed;
    }
    if (restore) {
        // A restore returns 0 whether or not it worked: the row must be gone.
        KeyFunction left;
        if (store_.GetKeyFunction(profile_, layer_, selected_, left) != RowRead::Missing) {
            return KeyResult::StoreFailed;
        }
    }
    // The key's earlier program, address, text or profile switch is no longer anyone's: its extra
    // row goes with the function, in the same transaction.
    if (hadRow && HasExtra(old.macro_type) && old.macro_value > 0 &&
        !store_.DeleteUnusedKeyExtra(old.macro_value)) {
        return KeyResult::StoreFailed;
    }
    if (!transaction.Commit()) {
        return KeyResult::StoreFailed;
    }
    if (restore) {
        // The view shows no selection after a restore; neither does the model.
        selected_ = kNoKey;
    }
    if (apply_) {
        apply_();
    }
    return restore ? KeyResult::Restored : KeyResult::Stored;
}

KeyResult KeyAssignments::Pick(int itemId, int value2, int value3, const std::wstring& description) {
    KeyFunction function;
    function.macro_type = itemId < kFirstExtendedItem ? 2 : 12;
    function.macro_value = itemId;
    function.macro_value2 = value2;
    function.macro_value3 = value3;
    function.macro_desc = description;
    return Apply(std::move(function));
}

KeyResult KeyAssignments::Disable(const std::wstring& description) {
    KeyFunction function;
    function.macro_type = 1;
    function.macro_value = 1;
    function.macro_desc = description;
    return Apply(std::move(function));
}

KeyResult KeyAssignments::Restore() {
    return Apply(KeyFunction());
}

KeyResult KeyAssignments::ResetLayer() {
    std::lock_guard lock(store_.StoreLock());
    SQLiteAutoTransaction transaction(&store_);
    std::vector<KeyFunction> records;
    if (!transaction.IsBegun() || List(records) < 0) {
        return KeyResult::StoreFailed;
    }
    for (const KeyFunction& record : records) {
        KeyFunction restore;
        restore.profile = profile_;
        restore.fn_layer = layer_;
        restore.key_code = record.key_code;
        store_.SetKeyFunction(restore);
    }
    // Every row of the layer must be gone, or none is.
    std::vector<KeyFunction> left;
    if (List(left) != 0 || !transaction.Commit()) {
        return KeyResult::StoreFailed;
    }
    if (!records.empty() && apply_) {
        apply_();
    }
    return KeyResult::Restored;
}

KeyResult KeyAssignments::ResetProfile() {
    std::lock_guard lock(store_.StoreLock());
    if (!store_.ClearProfileKeys(profile_)) {
        return KeyResult::StoreFailed;
    }
    if (store_.Changes() > 0 && apply_) {
        apply_();
    }
    return KeyResult::Restored;
}

const char* KeyResultText(KeyResult result) {
    switch (result) {
    case KeyResult::Stored:
        return "stored";
    case KeyResult::Restored:
        return "the key has its own function";
    case KeyResult::NoKey:
        return "no key is selected";
    case KeyResult::FnKey:
        return "the Fn key cannot be re-assigned";
    case KeyResult::LimitReached:
        return "64 keys of this profile and layer are assigned already: restore one first";
    case KeyResult::StoreFailed:
        return "the store could not be read or written";
    }
    return "unknown";
}

} // namespace kw
