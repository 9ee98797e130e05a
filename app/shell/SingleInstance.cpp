/*
 * Holds the instance lock as an open descriptor with a flock on it; closing the descriptor
 * releases the lock.
 */
#include "app/shell/SingleInstance.h"

#include "app/shell/Paths.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace kw {

SingleInstance::~SingleInstance() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

SingleInstance::Result SingleInstance::Acquire(const std::filesystem::path& lockFile) {
    // A second call on a held lock changes nothing and again reports kFirst.
    if (fd_ >= 0) {
        return Result::kFirst;
    }
    error_ = 0;
    if (lockFile.empty()) {
        error_ = ENOENT;
        return Result::kError;
    }
    CreateFolderTree(lockFile.parent_path());
    // Owner-only file; O_CLOEXEC keeps the descriptor, and with it the lock, out of programs this
    // process executes.
    const int fd = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        error_ = errno;
        return Result::kError;
    }
    int rc = 0;
    do {
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        // EWOULDBLOCK means another holder, reported with error 0; the descriptor is closed either
        // way.
        const bool busy = errno == EWOULDBLOCK;
        error_ = busy ? 0 : errno;
        ::close(fd);
        return busy ? Result::kAlreadyRunning : Result::kError;
    }
    fd_ = fd;
    return Result::kFirst;
}

} // namespace kw
