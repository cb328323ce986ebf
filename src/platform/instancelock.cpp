#include "platform/instancelock.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace kestrum {

namespace {

// Empty when the folder is a folder (not a link) of this user that only this user may use; otherwise why not.
// A missing folder is made so; one of this user's that no one else can write to (as older versions made it) is
// closed to others.
QString untrustedBecause(const QString& dir)
{
    const QByteArray name = QFile::encodeName(dir);
    if (::mkdir(name.constData(), S_IRWXU) != 0 && errno != EEXIST)
        return QStringLiteral("cannot be made (%1)").arg(QString::fromLocal8Bit(std::strerror(errno)));
    struct stat st {};
    if (::lstat(name.constData(), &st) != 0)
        return QStringLiteral("cannot be examined (%1)").arg(QString::fromLocal8Bit(std::strerror(errno)));
    if (S_ISLNK(st.st_mode))
        return QStringLiteral("is a symbolic link");
    if (!S_ISDIR(st.st_mode))
        return QStringLiteral("is not a folder");
    if (st.st_uid != ::getuid())
        return QStringLiteral("belongs to another user (user id %1)").arg(st.st_uid);
    const QString mode = QStringLiteral("%1").arg(st.st_mode & 07777, 4, 8, QLatin1Char('0'));
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return QStringLiteral("may be used by other users (mode %1)").arg(mode);
    if ((st.st_mode & (S_IRWXG | S_IRWXO)) != 0 && ::chmod(name.constData(), S_IRWXU) != 0)
        return QStringLiteral("cannot be closed to other users (mode %1)").arg(mode);
    return {};
}

} // namespace

QString InstanceLock::lockDirectory()
{
    const QString dir = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!dir.isEmpty())
        return dir;
    return QDir::tempPath() + QStringLiteral("/kestrum-") + QString::number(::getuid());
}

InstanceLock::InstanceLock(const QString& name)
{
    const QString dir = lockDirectory();
    if (const QString why = untrustedBecause(dir); !why.isEmpty()) {
        refusal_ = QStringLiteral("Kestrum cannot make sure that it runs only once: its lock folder %1 %2. It must be "
                                  "a folder of this user that no one else may use.")
                       .arg(dir, why);
        return;
    }
    lock_ = std::make_unique<QLockFile>(dir + QLatin1Char('/') + name + QStringLiteral(".lock"));
    // Only a dead owner makes the lock stale, never its age: a time clock runs for months.
    lock_->setStaleLockTime(0);
}

InstanceLock::~InstanceLock() = default;

bool InstanceLock::tryLock() { return lock_ && lock_->tryLock(0); }

void InstanceLock::unlock()
{
    if (lock_)
        lock_->unlock();
}

} // namespace kestrum
