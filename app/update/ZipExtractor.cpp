/*
 * Unpacks a ZIP archive in two walks over its directory. The first reads and checks every entry's
 * name, kind, mode and size without writing. The second creates folders and files below one opened
 * root descriptor, opening each name part with openat so that no link is followed. Entry carries
 * what the first walk learned to the second by position, so both walks must visit entries in the
 * same order. Any failure in the second walk deletes the files written so far, but created folders
 * stay.
 */
#include "app/update/ZipExtractor.h"

#include <unzip.h>

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace kw {

namespace {

constexpr size_t kPieceBytes = 16384;
// In the ZIP format the upper byte of "version made by" names the host system, 3 being Unix; only
// then do the upper 16 bits of the external attributes hold a Unix st_mode.
constexpr unsigned kUnixHost = 3;

struct UnzCloser {
    void operator()(void* zip) const { unzClose(static_cast<unzFile>(zip)); }
};

class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd() { Reset(); }
    Fd(Fd&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    // The held descriptor is closed only at assignment, so in OpenFolder the parent stays open
    // until openat has used it for the child.
    Fd& operator=(Fd&& other) noexcept {
        if (this != &other) {
            Reset();
            fd_ = other.fd_;
            other.fd_ = -1;
        }
        return *this;
    }
    int Get() const { return fd_; }
    // Gives up the descriptor without closing it, so the caller can check close()'s own result.
    int Release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }
    void Reset() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
        fd_ = -1;
    }

private:
    int fd_;
};

struct Entry {
    std::string name;
    bool directory = false;
    mode_t mode = 0644;
    uint64_t size = 0;
    tm_unz date{};
};

// Drops empty parts, so "a/b/" gives {"a", "b"}; for a file entry the last part is its name and
// the rest are folders.
std::vector<std::string> SplitName(const std::string& name) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= name.size()) {
        const size_t slash = name.find('/', start);
        const size_t end = slash == std::string::npos ? name.size() : slash;
        if (end > start) {
            parts.push_back(name.substr(start, end - start));
        }
        if (slash == std::string::npos) {
            break;
        }
        start = slash + 1;
    }
    return parts;
}

