/*
 * Turns a file's mode, or a path's own mode read with lstat, into a reason it is not an ordinary
 * file; empty when it is one.
 */
#include "platform/filekind.h"

#include <QFile>

#include <sys/stat.h>

namespace kestrum {

QString NotAFileReason(mode_t mode)
{
    if (S_ISREG(mode))
        return {};
    if (S_ISLNK(mode))
        return QStringLiteral("it is a symbolic link");
    if (S_ISDIR(mode))
        return QStringLiteral("it is a folder, not a file");
    if (S_ISFIFO(mode))
        return QStringLiteral("it is a named pipe, not a file");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("it is a device, not a file");
    if (S_ISSOCK(mode))
        return QStringLiteral("it is a socket, not a file");
    return QStringLiteral("it is not an ordinary file");
}

QString NotAFileReason(const QString& path)
{
    struct stat st {};
    // Any lstat failure, not only a missing path, gives empty, the same answer as for an ordinary
    // file.
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    return NotAFileReason(st.st_mode);
}

} // namespace kestrum
