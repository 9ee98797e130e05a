/*
 * Reads a layout's Keyboard element into a DeviceDefinition, using two helpers that turn row_col
 * and rect texts into a grid cell and a rectangle. Every number goes through AttributeNumbers, so
 * unreadable or out-of-range text becomes 0 or a clamped value rather than an error.
 */
#include "app/device/product/LayoutReader.h"

#include "app/device/product/AttributeNumbers.h"
#include "app/store/XmlDocument.h"

namespace kw {

namespace {

// Positions and sizes in pixels: a number outside these ranges reads as 0, as an unreadable one does,
// so that position + size always fits in an int.
int Position(std::wstring_view text) {
    // Leading form: "12px" reads as 12, while "40000" and "abc" read as 0.
    return static_cast<int>(ParseNumber(text, 10, -kMaxLayoutPixels, kMaxLayoutPixels).value_or(0));
}

int Size(std::wstring_view text) {
    return static_cast<int>(ParseNumber(text, 10, 0, kMaxLayoutPixels).value_or(0));
}

} // namespace

bool ParseRowCol(std::wstring_view text, int& row, int& column) {
    // "312" gives row 3, column 2; "1,12" gives row 1, column 12; "5" gives row 5, column 5. An
    // empty text reads as row 0, column 0 and is accepted.
    row = ParseDecimal(text.substr(0, 1));
    const size_t tail = text.size() == 3 ? 1 : 2;
    column = ParseDecimal(text.size() >= tail ? text.substr(text.size() - tail) : text);
    return row >= 0 && row < kGridRows && column >= 0 && column < kGridColumns;
}

KeyRect ParseKeyRect(std::wstring_view text) {
    int values[4] = {0, 0, 0, 0};
    for (int i = 0; i < 4; ++i) {
        // "10#20#30#40" gives (10, 20, 40, 60). "10#20" stops after two fields, leaving width and
        // height 0. Fields after the fourth are ignored.
        const size_t hash = text.find(L'#');
        values[i] = i < 2 ? Position(text.substr(0, hash)) : Size(text.substr(0, hash));
        if (hash == std::wstring_view::npos) {
            break;
        }
        text.remove_prefix(hash + 1);
    }
    return KeyRect{values[0], values[1], values[0] + values[2], values[1] + values[3]};
}

void ReadKeyboardElement(XmlDocument& doc, DeviceDefinition& definition) {
    if (!doc.FindElem(L"Keyboard")) {
        return;
    }
    // Set whenever the element exists; the image path gets the "keyboard/" prefix even when the
    // attribute is empty.
    definition.hasPicture = true;
    definition.picture.xpos = Position(doc.GetAttrib(L"xpos"));
    definition.picture.ypos = Position(doc.GetAttrib(L"ypos"));
    definition.picture.width = Size(doc.GetAttrib(L"width"));
    definition.picture.height = Size(doc.GetAttrib(L"height"));
    definition.picture.image = L"keyboard/" + doc.GetAttrib(L"image");
    definition.rowCount = ParseDecimalClamped(doc.GetAttrib(L"row_count"), 0, kGridRows);
    definition.colCount = ParseDecimalClamped(doc.GetAttrib(L"col_count"), 0, kGridColumns);

    doc.IntoElem();
    if (doc.FindElem(L"KeyItems")) {
        doc.IntoElem();
        while (doc.FindElem(L"key")) {
            KeyItem key;
            key.code = ParseHex(doc.GetAttrib(L"code"));
            key.name = doc.GetAttrib(L"name");
            key.desc = doc.GetAttrib(L"desc");
            key.icon = doc.GetAttrib(L"icon");
            key.rect = ParseKeyRect(doc.GetAttrib(L"rect"));
            const int keyIndex = ParseDecimal(doc.GetAttrib(L"key_index"));
            // Both maps get the same index; a later key with the same code replaces the earlier
            // key's entry.
            definition.matrixIndex[key.code] = keyIndex;
            definition.colourIndex[key.code] = keyIndex;
            int row = 0;
            int column = 0;
            if (ParseRowCol(doc.GetAttrib(L"row_col"), row, column)) {
                // Only the low byte of the code is stored, so code 0x1E04 puts 0x04 in the cell. A
                // later key in the same cell overwrites it, and a key whose row_col is rejected is
                // still added to keys.
                definition.grid[row][column] = static_cast<uint8_t>(key.code & 0xFF);
            }
            definition.keys.push_back(std::move(key));
        }
        doc.OutOfElem();
    }
    doc.OutOfElem();
}

} // namespace kw
