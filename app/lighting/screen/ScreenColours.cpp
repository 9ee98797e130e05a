/*
 * Copies the 18 × 6 screen grid into the key cells with relaxed atomic stores, carrying the last
 * in-grid colour into cells beyond the grid. Cell clamps its indices, so any column or row reads
 * some cell.
 */
#include "app/lighting/screen/ScreenColours.h"

#include <algorithm>

namespace kw {

void ScreenColours::Fill(const ScreenGrid& grid, int columns, int rows) {
    columns = std::clamp(columns, 0, kColumns);
    rows = std::clamp(rows, 0, kRows);
    uint32_t lastGood = 0;
    for (int column = 0; column < columns; ++column) {
        for (int row = 0; row < rows; ++row) {
            if (column < kScreenGridColumns && row < kScreenGridRows) {
                lastGood = grid[ScreenGridIndex(column, row)];
            }
            cells_[column * kRows + row].store(lastGood, std::memory_order_relaxed);
        }
    }
}

uint32_t ScreenColours::Cell(int column, int row) const {
    column = std::clamp(column, 0, kColumns - 1);
    row = std::clamp(row, 0, kRows - 1);
    return cells_[column * kRows + row].load(std::memory_order_relaxed);
}

} // namespace kw
