#pragma once

// Reduces a captured screen image to the 18 × 6 grid in one cheap pass: the image is cut into 18 × 6
// rectangles (edges at i × width / 18 and j × height / 6), and each cell is the average of a
// subsampled grid of at most 8 × 8 pixels evenly spread over its rectangle. A rectangle of one
// colour therefore gives exactly that colour, at any image size.

#include "app/lighting/screen/ScreenGrid.h"

#include <cstdint>
#include <span>
#include <vector>

namespace kw {

// A captured image of 32 bits per pixel in the host's byte order; the masks say where red, green
// and blue are (as an X image says; 0x00RRGGBB by default).
struct ScreenPixels {
    const uint8_t* data = nullptr;
    int width = 0;
    int height = 0;
    int bytesPerLine = 0;
    uint32_t redMask = 0xFF0000;
    uint32_t greenMask = 0x00FF00;
    uint32_t blueMask = 0x0000FF;
    // When not empty: line y starts at lines[y] instead (`data` is not used). Only the lines of
    // GridReduction::SampleLines are read, so the others may be null.
    std::span<const uint8_t* const> lines;
};

class GridReduction {
public:
    // Samples per cell along each axis, at most.
    static constexpr int kSamples = 8;

    // False, leaving `grid` alone, for an image without pixels or with masks that select nothing.
    static bool Reduce(const ScreenPixels& pixels, ScreenGrid& grid);
    // The lines of an image `height` high that Reduce reads, in increasing order (a capture can
    // fetch just these).
    static std::vector<int> SampleLines(int height);
};

} // namespace kw
