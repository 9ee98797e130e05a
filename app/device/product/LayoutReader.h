#pragma once

// Reads the `Keyboard` element of a layout file: the picture, the keys, the two code->index maps
// and the key grid.

#include "app/device/product/ProductTypes.h"

#include <string_view>

namespace kw {

class XmlDocument;

// Grid position of a `row_col` text: the row is its first character, the column its last
// character when the text has exactly three characters and its last two otherwise.
// Returns false when the cell lies outside the 8 x 32 grid.
bool ParseRowCol(std::wstring_view text, int& row, int& column);

// Pixel positions in a layout file lie within +-kMaxLayoutPixels, sizes within 0 to kMaxLayoutPixels.
constexpr int kMaxLayoutPixels = 32767;

// "left#top#width#height" -> (left, top, left + width, top + height); missing numbers, and numbers
// outside the pixel ranges above, are 0.
KeyRect ParseKeyRect(std::wstring_view text);

// With the cursor at the level that holds `Keyboard`: fills the definition's picture, keys, maps,
// grid and grid size. The caller has cleared them. Picture numbers outside the pixel ranges are 0;
// the grid size is clamped into the 8 x 32 grid.
void ReadKeyboardElement(XmlDocument& doc, DeviceDefinition& definition);

} // namespace kw
