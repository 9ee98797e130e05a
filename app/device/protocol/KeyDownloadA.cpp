/*
 * Runs the family-A key download. Each macro-type function first gets its macro encoded into a
 * slot, with slots numbered from 0. Each preset-type function then gets a shortcut slot that
 * continues the numbering. Finally the key matrix refers to those slots by number. slotOfKey links
 * the slot writes to the matrix entries, so all slots must be written before BuildKeyMatrix runs.
 * Any failed write abandons the rest.
 */
#include "app/device/protocol/KeyDownloadA.h"

#include "app/device/link/CommandFrames.h"
#include "app/device/protocol/BlockParts.h"
#include "app/device/protocol/MacroSlotPayload.h"

#include <algorithm>

namespace kw {

namespace {

using namespace std::chrono_literals;

constexpr auto kSlotPause = 10ms;
// Pause before every part of a macro slot, including the first.
constexpr auto kMacroPartPause = 100ms;
constexpr auto kMatrixPause = 20ms;
constexpr auto kMatrixPartPause = 10ms;
constexpr uint8_t kSlotCode = 0x8E;
constexpr uint8_t kMatrixCode = 0x8D;
// 180 key indexes, two bytes each, fill the 360-byte matrix.
constexpr int kMatrixKeys = 180;

} // namespace

std::vector<OutputReport> KeyDownloadA::MacroSlotParts(int slot, std::span<const uint8_t> payload) {
    std::vector<OutputReport> parts;
    // A 120-byte payload gives 3 parts of lengths 59, 59 and 2. A 118-byte payload also gives 3
    // parts, the last with length 0 and no payload bytes.
    const size_t count = payload.size() / kMacroPartBytes + 1;
    for (size_t i = 0; i < count; ++i) {
        const size_t offset = i * kMacroPartBytes;
        const size_t length = i + 1 < count ? kMacroPartBytes : payload.size() % kMacroPartBytes;
        std::array<uint8_t, 1 + kMacroPartBytes> body{};
        // The slot byte comes first, so payload bytes occupy body bytes 1 to 59.
        body[0] = static_cast<uint8_t>(slot & 0xFF);
        // On the last part this is the remainder; for an exact multiple it is 0, so nothing is
        // copied.
        const size_t available = std::min(kMacroPartBytes, payload.size() - offset);
        std::copy_n(payload.begin() + offset, available, body.begin() + 1);
        parts.push_back(
            MakeOutputPart(kSlotCode, static_cast<uint8_t>(length), static_cast<uint16_t>(offset), body));
    }
    return parts;
}

OutputReport KeyDownloadA::ShortcutSlotFrame(int slot, std::span<const uint8_t> payload) {
    std::vector<uint8_t> body{static_cast<uint8_t>(slot & 0xFF)};
    body.insert(body.end(), payload.begin(), payload.end());
    // Byte 1 of the payload is its event count; a shorter payload gives length 0.
    const int events = payload.size() > 1 ? payload[1] : 0;
    return MakeOutputPart(kSlotCode, static_cast<uint8_t>(3 * events), 0, body);
}

KeyMatrix KeyDownloadA::BuildKeyMatrix(const std::vector<KeyFunction>& functions,
                                       const std::map<int, int>& slotOfKey,
                                       const std::map<int, int>& matrixIndex) {
    KeyMatrix matrix{};
    for (const KeyFunction& function : functions) {
        const auto index = matrixIndex.find(function.key_code);
        // Indexes outside 0 to 179 would write outside the matrix.
        if (index == matrixIndex.end() || index->second < 0 || index->second >= kMatrixKeys) {
            continue;
        }
        uint8_t first = 0;
        uint8_t second = 0;
        if (function.macro_type == kFunctionKey) {
            first = static_cast<uint8_t>(function.macro_value & 0xFF);
            second = 0x20;
        } else if (function.macro_type == kFunctionDisabled) {
            second = 0x20;
        } else if (function.macro_type == kFunctionMacro || function.macro_type == kFunctionPreset) {
            if (const auto slot = slotOfKey.find(function.key_code); slot != slotOfKey.end()) {
                first = static_cast<uint8_t>(slot->second & 0xFF);
                second = 0x40;
            }
        }
        // Key index 5 with type 2 and value 0x04 sets bytes 10 and 11 to 0x04 and 0x20. A later
        // function with the same index overwrites them.
        matrix[2 * index->second] = first;
        matrix[2 * index->second + 1] = second;
    }
    return matrix;
}

std::array<OutputReport, 4> KeyDownloadA::KeyMatrixParts(const KeyMatrix& matrix) {
    return BlockParts<4>(kMatrixCode, matrix, 40);
}

bool KeyDownloadA::WriteMacroSlot(int slot, std::span<const uint8_t> payload) {
    for (const OutputReport& part : MacroSlotParts(slot, payload)) {
        clock_.Sleep(kMacroPartPause);
        if (!hid_.WriteReport(part)) {
            return false;
        }
    }
    return true;
}

bool KeyDownloadA::SetKeyMatrix(const KeyMatrix& matrix) {
    for (const OutputReport& part : KeyMatrixParts(matrix)) {
        clock_.Sleep(kMatrixPartPause);
        if (!hid_.WriteReport(part)) {
            return false;
        }
    }
    return true;
}

bool KeyDownloadA::Run(const std::map<int, int>& matrixIndex) {
    const std::vector<KeyFunction> functions = source_.KeyFunctions();
    std::map<int, int> slotOfKey;
    int slot = 0;
    for (const KeyFunction& function : functions) {
        if (function.macro_type != kFunctionMacro) {
            continue;
        }
        MacroRecord macro; // a missing macro is played once
        // The return value is ignored; a missing macro is encoded from a default record.
        source_.Macro(function.macro_value, macro);
        const std::vector<uint8_t> payload =
            MacroSlotPayload(macro, source_.MacroItems(function.macro_value),
                             [this](int vk) { return source_.UsageOfVirtualKey(vk); });
        clock_.Sleep(kSlotPause);
        if (!WriteMacroSlot(slot, payload)) {
            return false; // the keyboard keeps the parts that arrived
        }
        // A slot is recorded only after its write succeeded, and the counter carries over into the
        // preset loop.
        slotOfKey[function.key_code] = slot++;
    }
    // Presets are handled after all macros, so two macro keys and one preset key get slots 0, 1
    // and 2.
    for (const KeyFunction& function : functions) {
        if (function.macro_type != kFunctionPreset) {
            continue;
        }
        clock_.Sleep(kSlotPause);
        // A shortcut slot is one report, with no pause between parts.
        if (!hid_.WriteReport(ShortcutSlotFrame(slot, ShortcutSlotPayload(function.macro_value)))) {
            return false;
        }
        slotOfKey[function.key_code] = slot++;
    }
    // The matrix goes last, so the slots it points at already hold their contents.
    clock_.Sleep(kMatrixPause);
    return SetKeyMatrix(BuildKeyMatrix(functions, slotOfKey, matrixIndex));
}

} // namespace kw
