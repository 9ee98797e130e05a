/*
 * Keeps the state of one recording: whether it is active, the delay mode, the time of the last
 * recorded event and the keys held, in press order. OnKey filters and normalizes each captured key
 * and passes it to Record, which builds a step carrying the delay for the previous event. Stop
 * adds releases for the keys still held. A caller builds the event list by passing each step to
 * Apply in order.
 */
#include "app/keys/MacroRecording.h"

#include "app/keys/KeyNames.h"

#include <algorithm>

namespace kw {

namespace {

constexpr int kTypePress = 2;
constexpr int kTypeRelease = 3;
constexpr int kDelayMeasured = 1;
constexpr int kDelayFixed = 3;

} // namespace

NamedVirtualKey MacroRecording::EventName(int virtualKey, const KeyLayoutNames* names) {
    NamedVirtualKey named = VirtualKeyName(virtualKey, names);
    if (named.name.empty()) {
        // Falls back to the key's printed text, using the normalized key (the left modifier) when
        // VirtualKeyName gave one.
        named.name = KeyCodeName(KeyCodeFromVirtualKey(named.vk != 0 ? named.vk : virtualKey));
    }
    return named;
}

bool MacroRecording::Ignored(int virtualKey) {
    // Virtual keys 166 to 183 are ignored, except 181.
    return (virtualKey >= 166 && virtualKey <= 183 && virtualKey != 181);
}

void MacroRecording::Start(int delayType, int fixedDelay) {
    active_ = true;
    delayType_ = delayType;
    // The fixed delay is clamped to 0..kMaxDelay. Clearing the last time means the first event
    // sets no delay.
    fixedDelay_ = std::clamp(fixedDelay, 0, kMaxDelay);
    lastEventTime_.reset();
    held_.clear();
}

RecordStep MacroRecording::Record(int virtualKey, const std::wstring& name, bool press,
                                  std::chrono::microseconds time) {
    RecordStep step;
    if (lastEventTime_) {
        int delay = 0;
        if (delayType_ == kDelayMeasured) {
            // Rounded to the nearest millisecond; a clock that went back counts as no pause.
            const auto gap = std::max(time - *lastEventTime_, std::chrono::microseconds(0));
            // For example, a gap of 1499 µs gives 1 ms and a gap of 1500 µs gives 2 ms. The result
            // is capped at kMaxDelay.
            const long long ms = (gap.count() + 500) / 1000;
            delay = static_cast<int>(std::min<long long>(ms, kMaxDelay));
        } else if (delayType_ == kDelayFixed) {
            delay = fixedDelay_;
        }
        // A zero delay (delay type 2, or a gap under 0.5 ms) leaves previousDelay empty, so Apply
        // leaves the previous event's delay unchanged.
        if (delay != 0) {
            step.previousDelay = delay;
        }
    }
    // Every recorded event, including the releases that Stop adds, becomes the base for the next
    // gap.
    lastEventTime_ = time;
    step.event.type = press ? kTypePress : kTypeRelease;
    step.event.value = virtualKey;
    step.event.desc = name;
    return step;
}

std::optional<RecordStep> MacroRecording::OnKey(const CapturedKey& key) {
    // Only virtual keys 1 to 255 are considered, and only while a recording is active.
    if (!active_ || key.virtualKey <= 0 || key.virtualKey > 255) {
        return std::nullopt;
    }
    const NamedVirtualKey named = EventName(key.virtualKey, names_);
    // Held keys are matched by the normalized key, so a generic modifier's press and its left
    // key's release pair up. The ignore check also uses the normalized key.
    const int vk = named.vk != 0 ? named.vk : key.virtualKey;
    if (Ignored(vk)) {
        return std::nullopt;
    }
    const auto held =
        std::find_if(held_.begin(), held_.end(), [&](const Held& h) { return h.virtualKey == vk; });
    if (key.press) {
        if (held != held_.end()) {
            return std::nullopt; // auto-repeat
        }
        held_.push_back({vk, named.name});
    } else {
        if (held == held_.end()) {
            return std::nullopt; // pressed before the recording began
        }
        held_.erase(held);
    }
    return Record(vk, named.name, key.press, key.time);
}

std::vector<RecordStep> MacroRecording::Stop(std::chrono::microseconds time) {
    std::vector<RecordStep> steps;
    if (!active_) {
        return steps;
    }
    for (const Held& held : held_) {
        // All releases carry the stop time. With measured delays only the first release gives the
        // previous event a delay; with a fixed delay each release does.
        steps.push_back(Record(held.virtualKey, held.name, false, time));
    }
    held_.clear();
    active_ = false;
    lastEventTime_.reset();
    return steps;
}

void MacroRecording::Apply(const RecordStep& step, std::vector<MacroItem>& events) {
    // A delay for an event before the first one has nowhere to go and is dropped.
    if (step.previousDelay && !events.empty()) {
        events.back().delay_time = *step.previousDelay;
    }
    events.push_back(step.event);
}

} // namespace kw
