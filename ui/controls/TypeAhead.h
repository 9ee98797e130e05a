#pragma once

// Finding a row by typing its first letters: characters typed within kTimeoutMs of each other add up
// to a prefix; a longer pause starts a new one. Matching ignores case.

#include <cstdint>
#include <cwctype>
#include <string>

namespace vellum {

class TypeAhead {
public:
    static constexpr std::uint64_t kTimeoutMs = 1000;

    // Adds `ch` typed at `nowMs` and returns the prefix typed so far.
    const std::wstring& Add(wchar_t ch, std::uint64_t nowMs) {
        if (prefix_.empty() || nowMs - lastMs_ > kTimeoutMs) {
            prefix_.clear();
        }
        lastMs_ = nowMs;
        prefix_.push_back(ch);
        return prefix_;
    }
    void Reset() { prefix_.clear(); }

    static bool StartsWith(const std::wstring& text, const std::wstring& prefix) {
        if (prefix.size() > text.size()) {
            return false;
        }
        for (std::size_t i = 0; i < prefix.size(); ++i) {
            if (std::towlower(static_cast<wint_t>(text[i])) !=
                std::towlower(static_cast<wint_t>(prefix[i]))) {
                return false;
            }
        }
        return true;
    }

private:
    std::wstring prefix_;
    std::uint64_t lastMs_ = 0;
};

} // namespace vellum
