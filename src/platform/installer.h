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
    QString programDir; // where KestrumDesk and KestrumExport are built
};

// Lays out a new installation and registers it as InstallPath. Refuses, with a message, to touch a directory
// that already holds an installation. Throws KestrumError.
void Install(const Options& options);

// The XDG launcher written for KestrumDesk.
QString LauncherPath();

} // namespace kestrum::installer
