#pragma once

// A file layer for SQLite over the default one that lets a test break the store's writes: from a
// chosen write on, every write fails as on a full disk, or the process is killed (SIGKILL) just
// before the write reaches the file. Writes are counted over every file SQLite writes (database,
// write-ahead log, journal); the shared-memory index is not a write.
//
// While the object lives it is the default file layer of every connection opened afterwards.

#include <atomic>

namespace kw::test {

class FaultVfs {
public:
    enum class Fault { None, DiskFull, Kill };

    FaultVfs();
    ~FaultVfs();
    FaultVfs(const FaultVfs&) = delete;
    FaultVfs& operator=(const FaultVfs&) = delete;

    // The `nth` write from now on (1: the next one) and every later one meet `fault`.
    void Arm(Fault fault, int nth);
    void Disarm() { Arm(Fault::None, 0); }
    // Writes since the last Arm.
    int Writes() const;
};

} // namespace kw::test
