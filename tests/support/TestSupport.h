#pragma once

// Small helpers for tests that touch the file system, the environment or other processes.

#include <filesystem>
#include <optional>
#include <string>

namespace kw::test {

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::filesystem::path& relative) const { return path_ / relative; }

private:
    std::filesystem::path path_;
};

// Sets (or, with nullopt, unsets) an environment variable and restores it afterwards.
class ScopedEnv {
public:
    ScopedEnv(const char* name, std::optional<std::string> value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name_;
    std::optional<std::string> old_;
};

void WriteFile(const std::filesystem::path& path, const std::string& bytes);
std::string ReadFile(const std::filesystem::path& path);

// Runs `command` through the shell and appends what it writes to its standard output to `output`.
// Returns its exit code, -1 when it could not be started or did not exit by itself.
int RunCommand(const std::string& command, std::string& output);

// The product files of the source tree.
std::filesystem::path ProductSourceDir();

} // namespace kw::test
