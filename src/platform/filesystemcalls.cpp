#include "platform/filesystemcalls.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kestrum::filesystemcalls {

namespace {

std::atomic<bool> actAsFat{false};

int refuse(int error)
{
    errno = error;
    return -1;
}

int changeMode(int fd, mode_t mode) { return actAsFat ? refuse(ENOSYS) : ::fchmod(fd, mode); }

int renameExclusively(const char* from, const char* to)
{
    return actAsFat ? refuse(EINVAL) : ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE);
}

int hardLink(const char* from, const char* to) { return actAsFat ? refuse(EPERM) : ::link(from, to); }

} // namespace

int SetNewFileMode(int fd, mode_t mode)
{
    if (changeMode(fd, mode) == 0)
        return 0;
    // EPERM too: the program made the file, so only the file system can refuse to set its mode.
    if (errno == ENOSYS || errno == EOPNOTSUPP || errno == ENOTSUP || errno == EPERM)
        return 0;
    return -1;
}

int RenameNoReplace(const char* from, const char* to)
{
    if (renameExclusively(from, to) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return -1;
    // A hard link fails just as well when the name is taken.
    if (hardLink(from, to) == 0) {
        ::unlink(from);
        return 0;
    }
    if (errno != EPERM && errno != ENOSYS && errno != EOPNOTSUPP)
        return -1;
    struct stat st {};
    if (::lstat(to, &st) == 0)
        return refuse(EEXIST);
    if (errno != ENOENT)
        return -1;
    return ::rename(from, to);
}

void ActAsFatForTests(bool on) { actAsFat = on; }

} // namespace kestrum::filesystemcalls
