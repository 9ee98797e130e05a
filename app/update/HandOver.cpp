/*
 * Starts an update program only if lstat finds a regular file at its path (a link fails) and the
 * confirm callback agrees. The program is spawned directly with the inherited environment.
 */
#include "app/update/HandOver.h"

#include <cstring>
#include <spawn.h>
#include <sys/stat.h>

extern char** environ;

namespace kw {

HandOverResult HandOver::Start(const std::filesystem::path& program, const Confirm& confirm) {
    HandOverResult result;
    struct stat info {};
    if (::lstat(program.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        result.error = "not a program: " + program.string();
        return result;
    }
    if (!confirm || !confirm(program)) {
        result.error = "not confirmed";
        return result;
    }
    std::string path = program.string();
    char* argv[] = {path.data(), nullptr};
    pid_t pid = -1;
    // posix_spawn returns its error number rather than setting errno, hence strerror(status).
    const int status = ::posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv, environ);
    if (status != 0) {
        result.error = std::string("cannot start ") + path + ": " + std::strerror(status);
        return result;
    }
    result.started = true;
    result.pid = pid;
    return result;
}

} // namespace kw
