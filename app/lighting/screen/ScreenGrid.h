#pragma once

// The screen reduced to 18 × 6 cells, each the average colour of its part of the screen, in the
// light encoding (red in the low byte: 0x00BBGGRR). Cell (column, row) is at row × 18 + column.

#include <array>
#include <cstdint>

namespace kw {

constexpr int kScreenGridColumns = 18;
constexpr int kScreenGridRows = 6;

using ScreenGrid = std::array<uint32_t, kScreenGridColumns * kScreenGridRows>;

constexpr int ScreenGridIndex(int column, int row) {
    return row * kScreenGridColumns + column;
}

} // namespace kw
