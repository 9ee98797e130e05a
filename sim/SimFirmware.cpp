/*
 * Models the keyboard's firmware for the simulator by decoding the reports the host sends into a
 * SimFirmwareState. Feature reports must be at least 8 bytes and start with 7; output reports must
 * be at least 65 bytes and start with 0. Output reports split three ways: wireless-marked reports,
 * reports on the secondary interface and primary commands. Feature queries only choose what Answer
 * returns, and a shortcut block spans 28 feature reports held in block_ until the last one
 * arrives. Anything not understood raises the undecoded count.
 */
#include "sim/SimFirmware.h"

#include "app/device/link/CommandFrames.h"

#include <algorithm>

namespace kw {

namespace {

// Wireless reports carry four fixed marker bytes at positions 1-4, and the size check keeps those
// reads and the code at byte 5 in range.
bool IsWireless(std::span<const uint8_t> r) {
    return r.size() >= 6 && r[1] == 0xBB && r[2] == 0xAA && r[3] == 0x99 && r[4] == 0x88;
}

// Copies a multi-part payload (len at byte 2, offset at 3-4, payload from `from`) into `target`.
template <size_t N> void CopyPart(std::span<const uint8_t> r, size_t from, std::array<uint8_t, N>& target) {
    // The length is a single byte, so one call copies at most 255 bytes. The offset is
    // little-endian: r[3] = 0x10 and r[4] = 0x01 give 272. Bytes past the report's end or past N
    // are dropped rather than written.
    const size_t length = r[2];
    const size_t offset = r[3] | (r[4] << 8);
    for (size_t i = 0; i < length && from + i < r.size() && offset + i < N; ++i) {
        target[offset + i] = r[from + i];
    }
}

} // namespace

// familyB_ is fixed at construction and only decides how a 0xFF 0xFF feature report is stored.
SimFirmware::SimFirmware(int deviceType) : familyB_(IsFamilyB(deviceType)) {}

// Clears all state except the version and the undecoded count, and counts the reset. It drops any
// half-received shortcut block and any armed wireless reset. The pending query and its pass are
// left as they were.
void SimFirmware::FactoryReset() {
    const uint16_t version = state_.version;
    const int resets = state_.factoryResets + 1;
    const int undecoded = state_.undecoded;
    state_ = SimFirmwareState{};
    state_.version = version;
    state_.factoryResets = resets;
    state_.undecoded = undecoded;
    blockReports_ = 0;
    wirelessResetArmed_ = false;
}

// Slot numbers 1-13 also copy byte 2 of the block into the slot table. The block is stored in
// shortcutSlots under its slot number in every case, and the block counter returns to 0.
void SimFirmware::CommitShortcutBlock() {
    const int slot = block_[1];
    if (slot >= 1 && slot <= 13) {
        state_.slotTable[slot] = block_[2];
    }
    state_.shortcutSlots[slot] = block_;
    blockReports_ = 0;
}

void SimFirmware::OnFeatureReport(std::span<const uint8_t> r) {
    if (r.size() < 8 || r[0] != 7) {
        ++state_.undecoded;
        return;
    }
    const uint8_t code = r[1];
    // Continuation reports (code 0x00) only count while a block is open. Each adds six bytes after
    // the previous ones, so the second report of a block fills bytes 6-11 and the 28th completes
    // 168 bytes and commits them.
    if (code == 0x00 && blockReports_ > 0) {
        std::copy(r.begin() + 2, r.begin() + 8, block_.begin() + 6 * blockReports_);
        if (++blockReports_ == 28) {
            CommitShortcutBlock();
        }
        return;
    }
    blockReports_ = 0; // any other command abandons a shortcut block in progress
    // Query commands only choose what the next Answer returns; a slots query restarts at the first
    // seven entries.
    if (code == 0xFB && r[2] == 0x01) {
        query_ = Query::Slots;
        queryPass_ = 0;
    } else if (code == 0xFD) {
        query_ = Query::Version;
    } else if (code == 0xF0 && r[2] == 0xAA) {
        FactoryReset();
    } else if (code == 0xFA && r[2] == 0x01) {
        // Key slots 1-10 land at slot-table indices 14-23, above the 1-13 used by shortcut blocks;
        // any other slot number is counted as undecoded.
        const int slot = r[3];
        if (slot >= 1 && slot <= 10) {
            state_.slotTable[13 + slot] = r[4];
            state_.keySlots[slot] = {r[4], r[6]};
        } else {
            ++state_.undecoded;
        }
    } else if (code == 0xF1) {
        // Opening a block zeroes it first, so an abandoned block leaves nothing behind in the new
        // one.
        block_.fill(0);
        std::copy(r.begin() + 2, r.begin() + 8, block_.begin());
        blockReports_ = 1;
    } else if (code == 0xFF && r[2] == 0xFF) {
        if (familyB_) {
            state_.light = {r[3], r[4], r[5], r[6], r[7], false};
        } else {
            state_.customLight = {r[3], r[4], r[5], r[7]};
        }
    } else if (code == 0x23 && r[2] == 0x45 && r[3] == 0x67 && r[4] == 0x89) {
        state_.musicColour = r[5];
        state_.musicLevel = r[6];
        ++state_.musicReports;
    } else {
        ++state_.undecoded;
    }
}

void SimFirmware::OnOutputReport(std::span<const uint8_t> r, bool secondary) {
    if (r.size() < 65 || r[0] != 0) {
        ++state_.undecoded;
        return;
    }
    // A wireless reset takes two reports: code 0xAA with bytes 6-10 all 0xAA arms it, and a later
    // code 0x00 performs it. Only a factory reset clears the arming.
    if (IsWireless(r)) {
        const uint8_t code = r[5];
        const bool allAA = std::all_of(r.begin() + 6, r.begin() + 11, [](uint8_t b) { return b == 0xAA; });
        if (code == 0xAA && allAA) {
            wirelessResetArmed_ = true;
        } else if (code == 0xAA) {
            state_.light = {r[6], r[7], r[8], r[10], r[11], true};
        } else if (code == 0x00 && wirelessResetArmed_) {
            FactoryReset();
        } else {
            ++state_.undecoded;
        }
        return;
    }
    const uint8_t code = r[1];
    // On the secondary interface only stream parts (code 0xF1) are understood.
    if (secondary) {
        if (code == 0xF1) {
            CopyPart(r, 5, state_.streamFrame);
            ++state_.streamParts;
        } else {
            ++state_.undecoded;
        }
        return;
    }
    if (code == 0xFF && r[2] == 0xFE && r[3] == 0xAA && r[4] == 0xFF) {
        FactoryReset();
    } else if (code == 0x8D) {
        CopyPart(r, 5, state_.keyMatrix);
    } else if (code == 0x8E) {
        // Macro slots grow to fit offset plus length and never shrink. The payload starts at byte
        // 6 because byte 5 names the slot. A 65-byte report carries at most 59 payload bytes, so
        // length 100 at offset 0 on a new slot leaves 100 bytes whose last 41 are zero.
        const size_t length = r[2];
        const size_t offset = r[3] | (r[4] << 8);
        std::vector<uint8_t>& slot = state_.macroSlots[r[5]];
        if (slot.size() < offset + length) {
            slot.resize(offset + length);
        }
        for (size_t i = 0; i < length && 6 + i < r.size(); ++i) {
            slot[offset + i] = r[6 + i];
        }
    } else if (code == 0x88 && r[2] == 0x00) {
        state_.lightModeA = r[3];
    } else if (code == 0x89 && r[2] == 0x00) {
        state_.lightParams = {r[3], r[4], r[5], r[6], r[7]};
    } else if (code == 0x8B) {
        CopyPart(r, 5, state_.keyColours);
    } else if (code == 0xF0 && r[2] == 0xF4 && r[3] == 0x01) {
        state_.streaming = true;
    } else {
        ++state_.undecoded;
    }
}

int SimFirmware::Answer(std::span<uint8_t> answer) {
    // Every answer starts with 7, the feature report number; with no version or slots query
    // pending, the rest stays zero.
    std::array<uint8_t, 8> bytes{7};
    if (query_ == Query::Version) {
        bytes[1] = static_cast<uint8_t>(state_.version >> 8);
        bytes[2] = static_cast<uint8_t>(state_.version & 0xFF);
    } else if (query_ == Query::Slots) {
        // A slots answer carries seven table entries per read and advances the pass modulo 4. Four
        // reads therefore return all 28 entries, and the fifth starts again at entry 0.
        std::copy_n(state_.slotTable.begin() + 7 * queryPass_, 7, bytes.begin() + 1);
        queryPass_ = (queryPass_ + 1) % 4;
    }
    // At most eight bytes are returned; a smaller buffer gets only the first ones.
    const size_t count = std::min(answer.size(), bytes.size());
    std::copy_n(bytes.begin(), count, answer.begin());
    return static_cast<int>(count);
}

} // namespace kw
