#pragma once

#include <QString>
#include <QtGlobal>
#include <map>
#include <utility>
#include <variant>

namespace kestrum {

// One lock descriptor per table file and process. Closing any descriptor of a file drops every POSIX lock
// the process holds on it, SQLite's included, so the descriptor stays open until the last Table on the file
// in this process has closed; opens inside the process are checked here, across processes by flock.
using LockKey = std::pair<quint64, quint64>;

class FileLocks {
public:
    static FileLocks& instance();

    // Returns the key to release with, or an error text.
    // A writing open never follows a symbolic link out of the table's folder.
    std::variant<LockKey, QString> acquire(const QString& fileName, bool exclusive, bool writes);

    // The lock's own descriptor, to look at the file through: opening and closing another one would drop
    // SQLite's locks on the file.
    int descriptor(LockKey key) const { return entries_.at(key).fd; }

    // True when no other open of the file exists, in this process or any other: the lock is then made
    // exclusive, and no one can open the file until it is released.
    bool takeAlone(LockKey key);

    void release(LockKey key);

private:
    struct Entry {
        int fd;
        int users;
        bool exclusive;
    };
    std::map<LockKey, Entry> entries_;
};

} // namespace kestrum
