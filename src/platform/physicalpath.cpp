/*
 * Resolves an absolute path, one component at a time, to a path with no symbolic link in it. Each
 * link's target is spliced in front of the components still to go, and an absolute target restarts
 * from the root. Once a component cannot be examined or is not a folder, the rest is appended
 * unresolved. A later ".." then fails with that component's errno.
 */
#include "platform/physicalpath.h"

#include <QList>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace kestrum {

namespace {

// As many links as the kernel follows in one path.
constexpr int kMostLinks = 40;

std::optional<QByteArray> linkTarget(const QByteArray& path)
{
    // readlink does not say whether it truncated, so a result that fills the buffer is retried
    // with twice the room.
    QByteArray target(256, '\0');
    for (;;) {
        const ssize_t length = ::readlink(path.constData(), target.data(), static_cast<size_t>(target.size()));
        if (length < 0)
            return std::nullopt;
        if (length < target.size()) {
            target.truncate(length);
            return target;
        }
        target.resize(target.size() * 2);
    }
}

} // namespace

std::optional<QByteArray> PhysicalPath(const QByteArray& absolutePath)
{
    QList<QByteArray> rest = absolutePath.split('/');
    QByteArray done; // no link in it; empty for the root
    int unseen = 0;  // the errno of the first component that could not be followed, 0 while all could
    int links = 0;
    while (!rest.isEmpty()) {
        const QByteArray part = rest.takeFirst();
        if (part.isEmpty() || part == ".")
            continue;
        if (part == "..") {
            if (unseen != 0) {
                errno = unseen;
                return std::nullopt;
            }
            // Here ".." drops the last component of done: "/a/b" becomes "/a", and "/a" becomes
            // empty, the root.
            done.truncate(done.lastIndexOf('/') < 0 ? 0 : done.lastIndexOf('/'));
            continue;
        }
        const QByteArray next = done + '/' + part;
        struct stat st {};
        if (unseen != 0 || ::lstat(next.constData(), &st) != 0) {
            if (unseen == 0)
                unseen = errno;
            done = next;
            continue;
        }
        if (!S_ISLNK(st.st_mode)) {
            if (!S_ISDIR(st.st_mode))
                unseen = ENOTDIR;
            done = next;
            continue;
        }
        // Links are counted over the whole path, not per component, so the 41st link followed
        // fails with ELOOP.
        if (++links > kMostLinks) {
            errno = ELOOP;
            return std::nullopt;
        }
        const auto target = linkTarget(next);
        if (!target) {
            unseen = errno;
            done = next;
            continue;
        }
        if (target->startsWith('/'))
            done.clear();
        rest = target->split('/') + rest;
    }
    return done.isEmpty() ? QByteArray("/") : done;
}

} // namespace kestrum
