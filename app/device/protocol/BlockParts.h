#pragma once

// A block sent as a multi-part output command, 60 bytes a part: part i carries bytes 60 × i on at
// offset 60 × i; every part has length 60 except the last, which has `lastLength`. With
// `onlyLength`, the last part carries only that many bytes (the rest of its report stays 0: the
// block beyond is not sent); otherwise its 60 bytes are the block's, whatever the length says.

#include "app/device/link/CommandFrames.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace kw {

constexpr size_t kBlockPartBytes = 60;

template <size_t Count, size_t Size>
std::array<OutputReport, Count> BlockParts(uint8_t code, const std::array<uint8_t, Size>& block,
                                           uint8_t lastLength, bool onlyLength = false) {
    static_assert(Size >= Count * kBlockPartBytes, "the block holds every part");
    std::array<OutputReport, Count> parts{};
    for (size_t i = 0; i < Count; ++i) {
        const size_t offset = kBlockPartBytes * i;
        const uint8_t length = i + 1 < Count ? static_cast<uint8_t>(kBlockPartBytes) : lastLength;
        parts[i] = MakeOutputPart(
            code, length, static_cast<uint16_t>(offset),
            std::span<const uint8_t>(block).subspan(
                offset, onlyLength ? std::min<size_t>(length, kBlockPartBytes) : kBlockPartBytes));
    }
    return parts;
}

} // namespace kw
