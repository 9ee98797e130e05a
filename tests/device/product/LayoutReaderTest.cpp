/*
 * Checks the text parsers behind the layout reader, and the reading of one Keyboard element into a
 * DeviceDefinition. The parser tests are tables of input text and expected result, run in a loop
 * that names the input in any failure message. The last two tests build an XmlDocument in memory
 * and step into device.info. They then hand the document to ReadKeyboardElement and check the
 * maps, the key grid, the picture and where the document cursor ends.
 */
#include "app/device/product/LayoutReader.h"
#include "app/device/product/AttributeNumbers.h"
#include "app/store/XmlDocument.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>

namespace kw {
namespace {

// Decimal reading stops at the first non-digit ("12abc" gives 12), while hex reads the same digits
// in base 16 and accepts an optional 0x or 0X. Both skip a leading space, take a sign and saturate
// at the int range. For hex, "100000000" is 0x100000000, one past 32 bits, so it gives 2147483647,
// while "ffffffff" still fits in 32 bits.
TEST(AttributeNumbers, DecimalTakesLeadingDigitsAndHexTakesAnyPrefix) {
    struct Case {
        const wchar_t* text;
        int decimal;
        int hex;
    };
    const Case cases[] = {
        {L"", 0, 0},
        {L"12", 12, 0x12},
        {L"12abc", 12, 0x12abc},
        {L"abc", 0, 0xabc},
        {L" 7", 7, 7},
        {L"-3", -3, -3},
        {L"0x1A", 0, 0x1A},
        {L"0X1a", 0, 0x1A},
        {L"x", 0, 0},
        {L"ffff", 0, 0xFFFF},
        {L"99999999999", 2147483647, 2147483647},
        {L"ffffffff", 0, -1}, // a full 32-bit value keeps its bits
        {L"-99999999999", -2147483647 - 1, -2147483647 - 1},
        {L"99999999999999999999999", 2147483647, 2147483647}, // beyond 64 bits
        {L"-99999999999999999999999", -2147483647 - 1, -2147483647 - 1},
        {L"100000000", 100000000, 2147483647},
        {L"0x", 0, 0},
        {L"0xg", 0, 0},
        {L"+5", 5, 5},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ParseDecimal(c.text), c.decimal) << "decimal of '" << c.text << "'";
        EXPECT_EQ(ParseHex(c.text), c.hex) << "hex of '" << c.text << "'";
    }
}

// ParseNumber returns a value only when it lies within low..high inclusive, so 255 passes and 256
// fails for 0..255. Leading form ignores trailing text and reads empty text as 0, which fails once
// low is 1. Whole form refuses trailing text, a leading space, empty text and a lone sign.
TEST(AttributeNumbers, CheckedParseRefusesValuesOutsideTheRange) {
    struct Case {
        const wchar_t* text;
        int base;
        long long low;
        long long high;
        NumberForm form;
        std::optional<long long> value;
    };
    // The full long long range, so in these cases only overflow can refuse a value.
    constexpr long long kMin = LLONG_MIN;
    constexpr long long kMax = LLONG_MAX;
    const Case cases[] = {
        {L"255", 10, 0, 255, NumberForm::Leading, 255},
        {L"256", 10, 0, 255, NumberForm::Leading, std::nullopt},
        {L"-1", 10, 0, 255, NumberForm::Leading, std::nullopt},
        {L"12px", 10, 0, 255, NumberForm::Leading, 12},
        {L"", 10, 0, 255, NumberForm::Leading, 0},
        {L"", 10, 1, 255, NumberForm::Leading, std::nullopt},
        {L"9223372036854775807", 10, kMin, kMax, NumberForm::Leading, kMax},
        {L"9223372036854775808", 10, kMin, kMax, NumberForm::Leading, std::nullopt},
        {L"-9223372036854775807", 10, kMin, kMax, NumberForm::Leading, -kMax},
        {L"99999999999999999999999999", 10, kMin, kMax, NumberForm::Leading, std::nullopt},
        {L"7fffffffffffffff", 16, kMin, kMax, NumberForm::Leading, kMax},
        {L"0x8000000000000000", 16, kMin, kMax, NumberForm::Leading, std::nullopt},
        {L"0xFF", 16, 0, 255, NumberForm::Whole, 255},
        {L"FF", 16, 0, 255, NumberForm::Whole, 255},
        {L"12px", 10, 0, 255, NumberForm::Whole, std::nullopt},
        {L" 12", 10, 0, 255, NumberForm::Whole, std::nullopt},
        {L"", 10, 0, 255, NumberForm::Whole, std::nullopt},
        {L"-", 10, -5, 5, NumberForm::Whole, std::nullopt},
        {L"4294967497", 10, 1, 299, NumberForm::Whole, std::nullopt}, // not 201 cut to 32 bits
        {L"4294967296", 10, 0, 2, NumberForm::Whole, std::nullopt},   // not 0
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ParseNumber(c.text, c.base, c.low, c.high, c.form), c.value)
            << "'" << c.text << "' base " << c.base << " in " << c.low << ".." << c.high;
    }
}

