/*
 * Builds the byte payloads of family-A macro slots. A recorded macro is built from its item list,
 * with its usages taken from the caller's virtual-key conversion. A preset shortcut is built from
 * the fixed events of PresetShortcutEvents.
 */
#include "app/device/protocol/MacroSlotPayload.h"

#include "app/device/product/PresetShortcutKeys.h"

#include <algorithm>

namespace kw {

std::vector<uint8_t> MacroSlotPayload(const MacroRecord& macro, const std::vector<MacroItem>& items,
                                      const VirtualKeyUsage& usageOf) {
    // The size counts all items, so skipped item types leave zero triplets at the end. The last
    // byte is always 0, because at most items.size() triplets are written after the two header
    // bytes.
    std::vector<uint8_t> payload(3 + 3 * items.size(), 0);
    // A play count of 0 or less still plays once; a count above 255 is cut to 255.
    payload[0] = static_cast<uint8_t>(std::clamp(macro.play_times, 1, 255));
    // More than 255 items wraps the count: 256 items give 0.
    payload[1] = static_cast<uint8_t>(items.size() & 0xFF);
    size_t at = 2;
    for (const MacroItem& item : items) {
        if (item.type != kMacroItemPress && item.type != kMacroItemRelease) {
            continue; // counted above, not encoded
        }
        // Bit 7 of a delay byte carries the press or release mark, so delays stay within 15 bits.
        const int delay = std::clamp(item.delay_time, 0, 0x7FFF);
        const auto low = static_cast<uint8_t>(delay & 0xFF);
        const auto high = static_cast<uint8_t>(delay >> 8);
        payload[at++] = static_cast<uint8_t>(usageOf(item.value) & 0xFF);
        // Example: a delay of 300 (0x012C) gives 2C 81 for a press and AC 01 for a release. Only
        // the low byte of the usage is kept.
        if (item.type == kMacroItemPress) {
            payload[at++] = low;
            payload[at++] = high | 0x80;
        } else {
            payload[at++] = low | 0x80;
            payload[at++] = high & 0x7F;
        }
    }
    return payload;
}

std::vector<uint8_t> ShortcutSlotPayload(int value) {
    const std::vector<PresetKeyEvent> events = PresetShortcutEvents(value);
    // An unknown preset still gives a well-formed 14-byte payload: a count of 4 and empty events.
    if (events.empty()) {
        std::vector<uint8_t> payload(2 + 12, 0);
        payload[0] = 1;
        payload[1] = 4;
        return payload;
    }
    std::vector<uint8_t> payload{1, static_cast<uint8_t>(events.size())};
    for (const PresetKeyEvent& event : events) {
        // Each event gets a fixed delay byte of 0x64, with 0x80 marking a press and 0x00 a
        // release.
        payload.insert(payload.end(), {event.usage, 0x64, static_cast<uint8_t>(event.press ? 0x80 : 0x00)});
    }
    return payload;
}

} // namespace kw
