/*
 * Checks that the table file is still the one opened and still whole, and stops a commit from
 * reaching it when it is not. Check compares the path with the open descriptor, tests the header's
 * page size against the file length, and, once Remember has stored a baseline, compares the file
 * times and header bytes with it. Guard runs Check before each commit and before each checkpoint.
 * A refused commit's text waits until TakeRefusal. Damage reported through NoteEngineError stays
 * set for good.
 */
#include "platform/tablefilecheck.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <sqlite3.h>
#include <unistd.h>
#include <utility>

namespace kestrum {

namespace {

constexpr int kHeaderSize = 100;
// The engine's own threshold for copying the write-ahead log into the file.
constexpr int kCheckpointPages = 1000;

// Reads size bytes at `at` as a big-endian number: bytes 0x10 0x00 give 4096. Check calls it only
// after confirming the header holds all 100 bytes.
quint32 bigEndian(const QByteArray& bytes, int at, int size)
{
    quint32 value = 0;
    for (int i = 0; i < size; ++i)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

bool sameTime(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

QByteArray readHeader(int fd)
{
    QByteArray header(kHeaderSize, '\0');
    const ssize_t n = ::pread(fd, header.data(), kHeaderSize, 0);
    // A failed or short read leaves a shorter or empty array, which Check reports as a damaged or
    // missing header.
    header.resize(n > 0 ? n : 0);
    return header;
}

} // namespace

TableFileCheck::TableFileCheck(int fd, const QString& path, bool followsLinks)
    : fd_(fd), path_(path), followsLinks_(followsLinks)
{}

std::optional<TableFileCheck::Fault> TableFileCheck::Check() const
{
    // Once the engine has reported damage, this verdict comes before every other test and is never
    // cleared.
    if (foundDamaged_)
        return Fault{Fault::FoundDamaged, QStringLiteral("the database engine found it damaged")};
    struct stat named {};
    const QByteArray name = QFile::encodeName(path_);
    // Without following links, a link placed at the path is examined itself and caught below; with
    // followsLinks_ only its target is compared.
    if ((followsLinks_ ? ::stat(name.constData(), &named) : ::lstat(name.constData(), &named)) != 0)
        return Fault{Fault::Moved, errno == ENOENT ? QStringLiteral("the file is gone")
                                                   : QString::fromLocal8Bit(std::strerror(errno))};
    if (S_ISLNK(named.st_mode))
        return Fault{Fault::Moved, QStringLiteral("its name now leads to a symbolic link")};
    struct stat opened {};
    if (::fstat(fd_, &opened) != 0)
        return Fault{Fault::Moved, QString::fromLocal8Bit(std::strerror(errno))};
    // A rename or a replacement of the file changes the device or inode, so a match means the name
    // still leads to the opened file.
    if (named.st_dev != opened.st_dev || named.st_ino != opened.st_ino)
        return Fault{Fault::Moved, QStringLiteral("another file has taken its place")};

    const QByteArray header = readHeader(fd_);
    if (header.size() < kHeaderSize || !header.startsWith(QByteArrayView("SQLite format 3\0", 16)))
        return Fault{Fault::NoHeader, opened.st_size == 0 ? QStringLiteral("it is empty")
                                                          : QStringLiteral("its header is damaged")};
    const quint32 storedPageSize = bigEndian(header, 16, 2);
    // A stored 1 stands for 65536, which does not fit in two bytes; a size such as 1000, being no
    // power of two, is refused.
    const qint64 pageSize = storedPageSize == 1 ? 65536 : storedPageSize;
    if (pageSize < 512 || (pageSize & (pageSize - 1)) != 0)
        return Fault{Fault::NoHeader, QStringLiteral("its header is damaged")};
    // The page count in the header holds while the change counter matches the number that vouches for it.
    if (bigEndian(header, 24, 4) == bigEndian(header, 92, 4)) {
        // For example, 10 pages of 4096 bytes need 40960 bytes, so a 32768-byte file is reported
        // Short.
        const qint64 needed = static_cast<qint64>(bigEndian(header, 28, 4)) * pageSize;
        if (opened.st_size < needed)
            return Fault{Fault::Short, QStringLiteral("it is %1 bytes long, shorter than the %2 bytes of its pages")
                                           .arg(opened.st_size)
                                           .arg(needed)};
    }
    // This test runs only after Remember; any change to either time or to the header since then
    // counts as an outside write.
    if (seen_ && (!sameTime(seen_->modified, opened.st_mtim) || !sameTime(seen_->changed, opened.st_ctim) ||
                  seen_->header != header))
        return Fault{Fault::Touched, QStringLiteral("another program has written to it")};
    return std::nullopt;
}

void TableFileCheck::Remember()
{
    struct stat st {};
    if (::fstat(fd_, &st) != 0)
        return;
    seen_ = Seen{st.st_mtim, st.st_ctim, readHeader(fd_)};
}

void TableFileCheck::Guard(sqlite3* db)
{
    sqlite3_commit_hook(db, &TableFileCheck::beforeCommit, this);
    sqlite3_wal_hook(db, &TableFileCheck::afterCommit, this);
}

int TableFileCheck::beforeCommit(void* self)
{
    auto* check = static_cast<TableFileCheck*>(self);
    const auto fault = check->Check();
    if (!fault)
        return 0;
    check->refusal_ = QStringLiteral("the table file is no longer as Kestrum left it: %1. Nothing was written")
                          .arg(fault->text) +
                      check->RecoveryNote();
    // A nonzero return makes the engine turn the commit into a rollback.
    return 1;
}

// In place of the engine's own checkpoint after a commit, with the file checked first: a log that cannot go
// into the file stays beside it.
int TableFileCheck::afterCommit(void* self, sqlite3* db, const char* schema, int walPages)
{
    auto* check = static_cast<TableFileCheck*>(self);
    // A small log, or a file that fails Check, is left as it is; the commit itself still stands.
    if (walPages < kCheckpointPages || check->Check())
        return SQLITE_OK;
    sqlite3_wal_checkpoint_v2(db, schema, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    // The checkpoint writes the file, which moves its times and header, so the baseline is
    // refreshed to keep the next Check from reporting Touched.
    if (check->seen_)
        check->Remember();
    return SQLITE_OK;
}

bool TableFileCheck::NoteEngineError(int code)
{
    // Extended codes keep their primary code in the low byte, so every variant of corrupt or
    // not-a-database counts.
    const int primary = code & 0xFF;
    const bool damage = primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
    foundDamaged_ = foundDamaged_ || damage;
    return damage;
}

// The text is handed over once; a second call returns empty.
QString TableFileCheck::TakeRefusal() { return std::exchange(refusal_, QString()); }

QString TableFileCheck::RecoveryNote() const
{
    const QString wal = path_ + QStringLiteral("-wal");
    struct stat st {};
    if (::stat(QFile::encodeName(wal).constData(), &st) != 0 || st.st_size == 0)
        return {};
    return QStringLiteral(". The changes not yet in the file are kept in %1 for recovery").arg(wal);
}

} // namespace kestrum
