#pragma once

#include <QFile>
#include <QFileInfo>
#include <QString>
#include <sys/fsuid.h>
#include <unistd.h>

namespace kestrum::testing {

// Makes an existing file unreadable for the calling thread while the object lives. Its directory stays
// writable, so a writer that took the file for missing could still replace it. Root reads anything, so under
// root the thread's file-system identity becomes "nobody" for that time (a per-thread setting).
class UnreadableFile {
public:
    explicit UnreadableFile(const QString& path) : path_(path), oldMode_(QFile::permissions(path))
    {
        dir_ = QFileInfo(path).absolutePath();
        oldDirMode_ = QFile::permissions(dir_);
        const auto everyone = QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
        QFile::setPermissions(dir_, oldDirMode_ | everyone);
        QFile::setPermissions(path, QFileDevice::WriteOwner);
        if (::geteuid() == 0) {
            ::setfsuid(Nobody);
            ::setfsgid(Nobody);
            asNobody_ = true;
        }
    }
    ~UnreadableFile()
    {
        if (asNobody_) {
            ::setfsuid(0);
            ::setfsgid(0);
        }
        QFile::setPermissions(path_, oldMode_);
        QFile::setPermissions(dir_, oldDirMode_);
    }
    UnreadableFile(const UnreadableFile&) = delete;
    UnreadableFile& operator=(const UnreadableFile&) = delete;

private:
    static constexpr unsigned Nobody = 65534;
    QString path_;
    QString dir_;
    QFileDevice::Permissions oldMode_;
    QFileDevice::Permissions oldDirMode_;
    bool asNobody_ = false;
};

} // namespace kestrum::testing
