#pragma once

#include "platform/fielddef.h"

#include <QList>
#include <QString>

namespace kestrum::installer {

struct TableLayout {
    QString fileName; // inside the Employees directory
    QList<FieldDef> fields;
    QStringList indexed;
};

QList<FieldDef> EmployeeFields();
// The employee table first, then the five report tables.
QList<TableLayout> Tables();
// The lines of a new opt32.dll: no password yet, every function protected, the clock server on port 3243.
QStringList NewOpt32Lines();

struct Options {
    QString installDir;
    QString programDir; // where KestrumDesk and KestrumExport are, built or installed
    // Register installDir even when InstallPath names another installation that still exists.
    bool replaceRegistration = false;
};

// The directory InstallPath names when it holds an installation (its opt32.dll is there), else empty.
QString RegisteredInstallation();

enum class Outcome {
    LaidOut,           // a new installation was laid out and registered
    Registered,        // the installation already there was registered; none of its files changed
    AlreadyRegistered, // it was registered already; nothing changed
};

struct Result {
    Outcome outcome;
    QString dir; // as registered: the name given, made absolute
    // Why the launcher could not be written, where the run meant to write it; empty when it was or was not due.
    QString launcherFault;
    bool launcherDue = false; // the run wrote, or meant to write, the launcher
};

// Lays out a new installation beside DIR and moves it in whole, then registers it as InstallPath and writes the
// launcher. DIR is registered by the name it was given, made absolute from the current folder's bytes; the files go to
// the folder that name leads to, every symbolic link in it followed, as the clock follows it. What a run for DIR that
// was cut short left beside it is finished first: a layout not yet whole is taken away, a whole one moved in. A
// directory that already holds a whole, sound installation (installcheck::Check) is only registered, none of its files
// touched, and gets the launcher if it has none. Refuses, with a message that names each fault and nothing changed: a
// name holding a control character, one that is not valid text (a relative DIR in a current folder whose name is not)
// or that the registry would not keep as it is (white space at its end), a name longer than the file system takes, a
// loop of links, a directory that holds any part of an installation but not a whole, sound one, a directory that is a
// file, cannot be read or is read-only, a registry that cannot be read or is read-only, and taking the registration
// from another installation that still exists unless replaceRegistration is set. A run that fails leaves the registry
// as it was. The whole run holds a lock on the folder that the folder DIR leads to is in, and the RegistryLock, so of
// two runs for the same folder, however each names it, or for the same registry the second sees what the first laid out
// and registered. Returns only when dir is the installation registered; a launcher that cannot be written is told in
// the result. Throws KestrumError.
Result Install(const Options& options);

// The directory a command-line argument names. Refuses, naming it with the bad bytes escaped, an argument that
// is not valid UTF-8, the encoding of file names: read as text it would name another directory. Throws
// KestrumError.
QString DirectoryArgument(const QByteArray& argument);

// Points the registered installation's Employees/KestrumExport and the launcher at the programs in programDir
// (after the programs moved, say from a build tree to an installed prefix). Throws KestrumError.
void LinkPrograms(const QString& programDir);

// The XDG launcher written for KestrumDesk.
QString LauncherPath();

} // namespace kestrum::installer
