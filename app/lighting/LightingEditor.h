#pragma once

// The one way the light page and the command line change the lighting: the rows of the current
// model are written in one transaction each, and the jobs that send them are queued.
//
// Sending follows the last stored value without flooding the worker: job 7 reads the row when it
// starts, so a change while a job 7 waits in the queue is written and left to that job. Only when
// none waits (or, on a family-A keyboard, when the waiting one carries the mode alone and the
// parameters follow with the next) is another queued. A slider drag therefore queues at most two.

#include "app/device/product/ProductTypes.h"
#include "app/lighting/LightRows.h"
#include "app/lighting/LightingQueue.h"
#include "app/lighting/LightingState.h"
#include "app/store/ConfigStore.h"

#include <functional>
#include <map>
#include <vector>

namespace kw {

// What a per-key colour change came to.
enum class KeyColoursChange { Stored, NotTaken, Failed };

class LightingEditor {
public:
    using Edit = std::function<void(LightRecord&)>;

    // The store, state and queue outlive the editor.
    LightingEditor(ConfigStore& store, LightingState& state, LightingQueue& queue)
        : store_(store), state_(state), queue_(queue) {}

    // The model whose lighting is edited (user-interface thread); `layout` outlives its use.
    void SetModel(const DeviceDefinition& layout, int deviceType);
    const DeviceDefinition* Layout() const { return layout_; }
    int DeviceType() const { return deviceType_; }

    // The rows of every mode of the layout, created where missing (one transaction).
    bool CreateRows();

    // Whether choosing a mode of these feature bits sends it at once: not the music modes (their
    // colours come from the sound) nor the screen mode, unless it is also the per-key mode.
    static bool SendsOnSelect(int featureBits);
    // Whether the keyboard takes per-key colour tables (family A).
    static bool TakesKeyColours(int deviceType);

    // `mode` becomes the selected and active mode, with `edit` applied to its row (rows created
    // when missing, all in one transaction). With `send` the mode is sent by a new job 7 (a
    // family-A keyboard then takes the mode alone; the parameters follow with the next job).
    // `row` receives the stored row.
    ModeChange SelectMode(int mode, LightRecord& row, const Edit& edit = {}, bool send = true);
    // The profile's rows in row order, and its active mode (0 for none, -1 when it cannot be read).
    bool ListRows(std::vector<LightRecord>& rows);
    int ActiveMode();
    // The stored colours of custom slot `slot` (0 to 2).
    bool ListKeyColours(int slot, std::vector<KeyLightRecord>& rows);
    // Reads the selected mode's row (false when there is none or it cannot be read).
    bool ReadSelected(LightRecord& row);
    // Edits the selected mode's row in one transaction; `row` receives the stored row (the
    // unchanged one when the write failed). With `send`, job 7 is queued unless one waits.
    ModeChange Change(const Edit& edit, LightRecord& row, bool send = true);
    // Queues job 7 unless a waiting one will send the current row; true when queued.
    bool SendLighting();

    // Replaces the colours of the selected custom slot (lighting set 128 + slot): one row per key of `keys`,
    // with the colour `painted` gives it, else its stored colour (0 when none), in one transaction; then job
    // 8 is queued. A keyboard that takes no per-key colours gets nothing stored or queued.
    KeyColoursChange StoreKeyColours(const std::vector<KeyItem>& keys, const std::map<int, int>& painted,
                                     std::vector<KeyLightRecord>& rows);

private:
    bool QueueLighting(bool wait);

    ConfigStore& store_;
    LightingState& state_;
    LightingQueue& queue_;
    const DeviceDefinition* layout_ = nullptr;
    int deviceType_ = 0;
};

} // namespace kw
