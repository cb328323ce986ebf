#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace kestrum::installcheck {

// The checks of an installation's parts, made the same way by KestrumDesk's start-up and by KestrumSetup before
// it registers an installation that is already there. Each says why a part cannot serve, as a message says it
// ("it is a file, not a folder"), or nothing when it can.

// A folder of the installation: it must be there and open for listing, which is all the start-up asks.
QString FolderFault(const QString& path);
// The fields without which the programs refuse the table, in the order they ask for them: the employee table's
// are those the clock reads at start, a report table's are all its columns (a report writes each).
QStringList RequiredFields(const QString& tableFileName);
// A table file: an ordinary file, never a symbolic link, not empty, that opens as its table with its required
// fields. Not for a process that has the table open: it opens the file anew, and closing that descriptor would
// drop the locks the process holds on it.
QString TableFault(const QString& path, const QStringList& requiredFields);

// A file that is there but cannot be written by this user, who does not own it either; empty otherwise.
QString WriteFault(const QString& path);

struct Fault {
    QString part; // relative to the installation directory ("Employees/trkddx.db")
    QString why;
};

// The option file's faults the clock cannot start with: bytes that are not text, a clock server port that is not
// a whole number from 0 to 65535 (0 is the default port), a getting-started line that is not a whole number.
// Empty when it can serve.
QString Opt32ValuesFault(const QByteArray& bytes);

enum class Depth {
    // What the clock's start-up asks of an installation before it reads its option files: opt32.dll readable
    // and with sound values, the Employees folder writable, each table that is there writable. The table files
    // themselves the start-up judges when it opens them.
    Start,
    // All of the above and every table sound, the export tool's link and the Archive folder: what KestrumSetup
    // asks before it registers an installation.
    Whole,
};

// Every part of the installation in dir that keeps the clock from starting or working, in the order of the
// layout: opt32.dll, the Employees folder, the tables, the export tool's link and the Archive folder. The folders
// must also be writable, as the clock writes into each, and so must the tables (or be the user's own, whose mode
// the start-up makes writable). None when it is whole and sound. With Depth::Whole, not for KestrumDesk once it
// holds its employee table open.
std::vector<Fault> Check(const QString& dir, Depth depth = Depth::Whole);

} // namespace kestrum::installcheck