// The folder `parts` (all of them) below `root`, created where missing, never through a link.
Fd OpenFolder(int root, const std::vector<std::string>& parts, size_t count) {
    // Works on a duplicate so that closing the returned Fd leaves root open; a failed dup gives -1
    // and the loop never runs.
    Fd current(::dup(root));
    for (size_t i = 0; i < count && current.Get() >= 0; ++i) {
        if (::mkdirat(current.Get(), parts[i].c_str(), 0755) != 0 && errno != EEXIST) {
            return Fd();
        }
        // O_NOFOLLOW with O_DIRECTORY makes a symbolic link or non-folder in place of a part fail,
        // leaving -1, which ends the loop and is returned.
        current =
            Fd(::openat(current.Get(), parts[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    }
    return current;
}

} // namespace

bool ZipExtractor::NameAllowed(const std::string& name) {
    if (name.empty() || name.size() > 1024 || name[0] == '/' || name.find('\\') != std::string::npos ||
        name.find('\0') != std::string::npos || name.find(':') != std::string::npos) {
        return false;
    }
    size_t start = 0;
    while (start < name.size()) {
        const size_t slash = name.find('/', start);
        const size_t end = slash == std::string::npos ? name.size() : slash;
        const std::string part = name.substr(start, end - start);
        const bool last = slash == std::string::npos || slash + 1 == name.size();
        // An empty part may only close the name, so "a//b" is refused; "a/./b" and "../x" fail on
        // their "." and ".." parts.
        if (part == "." || part == ".." || (part.empty() && !last)) {
            return false;
        }
        if (slash == std::string::npos) {
            break;
        }
        start = slash + 1;
    }
    return true;
}

ExtractResult ZipExtractor::ExtractAll(const std::filesystem::path& archive,
                                       const std::filesystem::path& folder) const {
    ExtractResult result;
    std::unique_ptr<void, UnzCloser> zip(unzOpen64(archive.c_str()));
    if (!zip) {
        result.error = "not a ZIP archive";
        return result;
    }
    result.opened = true;
    unzFile file = static_cast<unzFile>(zip.get());

    // First every entry's name, kind and size, before anything is written.
    std::vector<Entry> entries;
    uint64_t total = 0;
    for (int status = unzGoToFirstFile(file); status != UNZ_END_OF_LIST_OF_FILE;
         status = unzGoToNextFile(file)) {
        if (status != UNZ_OK) {
            result.error = "the archive's directory is damaged";
            return result;
        }
        if (entries.size() >= limits_.maxEntries) {
            result.error = "the archive has too many entries";
            return result;
        }
        unz_file_info64 info{};
        // One byte more than the size passed, so names up to 1024 bytes fit; a longer stored name
        // shows in size_filename and is refused.
        char name[1025] = {};
        if (unzGetCurrentFileInfo64(file, &info, name, sizeof(name) - 1, nullptr, 0, nullptr, 0) != UNZ_OK ||
            info.size_filename >= sizeof(name)) {
            result.error = "an entry name cannot be read";
            return result;
        }
        Entry entry;
        entry.name.assign(name, info.size_filename);
        if (!NameAllowed(entry.name)) {
            result.error = "refused entry name: " + entry.name;
            return result;
        }
        entry.directory = entry.name.back() == '/';
        if ((info.version >> 8) == kUnixHost) {
            const mode_t mode = static_cast<mode_t>(info.external_fa >> 16);
            const mode_t type = mode & S_IFMT;
            if (type == S_IFDIR) {
                entry.directory = true;
            } else if (type != 0 && type != S_IFREG) {
                result.error = "refused entry kind: " + entry.name;
                return result;
            }
            if ((mode & 0777) != 0) {
                // Strips set-id and sticky bits and write access for group and others: 04777
                // becomes 0755, 0666 becomes 0644.
                entry.mode = mode & 0755;
            }
        }
        if (entry.directory && info.uncompressed_size != 0) {
            result.error = "refused entry: " + entry.name;
            return result;
        }
        entry.size = info.uncompressed_size;
        entry.date = info.tmu_date;
        total += entry.size;
        // The second test catches a size near UINT64_MAX that would wrap total back to a small
        // value.
        if (total > limits_.maxTotalBytes || entry.size > limits_.maxTotalBytes) {
            result.error = "the archive unpacks to more than allowed";
            return result;
        }
        entries.push_back(std::move(entry));
    }

    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    Fd root(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (root.Get() < 0) {
        result.error = "the target folder cannot be opened";
        return result;
    }

    // The returned result keeps opened true and complete false.
    auto fail = [&](std::string why) {
        for (const std::filesystem::path& written : result.files) {
            std::filesystem::remove(folder / written, ec);
        }
        result.files.clear();
        result.error = std::move(why);
        return result;
    };

    // Counts the bytes actually decompressed, since the declared sizes checked above may not match
    // the data.
    uint64_t written = 0;
    std::vector<char> buffer(kPieceBytes);
    size_t index = 0;
    // Advances in step with index, so entries[index] is the Entry the first walk built for this
    // position.
    for (int status = unzGoToFirstFile(file); status == UNZ_OK; status = unzGoToNextFile(file), ++index) {
        const Entry& entry = entries[index];
        const std::vector<std::string> parts = SplitName(entry.name);
        if (entry.directory) {
            if (OpenFolder(root.Get(), parts, parts.size()).Get() < 0) {
                return fail("a folder cannot be created: " + entry.name);
            }
            continue;
        }
        Fd parent = OpenFolder(root.Get(), parts, parts.size() - 1);
        if (parent.Get() < 0) {
            return fail("a folder cannot be created: " + entry.name);
        }
        if (unzOpenCurrentFile(file) != UNZ_OK) {
            return fail("an entry cannot be read: " + entry.name);
        }
        // Created with 0600 and given the entry's mode only after the data is complete; O_NOFOLLOW
        // makes a link already at that name fail, and O_TRUNC replaces an existing file.
        Fd out(::openat(parent.Get(), parts.back().c_str(),
                        O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (out.Get() < 0) {
            unzCloseCurrentFile(file);
            return fail("a file cannot be created: " + entry.name);
        }
        // Listed before any byte is written, so a failure in this entry also removes the partial
        // file.
        result.files.push_back(entry.name);
        bool ok = true;
        std::string why;
        while (true) {
            const int n = unzReadCurrentFile(file, buffer.data(), static_cast<unsigned>(buffer.size()));
            if (n == 0) {
                break;
            }
            if (n < 0) {
                ok = false;
                why = n == UNZ_CRCERROR ? "CRC error in " : "damaged data in ";
                break;
            }
            written += static_cast<uint64_t>(n);
            if (written > limits_.maxTotalBytes) {
                ok = false;
                why = "the archive unpacks to more than allowed: ";
                break;
            }
            for (int done = 0; done < n;) {
                const ssize_t w = ::write(out.Get(), buffer.data() + done, static_cast<size_t>(n - done));
                // A write cut short by a signal is retried; a result of 0 counts as failure so the
                // loop cannot spin.
                if (w < 0 && errno == EINTR) {
                    continue;
                }
                if (w <= 0) {
                    ok = false;
                    why = "a file cannot be written: ";
                    break;
                }
                done += static_cast<int>(w);
            }
            if (!ok) {
                break;
            }
        }
        // minizip reports a CRC mismatch here once the whole entry has been read, so the data on
        // disk is only confirmed by this call.
        const int closed = unzCloseCurrentFile(file);
        if (ok && closed != UNZ_OK) {
            ok = false;
            why = closed == UNZ_CRCERROR ? "CRC error in " : "damaged data in ";
        }
        if (!ok) {
            return fail(why + entry.name);
        }
        ::fchmod(out.Get(), entry.mode);
        std::tm local{};
        // A year of 1900 or more becomes years since 1900, as std::tm needs; a smaller value is
        // used as it is.
        local.tm_year = static_cast<int>(entry.date.tm_year) - (entry.date.tm_year >= 1900 ? 1900 : 0);
        local.tm_mon = static_cast<int>(entry.date.tm_mon);
        local.tm_mday = static_cast<int>(entry.date.tm_mday);
        local.tm_hour = static_cast<int>(entry.date.tm_hour);
        local.tm_min = static_cast<int>(entry.date.tm_min);
        local.tm_sec = static_cast<int>(entry.date.tm_sec);
        // -1 lets mktime decide whether daylight saving time applied to the stored local time.
        local.tm_isdst = -1;
        const time_t when = std::mktime(&local);
        if (when != static_cast<time_t>(-1)) {
            // Sets access and modification time alike; a time mktime cannot represent leaves the
            // file's times unchanged.
            const timespec times[2] = {{when, 0}, {when, 0}};
            ::futimens(out.Get(), times);
        }
        if (::close(out.Release()) != 0) {
            return fail("a file cannot be written: " + entry.name);
        }
    }
    // A second walk cut short by a directory error visits fewer entries than the first counted.
    if (index != entries.size()) {
        return fail("the archive's directory is damaged");
    }
    result.complete = true;
    return result;
}

} // namespace kw
