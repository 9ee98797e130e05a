#pragma once

// Numbers in product and layout files are text. Decimal values take their leading digits (an
// optional sign and leading blanks allowed) and are 0 when there are none; identifiers are
// hexadecimal, with or without "0x". Every reading goes through ParseNumber, which never overflows:
// a value outside the range a field allows is refused or clamped by the reader of that field.

#include <optional>
#include <string_view>

namespace kw {

// How much of a text the number must fill.
enum class NumberForm {
    Leading, // leading blanks, then the number up to the first other character (none: 0)
    Whole,   // the text is the number and nothing else
};

// The number written in `text` in `base` (10 or 16): an optional sign, for base 16 an optional "0x"
// or "0X", then digits. Nullopt when its value lies outside [low, high] (however many digits it
// has), or, for NumberForm::Whole, when the text holds anything but the number.
std::optional<long long> ParseNumber(std::wstring_view text, int base, long long low, long long high,
                                     NumberForm form = NumberForm::Leading);

// The leading decimal number of `text`, clamped into [low, high].
int ParseDecimalClamped(std::wstring_view text, int low, int high);

// The leading decimal number, clamped into the range of int.
int ParseDecimal(std::wstring_view text);
// The leading hexadecimal number: a full 32-bit value keeps its bits, anything larger or smaller is
// clamped into the range of int.
int ParseHex(std::wstring_view text);

} // namespace kw
