#pragma once

// Starts an unpacked installer or firmware update tool. The program is started directly (no
// shell) after the caller's confirmation; the caller ends itself only when this reports success.

#include <filesystem>
#include <functional>
#include <string>
#include <sys/types.h>

namespace kw {

struct HandOverResult {
    bool started = false;
    pid_t pid = -1;
    std::string error;
};

class HandOver {
public:
    // Asked with the program's path before it is started; false keeps everything as it is.
    using Confirm = std::function<bool(const std::filesystem::path& program)>;

    // Starts `program` (a regular file, not a link) with its own path as the only argument when
    // `confirm` agrees. Without a confirm callback nothing is started.
    static HandOverResult Start(const std::filesystem::path& program, const Confirm& confirm);
};

} // namespace kw
