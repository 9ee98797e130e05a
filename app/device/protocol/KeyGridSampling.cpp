/*
 * Works out once, in the constructor, which picture row and column each grid cell reads, so that
 * Sample only has to look up the two stored tables.
 */
#include "app/device/protocol/KeyGridSampling.h"

#include <algorithm>

namespace kw {

KeyGridSampling::KeyGridSampling(int rowCount, int colCount)
    : rows_(std::clamp(rowCount, 0, kGridRows)), columns_(std::clamp(colCount, 0, kGridColumns)) {
    if (rows_ == 0 || columns_ == 0) {
        rows_ = columns_ = 0;
        return;
    }
    // Example: 4 rows give a step of 62 div 4 = 15, and rows at 15i + 2 + 7.5, truncated: 9, 24,
    // 39 and 54.
    const int rowStep = 62 / rows_;
    for (int i = 0; i < rows_; ++i) {
        y_[i] = static_cast<int>(rowStep * i + 2 + rowStep * 0.5);
    }
    const int columnStep = 255 / columns_;
    for (int j = 0; j < columns_; ++j) {
        x_[j] = j * columnStep;
    }
}

} // namespace kw
