#pragma once

// Unpacks a downloaded update archive into a folder, refusing anything that could reach outside
// it: every entry name is checked before anything is written (no absolute names, no "." or ".."
// parts, no backslashes or drive letters), symbolic links and device, pipe and socket entries are
// refused, files are opened without following links, their modes lose set-id bits and write access
// for others, and the unpacked size is capped. A CRC error stops the unpacking. On any failure the
// files written so far are removed again.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace kw {

struct ExtractLimits {
    uint64_t maxTotalBytes = 1ull << 30;
    size_t maxEntries = 20000;
};

struct ExtractResult {
    bool opened = false;   // the archive could be read as a ZIP archive
    bool complete = false; // every entry was written
    std::string error;
    std::vector<std::filesystem::path> files; // written files, relative to the folder
};

class ZipExtractor {
public:
    explicit ZipExtractor(ExtractLimits limits = {}) : limits_(limits) {}

    // Unpacks every entry of `archive` below `folder` (created when missing).
    ExtractResult ExtractAll(const std::filesystem::path& archive, const std::filesystem::path& folder) const;

    // Whether a stored entry name may be unpacked (a trailing "/" marks a folder).
    static bool NameAllowed(const std::string& name);

private:
    ExtractLimits limits_;
};

} // namespace kw
