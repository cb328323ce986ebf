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

struct Fault {
    QString part; // relative to the installation directory ("Employees/trkddx.db")
    QString why;
};

// Every part of the installation in dir that keeps the clock from starting or working, in the order of the
// layout: opt32.dll, the Employees folder, the tables, the export tool's link and the Archive folder. The folders
// must also be writable, as the clock writes into each. None when it is whole and sound. Not for KestrumDesk
// itself, which holds its employee table open.
std::vector<Fault> Check(const QString& dir);

} // namespace kestrum::installcheck
