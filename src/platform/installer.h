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
    // Register the new installation even when InstallPath names another one that still exists.
    bool replaceRegistration = false;
};

// The directory InstallPath names when it holds an installation (its opt32.dll is there), else empty.
QString RegisteredInstallation();

// Lays out a new installation and registers it as InstallPath. Refuses, with a message and nothing changed,
// to touch a directory that already holds an installation, and to take the registration from another
// installation that still exists unless replaceRegistration is set. Throws KestrumError.
void Install(const Options& options);

// Points the registered installation's Employees/KestrumExport and the launcher at the programs in programDir
// (after the programs moved, say from a build tree to an installed prefix). Throws KestrumError.
void LinkPrograms(const QString& programDir);

// The XDG launcher written for KestrumDesk.
QString LauncherPath();

} // namespace kestrum::installer
