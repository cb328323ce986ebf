#pragma once

#include "asnobody.h"

#include <QFile>
#include <QFileInfo>
#include <QString>
#include <optional>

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
        nobody_.emplace();
    }
    ~UnreadableFile()
    {
        nobody_.reset();
        QFile::setPermissions(path_, oldMode_);
        QFile::setPermissions(dir_, oldDirMode_);
    }
    UnreadableFile(const UnreadableFile&) = delete;
    UnreadableFile& operator=(const UnreadableFile&) = delete;

private:
    QString path_;
    QString dir_;
    QFileDevice::Permissions oldMode_;
    QFileDevice::Permissions oldDirMode_;
    std::optional<AsNobody> nobody_;
};

} // namespace kestrum::testing
