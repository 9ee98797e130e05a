/*
 * Turns dotted version texts into lists of numbers and compares them in two ways: CompareVersions
 * needs equal part counts, while IsNewerVersion pads the shorter list with zeros. IsVersionText
 * screens replies before either is used.
 */
#include "app/update/VersionText.h"

#include <cstdint>
#include <vector>

namespace kw {

namespace {

// A part as a decimal number: its leading digits, so "10a" reads as 10 and a part that does not
// start with a digit as 0. Very long parts saturate.
uint64_t PartValue(const std::string& part) {
    uint64_t value = 0;
    for (const char c : part) {
        if (c < '0' || c > '9') {
            break;
        }
        // (UINT64_MAX - 9) / 10 is the largest value for which value * 10 + 9 cannot overflow;
        // past it the part sticks at UINT64_MAX.
        value = value > (UINT64_MAX - 9) / 10 ? UINT64_MAX : value * 10 + static_cast<uint64_t>(c - '0');
    }
    return value;
}

// Every "." starts a new part, so empty parts read as 0: "1..2" gives [1, 0, 2] and an empty text
// gives [0].
std::vector<uint64_t> Parts(const std::string& text) {
    std::vector<uint64_t> parts;
    size_t start = 0;
    while (true) {
        const size_t dot = text.find('.', start);
        parts.push_back(
            PartValue(text.substr(start, dot == std::string::npos ? std::string::npos : dot - start)));
        if (dot == std::string::npos) {
            return parts;
        }
        start = dot + 1;
    }
}

} // namespace

int CompareVersions(const std::string& local, const std::string& remote) {
    const std::vector<uint64_t> a = Parts(local);
    const std::vector<uint64_t> b = Parts(remote);
    // "1.0" against "1.0.0" gives 2 here, though IsNewerVersion treats them as equal.
    if (a.size() != b.size()) {
        return 2;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i] != b[i]) {
            return b[i] > a[i] ? 1 : -1;
        }
    }
    return 0;
}

bool IsNewerVersion(const std::string& local, const std::string& remote) {
    const std::vector<uint64_t> a = Parts(local);
    const std::vector<uint64_t> b = Parts(remote);
    const size_t count = a.size() > b.size() ? a.size() : b.size();
    for (size_t i = 0; i < count; ++i) {
        // Local "1.0" against remote "1.0.1": at i = 2 the local side reads 0 and the remote 1, so
        // the result is true.
        const uint64_t l = i < a.size() ? a[i] : 0;
        const uint64_t r = i < b.size() ? b[i] : 0;
        if (l != r) {
            return r > l;
        }
    }
    return false;
}

bool IsVersionText(const std::string& text) {
    if (text.empty() || text.size() > 10) {
        return false;
    }
    bool digit = false;
    for (const char c : text) {
        if (c >= '0' && c <= '9') {
            digit = true;
        } else if (c != '.') {
            return false;
        }
    }
    // Rejects "." and "..", which pass the character test.
    return digit;
}

} // namespace kw
