/*
 * Keeps the lighting of profile LightingState::kProfile in the store and posts the jobs that send
 * it to the keyboard. SetModel must run first: without a layout CreateRows fails and SelectMode
 * reports NoSuchMode. SelectMode stores a mode through StoreLightMode and records it in state_.
 * Change edits only that selected mode's row in its own transaction. Both can pass the result to
 * the worker through QueueLighting, which limits how many lighting jobs may wait. Key colours are
 * stored in set KeyColourDownload::kLightSet plus the current selector, and only for family-A
 * models.
 */
#include "app/lighting/LightingEditor.h"

#include "app/device/link/CommandFrames.h"
#include "app/device/link/DeviceLink.h"
#include "app/device/protocol/KeyColourDownload.h"
#include "app/store/SQLiteAutoTransaction.h"

#include <algorithm>

namespace kw {

void LightingEditor::SetModel(const DeviceDefinition& layout, int deviceType) {
    layout_ = &layout;
    deviceType_ = deviceType;
}

bool LightingEditor::CreateRows() {
    return layout_ && CreateLightRows(store_, LightingState::kProfile, *layout_, deviceType_);
}

// A per-key mode is always sent; any other mode is sent unless it has the music or screen bit.
bool LightingEditor::SendsOnSelect(int featureBits) {
    if (featureBits & kLightPerKey) {
        return true;
    }
    return (featureBits & (kLightMusic | kLightScreen)) == 0;
}

bool LightingEditor::TakesKeyColours(int deviceType) {
    return IsFamilyA(deviceType);
}

ModeChange LightingEditor::SelectMode(int mode, LightRecord& row, const Edit& edit, bool send) {
    if (!layout_) {
        return ModeChange::NoSuchMode;
    }
    const ModeChange stored = StoreLightMode(
        store_, LightingState::kProfile, *layout_, deviceType_, mode,
        [&edit](LightRecord& change) {
            // An empty `edit` stores the row unchanged, so selecting a mode alone still makes it
            // active.
            if (edit) {
                edit(change);
            }
        },
        row);
    if (stored != ModeChange::Stored) {
        return stored;
    }
    // Recorded only after the store succeeded, so a failed selection keeps the previous mode for
    // Change and ReadSelected.
    state_.selectedMode = mode;
    state_.featureBits = row.config_func;
    if (send) {
        // The next job 7 carries the mode itself; a waiting one does so when it starts.
        state_.modeSent = false;
        QueueLighting(true);
    }
    return ModeChange::Stored;
}

bool LightingEditor::ListRows(std::vector<LightRecord>& rows) {
    return store_.ListLightModes(LightingState::kProfile, rows) >= 0;
}

int LightingEditor::ActiveMode() {
    return store_.GetActiveLightMode(LightingState::kProfile);
}

bool LightingEditor::ListKeyColours(int slot, std::vector<KeyLightRecord>& rows) {
    return store_.ListKeyLights(KeyColourDownload::kLightSet + slot, rows) >= 0;
}

bool LightingEditor::ReadSelected(LightRecord& row) {
    return store_.GetLightMode(LightingState::kProfile, state_.selectedMode.load(), row) == RowRead::Found;
}

ModeChange LightingEditor::Change(const Edit& edit, LightRecord& row, bool send) {
    const int mode = state_.selectedMode.load();
    {
        std::lock_guard lock(store_.StoreLock());
        SQLiteAutoTransaction transaction(&store_);
        if (!transaction.IsBegun()) {
            return ModeChange::Failed;
        }
        if (const RowRead found = store_.GetLightMode(LightingState::kProfile, mode, row);
            found != RowRead::Found) {
            return found == RowRead::Missing ? ModeChange::NoSuchMode : ModeChange::Failed;
        }
        // The edit works on a copy, so `row` is replaced only after the commit succeeds.
        LightRecord changed = row;
        if (edit) {
            edit(changed);
        }
        if (!store_.UpdateLightMode(LightingState::kProfile, mode, changed) || !transaction.Commit()) {
            return ModeChange::Failed; // `row` stays what the store holds
        }
        row = changed;
    }
    // Sent after the transaction and the store lock are released.
    if (send) {
        SendLighting();
    }
    return ModeChange::Stored;
}

bool LightingEditor::SendLighting() {
    return QueueLighting(false);
}

bool LightingEditor::QueueLighting(bool wait) {
    // A family-A keyboard takes a new mode alone: the waiting job that carries it does not carry
    // the parameters, so one more may wait behind it.
    const int limit = IsFamilyA(deviceType_) && !state_.modeSent.load() ? 2 : 1;
    // Jobs the worker dropped (no keyboard) never start: the queue's count corrects ours.
    const int queued = static_cast<int>(queue_.Pending(kJobDownloadLighting));
    int waiting = state_.lightingWaiting.load();
    // The count is lowered to the queue's count without taking a value another thread has just
    // raised. When the exchange succeeds, `waiting` keeps the older, higher value, which is why
    // the check below takes the minimum. For example, with 3 counted, 1 pending and a limit of 2,
    // the count drops to 1 and one more job is posted.
    while (waiting > queued && !state_.lightingWaiting.compare_exchange_weak(waiting, queued)) {
    }
    if (std::min(waiting, queued) >= limit) {
        return false;
    }
    state_.lightingWaiting.fetch_add(1);
    if (wait) {
        queue_.PostAndWait(kJobDownloadLighting);
    } else {
        queue_.Post(kJobDownloadLighting);
    }
    return true;
}

KeyColoursChange LightingEditor::StoreKeyColours(const std::vector<KeyItem>& keys,
                                                 const std::map<int, int>& painted,
                                                 std::vector<KeyLightRecord>& rows) {
    // Other models get NotTaken, with the store left untouched and no job posted.
    if (!TakesKeyColours(deviceType_)) {
        return KeyColoursChange::NotTaken;
    }
    if (!kw::StoreKeyColours(store_, LightingState::kProfile,
                             KeyColourDownload::kLightSet + state_.selector.load(), keys, painted, rows)) {
        return KeyColoursChange::Failed;
    }
    // Posted only after the colours are stored, and it returns when the job has run.
    queue_.PostAndWait(kJobDownloadKeyColours);
    return KeyColoursChange::Stored;
}

} // namespace kw
