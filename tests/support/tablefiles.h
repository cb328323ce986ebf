#pragma once

#include <QString>
#include <QStringList>

namespace kestrum::testing {

// What may sit where a table should: a table of ours (write-ahead log), one whose journal mode was set back to
// a rollback journal, and files that hold no table of ours. The tables hold one record whose Name is
// "Summary Payroll".
enum class TableFile { Ours, RollbackJournal, Empty, Text, OtherDatabase };
void makeTableFile(TableFile kind, const QString& path);

// Adds an employee with only a name and a passcode to the employee table at the path.
void addEmployee(const QString& tablePath, const QString& name, const QString& passcode);

// Every file of the folder (not below it) with a digest of its bytes, so a test can prove nothing changed,
// journal files included.
QStringList folderSnapshot(const QString& dir);

} // namespace kestrum::testing
