#include "app/device/protocol/LightFrame.h"

#include "app/device/link/CommandFrames.h"
#include "app/device/protocol/BlockParts.h"

namespace kw {

namespace {

constexpr int kBlockKeys = 200;

} // namespace

LightFrameBlock LightFrame::Build(const std::vector<KeyColour>& keys, const std::map<int, int>& colourIndex) {
    LightFrameBlock block{};
    for (const KeyColour& key : keys) {
        // A key without a key index has no place in the table (a layout without a colour map
        // lights nothing rather than piling every key onto index 0).
        const auto found = colourIndex.find(key.code);
        if (found == colourIndex.end()) {
            continue;
        }
        const int index = found->second;
        if (index < 0 || index >= kBlockKeys) {
            continue;
        }
        block[3 * index] = static_cast<uint8_t>(key.colour & 0xFF);
        block[3 * index + 1] = static_cast<uint8_t>((key.colour >> 8) & 0xFF);
        block[3 * index + 2] = static_cast<uint8_t>((key.colour >> 16) & 0xFF);
    }
    return block;
}

std::array<OutputReport, 6> LightFrame::Parts(const LightFrameBlock& block) {
    return BlockParts<6>(0xF1, block, 30, true);
}

OutputReport LightFrame::BeginStreaming() {
    return MakeOutputCommand(0xF0, {0xF4, 0x01});
}

} // namespace kw
