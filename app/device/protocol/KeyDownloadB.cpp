/*
 * Runs the family-B key download. It first queries the keyboard's slot table and clears every
 * occupied slot: shortcut slots 1 to 13 get an empty block, and key slots 1 to 10 get an empty key
 * frame. It then walks the profile's functions in store order. Macros and presets go into shortcut
 * slots, and every other nonzero type goes into key slots, both numbered from 1. A shortcut slot
 * is a block sent as 28 feature reports of 6 bytes each; a key slot is one 0xFA feature command.
 * Run ignores the write results.
 */
#include "app/device/protocol/KeyDownloadB.h"

#include "app/device/link/CommandFrames.h"
#include "app/device/link/DeviceCommands.h"
#include "app/device/product/PresetShortcutKeys.h"
#include "app/device/protocol/DelayEncoding.h"

#include <algorithm>

namespace kw {

namespace {

using namespace std::chrono_literals;

constexpr auto kSlotPause = 16ms;
constexpr int kShortcutSlots = 13;
constexpr int kKeySlots = 10;

uint8_t Low(int value) {
    return static_cast<uint8_t>(value & 0xFF);
}

} // namespace

FeatureReport KeyDownloadB::KeySlotFrame(int slot, const KeyFunction* function) {
    uint8_t key = 0;
    uint8_t value = 0;
    // Key and value are set only for a positive value of a type other than 0, macro or preset.
    // Otherwise both stay 0, which is what clearing sends.
    if (function && function->macro_value > 0 && function->macro_type != 0 &&
        function->macro_type != kFunctionMacro && function->macro_type != kFunctionPreset) {
        key = Low(function->key_code);
        value = Low(function->macro_value);
    }
    return MakeFeatureCommand(0xFA, {0x01, Low(slot), key, 0x01, value, 0x01});
}

ShortcutBlock KeyDownloadB::BuildShortcutBlock(int key, int slot, int type, int value,
                                               const MacroRecord* macro, const std::vector<MacroItem>& items,
                                               const VirtualKeyUsage& usageOf) {
    ShortcutBlock block{};
    // Block layout: byte 0 is 1, byte 1 the slot, byte 2 the key, byte 3 the play count (1 for
    // presets), then usage and timing pairs from byte 4.
    block[0] = 1;
    block[1] = Low(slot);
    size_t at = 4;
    auto add = [&](uint8_t usage, uint8_t timing) {
        // Pairs that would pass the block's end are dropped.
        if (at + 1 < block.size()) { // at most 82 pairs
            block[at++] = usage;
            block[at++] = timing;
        }
    };
    if (type == kFunctionPreset) {
        block[2] = Low(key);
        block[3] = 1;
        for (const PresetKeyEvent& event : PresetShortcutEvents(value)) {
            // Timing 0x01 is a press and 0x81 a release, both with scale 00 and count 1.
            add(event.usage, event.press ? 0x01 : 0x81);
        }
    } else if (type == kFunctionMacro) {
        // A missing macro leaves key and play count at 0, but its items are still added.
        if (macro) {
            block[2] = Low(key);
            block[3] = Low(macro->play_times);
        }
        for (const MacroItem& item : items) {
            if (item.type != kMacroItemPress && item.type != kMacroItemRelease) {
                continue; // delays, mouse events and the like stay on the host
            }
            add(Low(usageOf(item.value)), EncodeDelay(item.type == kMacroItemRelease, item.delay_time));
        }
    }
    return block;
}

std::array<FeatureReport, 28> KeyDownloadB::ShortcutFrames(const ShortcutBlock& block) {
    std::array<FeatureReport, 28> frames{};
    for (size_t n = 0; n < frames.size(); ++n) {
        // Report n carries block bytes 6n to 6n + 5 at report offset 2, so report 1 carries bytes
        // 6 to 11. Only the first report has code 0xF1.
        frames[n] = MakeFeatureCommand(n == 0 ? 0xF1 : 0x00);
        std::copy_n(block.begin() + 6 * n, 6, frames[n].begin() + 2);
    }
    return frames;
}

bool KeyDownloadB::SetKeySlot(int slot, const KeyFunction* function) {
    clock_.Sleep(kSlotPause);
    return hid_.SendFeatureDelayed(KeySlotFrame(slot, function));
}

bool KeyDownloadB::WriteShortcutSlot(int key, int slot, int type, int value) {
    MacroRecord macro;
    bool macroFound = false;
    std::vector<MacroItem> items;
    // Only macros read the store; clearing (type 0) and presets do not.
    if (type == kFunctionMacro) {
        macroFound = source_.Macro(value, macro);
        items = source_.MacroItems(value);
    }
    const ShortcutBlock block =
        BuildShortcutBlock(key, slot, type, value, macroFound ? &macro : nullptr, items,
                           [this](int vk) { return source_.UsageOfVirtualKey(vk); });
    clock_.Sleep(kSlotPause);
    bool all = true;
    for (const FeatureReport& frame : ShortcutFrames(block)) {
        // Every report is sent even after a failure; the result is true only if all of them went.
        all = hid_.SendFeatureDelayed(frame) && all;
    }
    return all;
}

void KeyDownloadB::Run() {
    SlotTable table{};
    DeviceCommands(hid_, clock_).QuerySlots(table); // no answer: nothing to free
    // Table entries 1 to 13 are the shortcut slots, and entries 14 to 23 are the key slots.
    for (int slot = 1; slot <= kShortcutSlots; ++slot) {
        if (table[slot] != 0) {
            // Type 0 writes a block holding only 1, the slot and the table entry as key.
            WriteShortcutSlot(table[slot], slot, 0, 0);
        }
    }
    for (int slot = 1; slot <= kKeySlots; ++slot) {
        if (table[kShortcutSlots + slot] != 0) {
            SetKeySlot(slot, nullptr);
        }
    }
    int shortcutSlot = 1;
    int keySlot = 1;
    for (const KeyFunction& function : source_.KeyFunctions()) {
        // A type 0 function uses no slot.
        if (function.macro_type == 0) {
            continue;
        }
        if (function.macro_type == kFunctionMacro || function.macro_type == kFunctionPreset) {
            WriteShortcutSlot(function.key_code, shortcutSlot++, function.macro_type, function.macro_value);
        } else {
            SetKeySlot(keySlot++, &function);
        }
    }
}

} // namespace kw
