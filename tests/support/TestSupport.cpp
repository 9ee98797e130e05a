/*
 * Test helpers for files, the environment and child processes. TempDir creates a uniquely named
 * folder at construction and deletes it with its contents at destruction. ScopedEnv sets or unsets
 * an environment variable and puts back the earlier state at destruction. The free functions write
 * and read files as raw bytes, run a shell command while collecting its standard output, and
 * locate the product folder of the source tree.
 */
#include "tests/support/TestSupport.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>

namespace kw::test {

TempDir::TempDir() {
    // mkdtemp rewrites the trailing XXXXXX in place, so the string's own buffer is passed and
    // afterwards holds the name of the folder it created.
    std::string pattern = (std::filesystem::temp_directory_path() / "kwtest.XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        throw std::runtime_error("mkdtemp failed");
    }
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ec;
    // Owner permissions are added first so that folders a test made read-only can still be
    // emptied; every error goes into ec so the destructor never throws.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                 ec);
    std::filesystem::remove_all(path_, ec);
}

ScopedEnv::ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
    // The old value is copied before setenv, because the pointer getenv returned may not survive
    // the change.
    if (const char* old = std::getenv(name)) {
        old_ = old;
    }
    if (value) {
        setenv(name, value->c_str(), 1);
    } else {
        unsetenv(name);
    }
}

ScopedEnv::~ScopedEnv() {
    if (old_) {
        setenv(name_.c_str(), old_->c_str(), 1);
    } else {
        unsetenv(name_.c_str());
    }
}

void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
    // Missing parent folders are created first, so a test can write to a deep path inside a fresh
    // TempDir.
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

int RunCommand(const std::string& command, std::string& output) {
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        return -1;
    }
    std::array<char, 4096> buffer{};
    std::size_t got = 0;
    // The pipe is read to end of file, so the child's whole output is collected before pclose
    // waits for it.
    while ((got = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) {
        output.append(buffer.data(), got);
    }
    const int status = pclose(pipe);
    // pclose returns a wait status; only a normal exit gives its exit code, and a child killed by
    // a signal gives -1.
    return status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::filesystem::path ProductSourceDir() {
    return std::filesystem::path(KW_SOURCE_DIR) / "product";
}

} // namespace kw::test
