#pragma once

// The one place where wide text meets UTF-8. Program and UI interfaces hold text as std::wstring;
// files, file names, the database, Pango and X11 take UTF-8.

#include <filesystem>
#include <string>
#include <string_view>

namespace kw {

// Invalid input never fails: a broken sequence becomes U+FFFD.
std::string ToUtf8(std::wstring_view text);
std::wstring FromUtf8(std::string_view text);
// Appends one code point; a surrogate or a value above U+10FFFF becomes U+FFFD. For text built a
// character at a time, for instance to know where each character's bytes start.
void AppendUtf8(std::string& out, char32_t c);

// True when the bytes are well-formed UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF).
bool IsValidUtf8(std::string_view bytes);

// File names are UTF-8 bytes on disk whatever the process locale is. Every conversion between wide
// text and std::filesystem::path goes through these two: the path's own wide constructor and
// wstring() follow the C++ locale and throw on any character outside ASCII under the "C" locale.
std::filesystem::path PathFromWide(std::wstring_view text);
// Bytes of the name that are not UTF-8 become U+FFFD.
std::wstring WideFromPath(const std::filesystem::path& path);

} // namespace kw