// The return says whether the cell lies inside the grid: row 7 and column 31 are the largest
// accepted, and row 8 or column 32 return false. The out-parameters are still written then, as the
// 8#1 case shows, and any separator works, as in 5-9.
TEST(LayoutReader, RowColTakesFirstAndLastOneOrTwoCharacters) {
    struct Case {
        const wchar_t* text;
        bool inside;
        int row;
        int column;
    };
    const Case cases[] = {
        {L"3#7", true, 3, 7},   {L"3#12", true, 3, 12}, {L"", true, 0, 0},       {L"0#0", true, 0, 0},
        {L"7#31", true, 7, 31}, {L"8#1", false, 8, 1},  {L"3#32", false, 3, 32}, {L"5-9", true, 5, 9},
    };
    for (const Case& c : cases) {
        // Both start at -1, so a case expecting 0, such as empty text, proves the parser wrote the
        // value.
        int row = -1;
        int column = -1;
        EXPECT_EQ(ParseRowCol(c.text, row, column), c.inside) << "'" << c.text << "'";
        EXPECT_EQ(row, c.row) << "'" << c.text << "'";
        EXPECT_EQ(column, c.column) << "'" << c.text << "'";
    }
}

// The fields are left, top, width and height, kept as left, top, right and bottom: 10#20#30#40
// gives right 10 + 30 = 40 and bottom 20 + 40 = 60. Missing or non-numeric fields read as 0, extra
// fields are ignored, and negative sizes become 0. Coordinates of 32767 and -32767 are kept, while
// 32768 and -32768 read as 0.
TEST(LayoutReader, RectIsLeftTopWidthHeight) {
    struct Case {
        const wchar_t* text;
        KeyRect rect;
    };
    const Case cases[] = {
        {L"10#20#30#40", {10, 20, 40, 60}},
        {L"10#20", {10, 20, 10, 20}},
        {L"", {0, 0, 0, 0}},
        {L"a#b#c#d", {0, 0, 0, 0}},
        {L"5#5#10#10#99", {5, 5, 15, 15}},
        // Numbers no layout needs read as 0, so that left + width and top + height cannot overflow.
        {L"2147483647#0#1#0", {0, 0, 1, 0}},
        {L"0#2147483600#0#100", {0, 0, 0, 100}},
        {L"10#20#2147483647#40", {10, 20, 10, 60}},
        {L"-2147483648#5#-1#5", {0, 5, 0, 10}},
        {L"99999999999#1#1#99999999999", {0, 1, 1, 1}},
        {L"10#20#-30#-40", {10, 20, 10, 20}},
        {L"32767#-32767#32767#32767", {32767, -32767, 65534, 0}},
        {L"32768#-32768#32768#1", {0, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ParseKeyRect(c.text), c.rect) << "'" << c.text << "'";
    }
}

// The code 1E4 is read as hex 0x1E4, so only its low byte 0xE4 fits the grid cell it shares with
// the first key.
TEST(LayoutReader, KeysFillMapsGridAndItems) {
    XmlDocument doc(LR"(<device.info><Keyboard xpos="1" ypos="2" width="3" height="4" image="k.png"
        row_count="2" col_count="3"><KeyItems>
      <key code="0x04" name="A" key_index="5" row_col="1#2" rect="1#1#1#1"/>
      <key code="1E4" name="Wide" key_index="6" row_col="1#2"/>
      <key code="0x04" name="A again" key_index="9"/>
      <key code="0x05" name="B" key_index="3" row_col="9#9"/>
    </KeyItems></Keyboard></device.info>)");
    // ReadKeyboardElement expects the cursor inside device.info, where Keyboard is a child.
    doc.FindElem(L"device.info");
    doc.IntoElem();
    DeviceDefinition d;
    ReadKeyboardElement(doc, d);

    EXPECT_TRUE(d.hasPicture);
    EXPECT_EQ(d.picture.image, L"keyboard/k.png");
    EXPECT_EQ(d.keys.size(), 4u);
    EXPECT_EQ(d.matrixIndex.at(0x04), 9) << "a code given twice keeps the last index";
    EXPECT_EQ(d.colourIndex.at(0x04), 9);
    EXPECT_EQ(d.grid[1][2], 0xE4) << "the later key owns the cell, with the low byte of its code";
    EXPECT_EQ(d.grid[0][0], 0x04) << "a key without row_col lands in row 0, column 0";
    EXPECT_EQ(d.matrixIndex.at(0x05), 3) << "a key outside the grid still has its index";
    EXPECT_EQ(d.keys[0].rect, (KeyRect{1, 1, 2, 2}));
    // No element follows Keyboard, so FindElem fails while the current tag is still Keyboard.
    EXPECT_TRUE(doc.FindElem() == false && doc.GetTagName() == L"Keyboard")
        << "the cursor is back at Keyboard";
}

// Out-of-range attributes fall back rather than wrap. xpos 2147483647 plus width 800 would
// overflow, so xpos reads as 0, as do the huge ypos and the negative height. row_count 4294967304
// ends at kGridRows and col_count -1 ends at 0.
TEST(LayoutReader, PictureAndGridSizeStayInTheirRanges) {
    XmlDocument doc(LR"(<device.info><Keyboard xpos="2147483647" ypos="-99999999999" width="800"
        height="-1" image="k.png" row_count="4294967304" col_count="-1"/></device.info>)");
    doc.FindElem(L"device.info");
    doc.IntoElem();
    DeviceDefinition d;
    ReadKeyboardElement(doc, d);

    EXPECT_EQ(d.picture.xpos, 0) << "xpos + width must not overflow";
    EXPECT_EQ(d.picture.ypos, 0);
    EXPECT_EQ(d.picture.width, 800);
    EXPECT_EQ(d.picture.height, 0);
    EXPECT_EQ(d.rowCount, kGridRows);
    EXPECT_EQ(d.colCount, 0);
}

} // namespace
} // namespace kw
