#pragma once

#include <sqlite3.h>

namespace kestrum::testing {

// An SQLite file system that passes everything to the real one and fails one chosen read, write or sync, as
// SQLite's own I/O-error tests do. While it lives it is the default, so every table opened meanwhile goes
// through it; close those tables before it goes.
class FaultVfs {
public:
    enum class Op { Read, Write, Sync };

    FaultVfs();
    ~FaultVfs();
    FaultVfs(const FaultVfs&) = delete;
    FaultVfs& operator=(const FaultVfs&) = delete;

    // The n-th call of `op` from now fails, once (counting from 1).
    void failNth(Op op, int n);
    void disarm() { countdown_ = 0; }
    // Whether the armed call came and was failed.
    bool fired() const { return fired_; }
    // Memory-mapped pages handed out; reads that bypass the fault injection.
    int mappedReads() const { return mappedReads_; }

    struct File; // one open file

private:
    bool shouldFail(Op op);
    static sqlite3_vfs* realOf(sqlite3_vfs* vfs);

    static int open(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* outFlags);
    static int remove(sqlite3_vfs* vfs, const char* name, int syncDir);
    static int access(sqlite3_vfs* vfs, const char* name, int flags, int* result);
    static int fullPathname(sqlite3_vfs* vfs, const char* name, int size, char* out);
    static int randomness(sqlite3_vfs* vfs, int size, char* out);
    static int sleep(sqlite3_vfs* vfs, int microseconds);
    static int currentTime(sqlite3_vfs* vfs, double* now);
    static int getLastError(sqlite3_vfs* vfs, int size, char* out);
    static int currentTimeInt64(sqlite3_vfs* vfs, sqlite3_int64* now);

    static int close(sqlite3_file* file);
    static int read(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset);
    static int write(sqlite3_file* file, const void* buffer, int amount, sqlite3_int64 offset);
    static int truncate(sqlite3_file* file, sqlite3_int64 size);
    static int sync(sqlite3_file* file, int flags);
    static int fileSize(sqlite3_file* file, sqlite3_int64* size);
    static int lock(sqlite3_file* file, int level);
    static int unlock(sqlite3_file* file, int level);
    static int checkReservedLock(sqlite3_file* file, int* result);
    static int fileControl(sqlite3_file* file, int op, void* arg);
    static int sectorSize(sqlite3_file* file);
    static int deviceCharacteristics(sqlite3_file* file);
    static int shmMap(sqlite3_file* file, int region, int size, int extend, void volatile** out);
    static int shmLock(sqlite3_file* file, int offset, int n, int flags);
    static void shmBarrier(sqlite3_file* file);
    static int shmUnmap(sqlite3_file* file, int deleteFlag);
    static int fetch(sqlite3_file* file, sqlite3_int64 offset, int amount, void** out);
    static int unfetch(sqlite3_file* file, sqlite3_int64 offset, void* page);

    sqlite3_vfs* real_;
    sqlite3_vfs vfs_{};
    sqlite3_io_methods methods_{};
    Op armedOp_ = Op::Read;
    int countdown_ = 0; // calls of the armed kind still to pass; 0 when nothing is armed
    bool fired_ = false;
    int mappedReads_ = 0;
};

} // namespace kestrum::testing
