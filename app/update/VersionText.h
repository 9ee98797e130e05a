#pragma once

// Version texts of the update service: "1.0.2", "106". Parts are separated by "." and compared
// as decimal numbers (a part reads as its leading digits).

#include <string>

namespace kw {

// The comparison the update checks were first written against: 2 when the numbers of parts differ,
// otherwise 1 when `remote` is greater at the first differing part, -1 when `local` is, 0 when all
// parts are equal. A part that does not start with a digit reads as 0.
int CompareVersions(const std::string& local, const std::string& remote);

// True only when `remote` is newer than `local`: missing parts count as 0 ("1.0" equals "1.0.0",
// so a remote 1.0 is not newer than an installed 1.0.1).
bool IsNewerVersion(const std::string& local, const std::string& remote);

// A reply of the version requests that may be used: 1 to 10 characters, digits and dots only,
// at least one digit. Such a text is also safe inside a file name.
bool IsVersionText(const std::string& text);

} // namespace kw
