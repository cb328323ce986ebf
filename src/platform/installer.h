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
    QString dir; // absolute
};

// Lays out a new installation and registers it as InstallPath. A directory that already holds a whole, sound
// installation (installcheck::Check) is only registered, none of its files touched. Refuses, with a message that
// names each fault and nothing changed: a directory that holds only part of an installation or a damaged one, a
// directory that is a file, cannot be read or is read-only, a registry that cannot be read, and taking the
// registration from another installation that still exists unless replaceRegistration is set. The whole run
// holds the RegistryLock, so of two runs the second sees what the first registered. Returns only when dir is
// the installation registered. Throws KestrumError.
Result Install(const Options& options);

// Points the registered installation's Employees/KestrumExport and the launcher at the programs in programDir
// (after the programs moved, say from a build tree to an installed prefix). Throws KestrumError.
void LinkPrograms(const QString& programDir);

// The XDG launcher written for KestrumDesk.
QString LauncherPath();

} // namespace kestrum::installer
