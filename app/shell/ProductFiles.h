#pragma once

// Checks that the product files can be used before anything is built on them, with reasons that a
// person can act on.

#include <filesystem>
#include <string>
#include <string_view>

namespace kw {

// Empty when `file` reads as a well-formed XML document whose root element is `root`; otherwise
// why not ("file not found", "not well-formed XML (...)", "no <config> element", ...).
std::string ProductFileProblem(const std::filesystem::path& file, std::wstring_view root);

// The product's name from <productFolder>/config.xml (config/software/name). Empty when there is
// none, with `problem` saying which file is missing or unreadable and why (UTF-8, one line).
std::wstring ReadProductName(const std::filesystem::path& productFolder, std::string& problem);

} // namespace kw
