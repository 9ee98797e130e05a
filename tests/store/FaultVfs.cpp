/*
 * Wraps SQLite's default file layer in a copy that changes only its open function. Each opened
 * file gets a shim whose methods forward to the real file, except writes. Writes are counted and,
 * once armed, either refused with SQLITE_FULL or end the process with SIGKILL. Arm sets a
 * threshold, a fault and a counter, all global, which every connection's writes share. The
 * constructor registers the copy as the default layer, and the destructor unregisters it. The real
 * file lives right after the shim, in the memory SQLite allocates for each file.
 */
#include "tests/store/FaultVfs.h"

#include <sqlite3.h>

#include <csignal>

namespace kw::test {

namespace {

// State shared by every open file: the armed fault as an int, the write number at which it starts,
// and the writes counted since the last Arm.
std::atomic<int> gFault{0};
std::atomic<int> gFaultAt{0};
std::atomic<int> gWrites{0};
sqlite3_vfs* gReal = nullptr;
sqlite3_vfs gVfs;

// Our file: the real file follows it in the same allocation.
struct ShimFile {
    sqlite3_file base;
    sqlite3_file* real;
};

// Recovers the wrapped file from the shim that SQLite hands to each method.
sqlite3_file* Real(sqlite3_file* file) {
    return reinterpret_cast<ShimFile*>(file)->real;
}

int Close(sqlite3_file* file) {
    sqlite3_file* real = Real(file);
    // A null method table on the wrapped file means it was never opened, so there is nothing to
    // close.
    return real->pMethods ? real->pMethods->xClose(real) : SQLITE_OK;
}
int Read(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset) {
    return Real(file)->pMethods->xRead(Real(file), buffer, amount, offset);
}
int Write(sqlite3_file* file, const void* buffer, int amount, sqlite3_int64 offset) {
    // The counter rises on every write, armed or not, so nth is this write's place since the last
    // Arm.
    const int nth = ++gWrites;
    const auto fault = static_cast<FaultVfs::Fault>(gFault.load());
    // With nth 3, writes 1 and 2 pass, and write 3 and every later one fail. Disarm's None lets
    // every write through.
    if (fault != FaultVfs::Fault::None && nth >= gFaultAt.load()) {
        if (fault == FaultVfs::Fault::Kill) {
            // The process dies before the real write runs, so these bytes never reach the file.
            raise(SIGKILL);
        }
        return SQLITE_FULL;
    }
    return Real(file)->pMethods->xWrite(Real(file), buffer, amount, offset);
}
int Truncate(sqlite3_file* file, sqlite3_int64 size) {
    return Real(file)->pMethods->xTruncate(Real(file), size);
}
int Sync(sqlite3_file* file, int flags) {
    return Real(file)->pMethods->xSync(Real(file), flags);
}
int FileSize(sqlite3_file* file, sqlite3_int64* size) {
    return Real(file)->pMethods->xFileSize(Real(file), size);
}
int Lock(sqlite3_file* file, int level) {
    return Real(file)->pMethods->xLock(Real(file), level);
}
int Unlock(sqlite3_file* file, int level) {
    return Real(file)->pMethods->xUnlock(Real(file), level);
}
int CheckReservedLock(sqlite3_file* file, int* out) {
    return Real(file)->pMethods->xCheckReservedLock(Real(file), out);
}
int FileControl(sqlite3_file* file, int op, void* arg) {
    return Real(file)->pMethods->xFileControl(Real(file), op, arg);
}
int SectorSize(sqlite3_file* file) {
    return Real(file)->pMethods->xSectorSize(Real(file));
}
int DeviceCharacteristics(sqlite3_file* file) {
    return Real(file)->pMethods->xDeviceCharacteristics(Real(file));
}
int ShmMap(sqlite3_file* file, int page, int size, int extend, void volatile** out) {
    return Real(file)->pMethods->xShmMap(Real(file), page, size, extend, out);
}
int ShmLock(sqlite3_file* file, int offset, int n, int flags) {
    return Real(file)->pMethods->xShmLock(Real(file), offset, n, flags);
}
void ShmBarrier(sqlite3_file* file) {
    Real(file)->pMethods->xShmBarrier(Real(file));
}
int ShmUnmap(sqlite3_file* file, int deleteFlag) {
    return Real(file)->pMethods->xShmUnmap(Real(file), deleteFlag);
}
int Fetch(sqlite3_file* file, sqlite3_int64 offset, int amount, void** out) {
    return Real(file)->pMethods->xFetch(Real(file), offset, amount, out);
}
int Unfetch(sqlite3_file* file, sqlite3_int64 offset, void* page) {
    return Real(file)->pMethods->xUnfetch(Real(file), offset, page);
}

// A version 3 table includes the shared-memory and memory-map methods, which are forwarded like
// the rest.
const sqlite3_io_methods kMethods = {
    3,
    Close,
    Read,
    Write,
    Truncate,
    Sync,
    FileSize,
    Lock,
    Unlock,
    CheckReservedLock,
    FileControl,
    SectorSize,
    DeviceCharacteristics,
    ShmMap,
    ShmLock,
    ShmBarrier,
    ShmUnmap,
    Fetch,
    Unfetch,
};

int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
    auto* shim = reinterpret_cast<ShimFile*>(file);
    // The constructor enlarged the per-file size, so the real file fits right after the shim.
    shim->real = reinterpret_cast<sqlite3_file*>(shim + 1);
    // SQLite calls xClose only on a file whose method table is set, so the table stays null until
    // the real open succeeds.
    shim->base.pMethods = nullptr;
    const int result = gReal->xOpen(gReal, name, shim->real, flags, outFlags);
    if (result == SQLITE_OK) {
        shim->base.pMethods = &kMethods;
    }
    return result;
}

} // namespace

FaultVfs::FaultVfs() {
    // Disarming first clears any fault and count left in the globals by an earlier object.
    Disarm();
    gReal = sqlite3_vfs_find(nullptr);
    // Copying the default layer keeps all its other functions; only open, the name and the
    // per-file size change.
    gVfs = *gReal;
    gVfs.zName = "kw-fault";
    gVfs.pNext = nullptr;
    gVfs.szOsFile = static_cast<int>(sizeof(ShimFile)) + gReal->szOsFile;
    gVfs.xOpen = Open;
    // The second argument makes this copy the default for connections opened afterwards.
    sqlite3_vfs_register(&gVfs, 1);
}

FaultVfs::~FaultVfs() {
    Disarm();
    sqlite3_vfs_unregister(&gVfs);
}

void FaultVfs::Arm(Fault fault, int nth) {
    // The fault is stored last, so a write that sees the new fault also sees the new threshold.
    gFaultAt = nth;
    gWrites = 0;
    gFault = static_cast<int>(fault);
}

int FaultVfs::Writes() const {
    return gWrites.load();
}

} // namespace kw::test
