#pragma once

// The colours the worker gives the keys in the screen mode: 30 × 8 cells, column by column (key
// column i and key row j at i × 8 + j), all 0 at the start. The screen thread fills them after every
// capture and the worker reads them; each cell is written and read whole (one atomic value).

#include "app/lighting/screen/ScreenGrid.h"

#include <array>
#include <atomic>
#include <cstdint>

namespace kw {

class ScreenColours {
public:
    static constexpr int kColumns = 30;
    static constexpr int kRows = 8;

    // Fills the cells of a key grid of `columns` × `rows` from the 18 × 6 screen grid, column by
    // column and within a column row by row: a cell inside the screen grid takes its colour, which
    // becomes the last good colour; a cell outside takes the last good colour (black before the
    // first). So with 6 rows, columns 18 on take cell (17, 5), and rows 6 and 7 take row 5 of their
    // column. Key columns from 30 on have no cells of their own (see Cell).
    void Fill(const ScreenGrid& grid, int columns, int rows);

    // The colour of key column `column`, key row `row`; columns from 30 on read column 29, rows
    // from 8 on row 7.
    uint32_t Cell(int column, int row) const;

private:
    std::array<std::atomic<uint32_t>, kColumns * kRows> cells_{};
};

} // namespace kw
