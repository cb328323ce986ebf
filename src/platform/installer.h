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

// The parts of an installation that dir lacks, relative to it ("opt32.dll", "Employees/reportDataS.DB"); empty
// when it holds a whole one. The Archive directory and the export tool link are not counted: both are made again
// when needed.
QStringList MissingParts(const QString& dir);

enum class Outcome {
    LaidOut,           // a new installation was laid out and registered
    Registered,        // the installation already there was registered; none of its files changed
    AlreadyRegistered, // it was registered already; nothing changed
};

struct Result {
    Outcome outcome;
    QString dir; // absolute
};

// Lays out a new installation and registers it as InstallPath. A directory that already holds a whole
// installation is only registered, none of its files touched. Refuses, with a message and nothing changed, a
// directory that holds only part of one, and to take the registration from another installation that still
// exists unless replaceRegistration is set. Throws KestrumError.
Result Install(const Options& options);

// Points the registered installation's Employees/KestrumExport and the launcher at the programs in programDir
// (after the programs moved, say from a build tree to an installed prefix). Throws KestrumError.
void LinkPrograms(const QString& programDir);

// The XDG launcher written for KestrumDesk.
QString LauncherPath();

} // namespace kestrum::installer
