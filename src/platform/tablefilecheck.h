#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <sys/stat.h>

struct sqlite3;

namespace kestrum {

// Whether a table file is still the file that was opened, judged from the file itself: the engine's page cache
// hides a file cut short or overwritten behind its back, and would copy its write-ahead log, the only copy of
// the latest changes, into the damaged file. One lstat, one fstat and one read of the 100-byte header.
class TableFileCheck {
public:
    struct Fault {
        enum Kind { Moved, NoHeader, Short, Touched, FoundDamaged } kind;
        QString text; // what is wrong, as a message says it
    };

    // `fd` is an open descriptor of the file that stays open while this lives (the table's lock descriptor).
    // Unless `followsLinks`, a path that has become a symbolic link is a fault.
    TableFileCheck(int fd, const QString& path, bool followsLinks);
    TableFileCheck(const TableFileCheck&) = delete;
    TableFileCheck& operator=(const TableFileCheck&) = delete;

    std::optional<Fault> Check() const;
    // Takes the file as it is now for a state only this process changes (an exclusive open): from then on, a
    // write by anyone else is a fault too.
    void Remember();
    // Checks the file before every commit of the connection, a fault turning the commit into a rollback, and
    // takes over its checkpoints, so the write-ahead log is only ever copied into a file that passes.
    void Guard(sqlite3* db);
    // After the engine found the file damaged it is a fault for good: what the log holds must not go into it.
    // True when this error is such damage.
    bool NoteEngineError(int code);
    // The fault that refused the last commit, as its message; once, then empty.
    QString TakeRefusal();
    // Where the changes not yet in the file wait, as the end of a message; empty when nothing waits.
    QString RecoveryNote() const;

private:
    static int beforeCommit(void* self);
    static int afterCommit(void* self, sqlite3* db, const char* schema, int walPages);

    struct Seen {
        timespec modified;
        timespec changed;
        QByteArray header;
    };
    int fd_;
    QString path_;
    bool followsLinks_;
    std::optional<Seen> seen_;
    QString refusal_;
    bool foundDamaged_ = false;
};

} // namespace kestrum
