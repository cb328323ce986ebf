#include "faultvfs.h"

#include <stdexcept>

namespace kestrum::testing {

// Our part of each open file; the real file system's object follows it in the space SQLite allocates.
struct FaultVfs::File {
    // Must stay the first member: SQLite passes back a pointer to this, and self() reinterprets
    // that same address as the whole File.
    sqlite3_file base;
    // The wrapper whose countdown and counters this file's calls use.
    FaultVfs* owner;
    // Points just past this struct, into the same allocation, where the wrapped system keeps its
    // file object.
    sqlite3_file* real;
};

namespace {

FaultVfs::File* self(sqlite3_file* file) { return reinterpret_cast<FaultVfs::File*>(file); }

} // namespace

// The wrapped system is looked up before this one registers; once registered, this one would be
// found as the default instead.
FaultVfs::FaultVfs() : real_(sqlite3_vfs_find(nullptr))
{
    if (!real_)
        throw std::runtime_error("no SQLite file system to wrap");
    // Version 2 uses xCurrentTimeInt64 but not the system-call override hooks, which stay null.
    vfs_.iVersion = 2;
    // SQLite allocates this many bytes per open file, so the File record and the wrapped file
    // object fit side by side. For example, a wrapped size of N gives sizeof(File) + N.
    vfs_.szOsFile = static_cast<int>(sizeof(File)) + real_->szOsFile;
    vfs_.mxPathname = real_->mxPathname;
    vfs_.zName = "kestrum-fault";
    // The static callbacks receive only the sqlite3_vfs pointer; this is how realOf and open get
    // back to the object.
    vfs_.pAppData = this;
    vfs_.xOpen = &FaultVfs::open;
    vfs_.xDelete = &FaultVfs::remove;
    vfs_.xAccess = &FaultVfs::access;
    vfs_.xFullPathname = &FaultVfs::fullPathname;
    vfs_.xRandomness = &FaultVfs::randomness;
    vfs_.xSleep = &FaultVfs::sleep;
    vfs_.xCurrentTime = &FaultVfs::currentTime;
    vfs_.xGetLastError = &FaultVfs::getLastError;
    vfs_.xCurrentTimeInt64 = &FaultVfs::currentTimeInt64;

    // Version 3 makes SQLite use the shared-memory and fetch/unfetch methods set below.
    methods_.iVersion = 3;
    methods_.xClose = &FaultVfs::close;
    methods_.xRead = &FaultVfs::read;
    methods_.xWrite = &FaultVfs::write;
    methods_.xTruncate = &FaultVfs::truncate;
    methods_.xSync = &FaultVfs::sync;
    methods_.xFileSize = &FaultVfs::fileSize;
    methods_.xLock = &FaultVfs::lock;
    methods_.xUnlock = &FaultVfs::unlock;
    methods_.xCheckReservedLock = &FaultVfs::checkReservedLock;
    methods_.xFileControl = &FaultVfs::fileControl;
    methods_.xSectorSize = &FaultVfs::sectorSize;
    methods_.xDeviceCharacteristics = &FaultVfs::deviceCharacteristics;
    methods_.xShmMap = &FaultVfs::shmMap;
    methods_.xShmLock = &FaultVfs::shmLock;
    methods_.xShmBarrier = &FaultVfs::shmBarrier;
    methods_.xShmUnmap = &FaultVfs::shmUnmap;
    methods_.xFetch = &FaultVfs::fetch;
    methods_.xUnfetch = &FaultVfs::unfetch;

    // The 1 makes this the default, so connections opened without naming a file system go through
    // it.
    sqlite3_vfs_register(&vfs_, 1);
}

// Files opened through this wrapper still point at methods_ and owner, so they must be closed
// before this runs.
FaultVfs::~FaultVfs() { sqlite3_vfs_unregister(&vfs_); }

// Arming again replaces any earlier arming and clears fired_. An n of 0 leaves nothing armed.
void FaultVfs::failNth(Op op, int n)
{
    armedOp_ = op;
    countdown_ = n;
    fired_ = false;
}

bool FaultVfs::shouldFail(Op op)
{
    // Calls of other kinds do not count down. With Write armed at n = 3, the first two writes take
    // the count from 3 to 1 and pass. The third takes it to 0 and fails, and with the count at 0
    // every later call passes.
    if (countdown_ == 0 || op != armedOp_ || --countdown_ > 0)
        return false;
    fired_ = true;
    return true;
}

sqlite3_vfs* FaultVfs::realOf(sqlite3_vfs* vfs) { return static_cast<FaultVfs*>(vfs->pAppData)->real_; }

// ---- the file system: everything goes to the real one

int FaultVfs::open(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* outFlags)
{
    File* f = self(file);
    f->owner = static_cast<FaultVfs*>(vfs->pAppData);
    // The wrapped object starts right after the File record, inside the bytes that szOsFile
    // reserved.
    f->real = reinterpret_cast<sqlite3_file*>(f + 1);
    // Cleared before the wrapped open, so a failed open that leaves the wrapped file without
    // methods also leaves this file without methods, and SQLite will not call close on it.
    f->base.pMethods = nullptr;
    const int rc = realOf(vfs)->xOpen(realOf(vfs), name, f->real, flags, outFlags);
    // SQLite closes a file whose open failed only when it has methods; so do we.
    if (f->real->pMethods)
        f->base.pMethods = &f->owner->methods_;
    return rc;
}

int FaultVfs::remove(sqlite3_vfs* vfs, const char* name, int syncDir)
{
    return realOf(vfs)->xDelete(realOf(vfs), name, syncDir);
}
int FaultVfs::access(sqlite3_vfs* vfs, const char* name, int flags, int* result)
{
    return realOf(vfs)->xAccess(realOf(vfs), name, flags, result);
}
int FaultVfs::fullPathname(sqlite3_vfs* vfs, const char* name, int size, char* out)
{
    return realOf(vfs)->xFullPathname(realOf(vfs), name, size, out);
}
int FaultVfs::randomness(sqlite3_vfs* vfs, int size, char* out)
{
    return realOf(vfs)->xRandomness(realOf(vfs), size, out);
}
int FaultVfs::sleep(sqlite3_vfs* vfs, int microseconds) { return realOf(vfs)->xSleep(realOf(vfs), microseconds); }
int FaultVfs::currentTime(sqlite3_vfs* vfs, double* now) { return realOf(vfs)->xCurrentTime(realOf(vfs), now); }
int FaultVfs::getLastError(sqlite3_vfs* vfs, int size, char* out)
{
    return realOf(vfs)->xGetLastError(realOf(vfs), size, out);
}
int FaultVfs::currentTimeInt64(sqlite3_vfs* vfs, sqlite3_int64* now)
{
    return realOf(vfs)->xCurrentTimeInt64(realOf(vfs), now);
}

// ---- open files: the chosen call fails, the rest go to the real file

int FaultVfs::close(sqlite3_file* file)
{
    // Closing is never failed, so the wrapped file is always released.
    sqlite3_file* r = self(file)->real;
    return r->pMethods->xClose(r);
}

int FaultVfs::read(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset)
{
    // The failed read never reaches the wrapped file, so the caller's buffer is left as it was.
    if (self(file)->owner->shouldFail(Op::Read))
        return SQLITE_IOERR_READ;
    sqlite3_file* r = self(file)->real;
    return r->pMethods->xRead(r, buffer, amount, offset);
}

int FaultVfs::write(sqlite3_file* file, const void* buffer, int amount, sqlite3_int64 offset)
{
    // The failed write never reaches the wrapped file, so nothing of it lands on disk.
    if (self(file)->owner->shouldFail(Op::Write))
        return SQLITE_IOERR_WRITE;
    sqlite3_file* r = self(file)->real;
    return r->pMethods->xWrite(r, buffer, amount, offset);
}

int FaultVfs::sync(sqlite3_file* file, int flags)
{
    if (self(file)->owner->shouldFail(Op::Sync))
        return SQLITE_IOERR_FSYNC;
    sqlite3_file* r = self(file)->real;
    return r->pMethods->xSync(r, flags);
}

// Truncation is not among the calls that can be armed; it always goes through.
int FaultVfs::truncate(sqlite3_file* file, sqlite3_int64 size)
{
    sqlite3_file* r = self(file)->real;
    return r->pMethods->xTruncate(r, size);
}
int FaultVfs::fileSize(sqlite3_file* file, sqlite3_int64* size)
{
    sqlite3_file* r = self(file)->real;
    return r->pMethods->xFileSize(r, size);
}
int FaultVfs::lock(sqlite3_file* file, int level)
{
    sqlite3_file* r = self(file)->real;
    return r->pMethods->xLock(r, level);
}
int FaultVfs::unlock(sqlite3_file* file, int level)
{
    sqlite3_file* r = self(file)->real;
    return r->pMethods->xUnlock(r, level);
}
int FaultVfs::checkReservedLock(sqlite3_file* file, int* result)
{
    sqlite3_file* r = self(file)->real;
    return r->pMethods->xCheckReservedLock(r, result);
}
int FaultVfs::fileControl(sqlite3_file* file, int op, void* arg)
{
    sqlite3_file* r = self(file)->real;
    return r->pMethods->xFileControl(r, op, arg);
}
int FaultVfs::sectorSize(sqlite3_file* file)
{
    sqlite3_file* r = self(file)->real;
    return r->pMethods->xSectorSize(r);
}
int FaultVfs::deviceCharacteristics(sqlite3_file* file)
{
    sqlite3_file* r = self(file)->real;
    return r->pMethods->xDeviceCharacteristics(r);
}
int FaultVfs::shmMap(sqlite3_file* file, int region, int size, int extend, void volatile** out)
{
    sqlite3_file* r = self(file)->real;
    return r->pMethods->xShmMap(r, region, size, extend, out);
}
int FaultVfs::shmLock(sqlite3_file* file, int offset, int n, int flags)
{
    sqlite3_file* r = self(file)->real;
    return r->pMethods->xShmLock(r, offset, n, flags);
}
void FaultVfs::shmBarrier(sqlite3_file* file)
{
    sqlite3_file* r = self(file)->real;
    r->pMethods->xShmBarrier(r);
}
int FaultVfs::shmUnmap(sqlite3_file* file, int deleteFlag)
{
    sqlite3_file* r = self(file)->real;
    return r->pMethods->xShmUnmap(r, deleteFlag);
}

int FaultVfs::fetch(sqlite3_file* file, sqlite3_int64 offset, int amount, void** out)
{
    sqlite3_file* r = self(file)->real;
    const int rc = r->pMethods->xFetch(r, offset, amount, out);
    // A successful fetch with a non-null page means SQLite reads that page from memory, not
    // through read(), so an armed Read may never come. The count lets a test detect that.
    if (rc == SQLITE_OK && *out)
        ++self(file)->owner->mappedReads_;
    return rc;
}
int FaultVfs::unfetch(sqlite3_file* file, sqlite3_int64 offset, void* page)
{
    sqlite3_file* r = self(file)->real;
    // Releasing a mapped page is passed through and not counted.
    return r->pMethods->xUnfetch(r, offset, page);
}

} // namespace kestrum::testing
