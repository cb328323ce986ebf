#include "platform/instancelock.h"

#include <QDir>

#include <unistd.h>

namespace kestrum {

QString InstanceLock::lockPath(const QString& name)
{
    QString dir = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (dir.isEmpty())
        dir = QDir::tempPath() + QStringLiteral("/kestrum-") + QString::number(::getuid());
    QDir().mkpath(dir);
    return dir + QLatin1Char('/') + name + QStringLiteral(".lock");
}

InstanceLock::InstanceLock(const QString& name) : lock_(std::make_unique<QLockFile>(lockPath(name)))
{
    // Only a dead owner makes the lock stale, never its age: a time clock runs for months.
    lock_->setStaleLockTime(0);
}

InstanceLock::~InstanceLock() = default;

bool InstanceLock::tryLock() { return lock_->tryLock(0); }

void InstanceLock::unlock() { lock_->unlock(); }

} // namespace kestrum
