#pragma once

// Which rows a scrolling list of equal-height rows shows, from its vertical bar: the lists draw and
// hit-test only these. The bar's position runs over 0..range; position × (content − view) ÷ range is
// the content offset in pixels (64-bit: long lists overflow 32 bits there).

#include <algorithm>
#include <cstdint>

namespace vellum {

struct VisibleRows {
    int offset = 0;      // content pixels scrolled off the top
    int first = 0;       // first row shown (0 when the list is empty)
    int last = 0;        // last row shown; never past count - 1, but 0 for an empty list
    int pixelOffset = 0; // pixels of the first row scrolled off the top
};

inline VisibleRows ComputeVisibleRows(int count, int rowHeight, int viewHeight, int position, int range) {
    VisibleRows rows;
    if (rowHeight <= 0) {
        return rows;
    }
    const std::int64_t content = std::int64_t(count) * rowHeight;
    if (range > 0 && content > viewHeight) {
        const std::int64_t pos = std::clamp<std::int64_t>(position, 0, range);
        rows.offset = static_cast<int>(pos * (content - viewHeight) / range);
    }
    rows.first = std::max(0, rows.offset / rowHeight);
    rows.last = std::max(0, std::min((viewHeight + rows.offset) / rowHeight, count - 1));
    rows.pixelOffset = std::max(0, rows.offset - rows.first * rowHeight);
    return rows;
}

} // namespace vellum
