#pragma once

// The rules of recording a macro, apart from any window and any key source: which keys are kept,
// the pause after each event, and what a stop adds.
//
// The pause after an event is known only when the next one arrives, so each recorded key gives a
// step: the delay to write into the event before it (when there is one) and the new event. Auto
// repeats of a held key, releases of keys pressed before the recording began and the volume,
// media, browser and launch keys are not recorded. A stop releases the keys still held, in the
// order they were pressed, so a played macro never leaves a key down.

#include "app/keys/KeyCapture.h"
#include "app/keys/KeyNames.h"
#include "app/store/MacroItem.h"

#include <chrono>
#include <optional>
#include <vector>

namespace kw {

class KeyLayoutNames;

struct RecordStep {
    std::optional<int> previousDelay; // the delay of the event before this one, when it changes
    MacroItem event;                  // type 2 press or 3 release, value = virtual key, delay 0
};

class MacroRecording {
public:
    static constexpr int kMaxDelay = 31000;
    static constexpr int kDefaultFixedDelay = 10;

    // `names` gives key names (the X server's mapping when null).
    explicit MacroRecording(const KeyLayoutNames* names = nullptr) : names_(names) {}

    // Begins a recording with delay type 1 (measured), 2 (none) or 3 (`fixedDelay`).
    void Start(int delayType, int fixedDelay);
    bool Active() const { return active_; }
    // The step a captured key gives, nothing when it is not recorded.
    std::optional<RecordStep> OnKey(const CapturedKey& key);
    // Ends the recording at `time`: the releases of the keys still held.
    std::vector<RecordStep> Stop(std::chrono::microseconds time);

    // The virtual key and name an event of this key is recorded with: the keyboard mapping's name,
    // or, where the mapping has none (no X server in a Wayland session), the key's printed text.
    static NamedVirtualKey EventName(int virtualKey, const KeyLayoutNames* names);
    // Whether recording ignores this virtual key (volume, media, browser and launch keys).
    static bool Ignored(int virtualKey);
    // Applies a step to a list of events.
    static void Apply(const RecordStep& step, std::vector<MacroItem>& events);

private:
    RecordStep Record(int virtualKey, const std::wstring& name, bool press, std::chrono::microseconds time);

    const KeyLayoutNames* names_ = nullptr;
    bool active_ = false;
    int delayType_ = 1;
    int fixedDelay_ = kDefaultFixedDelay;
    std::optional<std::chrono::microseconds> lastEventTime_;
    struct Held {
        int virtualKey;
        std::wstring name;
    };
    std::vector<Held> held_; // in press order
};

} // namespace kw
