/*
 * One descriptor per file and process, found by device and inode: acquire either counts a further
 * shared open against an existing entry or opens, checks and flock-locks a new descriptor;
 * takeAlone turns a lone shared lock exclusive, and release closes the descriptor when its last
 * user goes.
 */
#include "platform/tablelocks.h"

#include "platform/filekind.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kestrum {

FileLocks& FileLocks::instance()
{
    static FileLocks locks;
    return locks;
}

std::variant<LockKey, QString> FileLocks::acquire(const QString& fileName, bool exclusive, bool writes)
{
    const QByteArray path = QFile::encodeName(fileName);
    struct stat st {};
    if ((writes ? ::lstat(path.constData(), &st) : ::stat(path.constData(), &st)) != 0)
        return QStringLiteral("the file does not exist");
    if (const QString notAFile = NotAFileReason(st.st_mode); !notAFile.isEmpty())
        return notAFile;
    // Device and inode, not the name: two paths to one file find the same entry.
    const LockKey key{static_cast<quint64>(st.st_dev), static_cast<quint64>(st.st_ino)};
    auto it = entries_.find(key);
    if (it != entries_.end()) {
        if (exclusive || it->second.exclusive)
            return QStringLiteral("it is in use");
        ++it->second.users;
        return key;
    }
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | (writes ? O_NOFOLLOW : 0));
    if (fd < 0)
        return errno == ELOOP ? NotAFileReason(S_IFLNK) : QString::fromLocal8Bit(std::strerror(errno));
    struct stat opened {};
    // The name may have been swapped between the stat and the open; the descriptor must be the
    // file that was checked.
    if (::fstat(fd, &opened) != 0 || opened.st_dev != st.st_dev || opened.st_ino != st.st_ino) {
        ::close(fd);
        return QStringLiteral("the file changed while it was opened");
    }
    if (::flock(fd, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
        ::close(fd);
        return QStringLiteral("it is in use by another program");
    }
    entries_[key] = {fd, 1, exclusive};
    return key;
}

bool FileLocks::takeAlone(LockKey key)
{
    const Entry& entry = entries_.at(key);
    // Fails while another open in this process shares the entry, or while another process's flock
    // keeps the upgrade from being granted at once.
    return entry.users == 1 && ::flock(entry.fd, LOCK_EX | LOCK_NB) == 0;
}

void FileLocks::release(LockKey key)
{
    auto it = entries_.find(key);
    if (it == entries_.end() || --it->second.users > 0)
        return;
    ::close(it->second.fd);
    entries_.erase(it);
}

} // namespace kestrum
