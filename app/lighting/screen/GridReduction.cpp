/*
 * Averages a fixed pattern of at most 8 × 8 sample pixels in each of the 18 × 6 cells.
 * SamplePositions spreads the samples along one axis and RowSamples applies it to a cell row.
 * SampleLines lists the image lines that pattern touches, so a capture can fetch just those.
 * Reduce walks the same pattern, scaling each channel to 0-255 through Channel before averaging.
 */
#include "app/lighting/screen/GridReduction.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace kw {

namespace {

// One channel of a pixel as 0-255, from a mask of any width.
struct Channel {
    // shift is the position of the mask's lowest set bit and maximum is the mask moved down to bit
    // 0; for 0xF800, shift is 11 and maximum is 31.
    explicit Channel(uint32_t mask)
        : shift(mask ? std::countr_zero(mask) : 0), maximum(mask ? mask >> shift : 0) {}
    uint32_t Value(uint32_t pixel) const {
        const uint32_t value = (pixel >> shift) & maximum;
        // Narrower fields are scaled up to 0-255: with maximum 31, raw 31 gives 255 and raw 16
        // gives 131.
        return maximum == 0xFF ? value : value * 255 / maximum;
    }
    int shift;
    uint32_t maximum;
};

// The sample positions of one axis for the cell [begin, end): the centres of n equal parts.
int SamplePositions(int begin, int end, int limit, int* out) {
    const int length = std::max(1, end - begin);
    // A cell narrower than 8 pixels gets one sample per pixel, and an empty cell still gets one.
    const int count = std::min(length, GridReduction::kSamples);
    for (int k = 0; k < count; ++k) {
        // Centre of part k, clamped inside the image: begin 0, end 20 and count 8 give 1, 3, 6, 8,
        // 11, 13, 16, 18.
        out[k] = std::min(limit - 1, begin + (2 * k + 1) * length / (2 * count));
    }
    return count;
}

int RowSamples(int row, int height, int* out) {
    return SamplePositions(row * height / kScreenGridRows, (row + 1) * height / kScreenGridRows, height, out);
}

} // namespace

std::vector<int> GridReduction::SampleLines(int height) {
    std::vector<int> lines;
    if (height <= 0) {
        return lines;
    }
    for (int row = 0; row < kScreenGridRows; ++row) {
        int ys[kSamples];
        const int count = RowSamples(row, height, ys);
        for (int k = 0; k < count; ++k) {
            // Short cells can share lines with their neighbours, so only rising values are kept,
            // which leaves the list sorted and free of repeats.
            if (lines.empty() || lines.back() < ys[k]) {
                lines.push_back(ys[k]);
            }
        }
    }
    return lines;
}

bool GridReduction::Reduce(const ScreenPixels& pixels, ScreenGrid& grid) {
    const bool byLine = !pixels.lines.empty();
    // Per-line mode needs one pointer per image line; buffer mode needs data and lines of at least
    // width × 4 bytes.
    if ((byLine ? pixels.lines.size() != static_cast<size_t>(pixels.height) : !pixels.data) ||
        pixels.width <= 0 || pixels.height <= 0 || (!byLine && pixels.bytesPerLine < 4 * pixels.width) ||
        !pixels.redMask || !pixels.greenMask || !pixels.blueMask) {
        return false;
    }
    if (byLine) {
        for (const int y : SampleLines(pixels.height)) {
            if (!pixels.lines[static_cast<size_t>(y)]) {
                return false;
            }
        }
    }
    const Channel red(pixels.redMask), green(pixels.greenMask), blue(pixels.blueMask);
    int xs[kScreenGridColumns][kSamples];
    int xCount[kScreenGridColumns];
    for (int column = 0; column < kScreenGridColumns; ++column) {
        xCount[column] =
            SamplePositions(column * pixels.width / kScreenGridColumns,
                            (column + 1) * pixels.width / kScreenGridColumns, pixels.width, xs[column]);
    }
    for (int row = 0; row < kScreenGridRows; ++row) {
        int ys[kSamples];
        const int yCount = RowSamples(row, pixels.height, ys);
        for (int column = 0; column < kScreenGridColumns; ++column) {
            uint32_t sums[3] = {0, 0, 0};
            for (int y = 0; y < yCount; ++y) {
                const uint8_t* line = byLine ? pixels.lines[static_cast<size_t>(ys[y])]
                                             : pixels.data + static_cast<size_t>(ys[y]) * pixels.bytesPerLine;
                for (int x = 0; x < xCount[column]; ++x) {
                    uint32_t pixel = 0;
                    std::memcpy(&pixel, line + 4 * static_cast<size_t>(xs[column][x]), 4);
                    sums[0] += red.Value(pixel);
                    sums[1] += green.Value(pixel);
                    sums[2] += blue.Value(pixel);
                }
            }
            const uint32_t count = static_cast<uint32_t>(yCount * xCount[column]);
            // count is at least 1, and adding half of it rounds to nearest, so a sum of 1021 over
            // 4 samples gives 255.
            const auto average = [count](uint32_t sum) { return (sum + count / 2) / count; };
            grid[ScreenGridIndex(column, row)] =
                average(sums[0]) | average(sums[1]) << 8 | average(sums[2]) << 16;
        }
    }
    return true;
}

} // namespace kw
