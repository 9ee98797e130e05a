/*
 * Turns number text into a value without overflowing. ScanNumber walks the characters once and
 * reports the value, whether it overflowed and whether the digits filled the text. From that
 * report, ParseNumber refuses a bad number, ParseDecimalClamped and ParseDecimal clamp it, and
 * ParseHex keeps a 32-bit value's bits.
 */
#include "app/device/product/AttributeNumbers.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace kw {

namespace {

struct Scan {
    long long value = 0;   // LLONG_MIN or LLONG_MAX when the digits do not fit
    bool overflow = false; // the digits do not fit in a long long
    bool whole = false;    // digits were found and nothing follows them
};

// 99 is at least any base scanned here, so a non-digit ends the digit loop just as 'a' ends a
// base-10 number.
int DigitValue(wchar_t c) {
    if (c >= L'0' && c <= L'9') {
        return c - L'0';
    }
    if (c >= L'a' && c <= L'f') {
        return c - L'a' + 10;
    }
    if (c >= L'A' && c <= L'F') {
        return c - L'A' + 10;
    }
    return 99;
}

bool IsBlank(wchar_t c) {
    return c == L' ' || c == L'\t' || c == L'\n' || c == L'\r' || c == L'\v' || c == L'\f';
}

Scan ScanNumber(std::wstring_view text, int base, NumberForm form) {
    size_t i = 0;
    if (form == NumberForm::Leading) {
        while (i < text.size() && IsBlank(text[i])) {
            ++i;
        }
    }
    bool negative = false;
    if (i < text.size() && (text[i] == L'+' || text[i] == L'-')) {
        negative = text[i] == L'-';
        ++i;
    }
    // "0x" counts as a prefix only when a digit follows; else the number is the 0 before the x.
    if (base == 16 && i + 2 < text.size() && text[i] == L'0' &&
        (text[i + 1] == L'x' || text[i + 1] == L'X') && DigitValue(text[i + 2]) < 16) {
        i += 2;
    }
    constexpr unsigned long long kLimit = LLONG_MAX;
    const size_t first = i;
    unsigned long long magnitude = 0;
    Scan scan;
    // Digits after an overflow are still consumed so that `whole` stays right. The check keeps
    // magnitude at most LLONG_MAX, so negating it cannot overflow: in base 10, 922337203685477580
    // followed by 7 gives LLONG_MAX, and followed by 8 sets the flag.
    for (; i < text.size(); ++i) {
        const int digit = DigitValue(text[i]);
        if (digit >= base) {
            break;
        }
        if (magnitude > (kLimit - static_cast<unsigned>(digit)) / static_cast<unsigned>(base)) {
            scan.overflow = true;
        } else {
            magnitude = magnitude * static_cast<unsigned>(base) + static_cast<unsigned>(digit);
        }
    }
    // A text with no digits, or with anything after them (a trailing blank too), is not whole:
    // "12a" scans as 12 with whole false.
    scan.whole = i > first && i == text.size();
    if (scan.overflow) {
        scan.value = negative ? LLONG_MIN : LLONG_MAX;
    } else {
        scan.value = negative ? -static_cast<long long>(magnitude) : static_cast<long long>(magnitude);
    }
    return scan;
}

} // namespace

std::optional<long long> ParseNumber(std::wstring_view text, int base, long long low, long long high,
                                     NumberForm form) {
    const Scan scan = ScanNumber(text, base, form);
    if (scan.overflow || scan.value < low || scan.value > high ||
        (form == NumberForm::Whole && !scan.whole)) {
        return std::nullopt;
    }
    return scan.value;
}

int ParseDecimalClamped(std::wstring_view text, int low, int high) {
    // An overflow scans as LLONG_MIN or LLONG_MAX and lands on the nearer edge: "99999999999"
    // clamped into [0, 255] gives 255.
    return static_cast<int>(
        std::clamp<long long>(ScanNumber(text, 10, NumberForm::Leading).value, low, high));
}

int ParseDecimal(std::wstring_view text) {
    return ParseDecimalClamped(text, INT_MIN, INT_MAX);
}

int ParseHex(std::wstring_view text) {
    const long long value = ScanNumber(text, 16, NumberForm::Leading).value;
    // "FFFFFFFF" scans as 4294967295 and keeps its bits as -1, while "100000000" is clamped to
    // INT_MAX.
    if (value > INT_MAX && value <= UINT32_MAX) {
        return static_cast<int>(static_cast<uint32_t>(value));
    }
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

} // namespace kw
