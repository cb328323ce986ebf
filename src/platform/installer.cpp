#include "platform/installer.h"

#include "platform/error.h"
#include "platform/registry.h"
#include "platform/table.h"
#include "platform/textfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace kestrum::installer {

namespace {

FieldDef text(const char* name, int size) { return {QLatin1String(name), FieldType::ftString, size, {}, true}; }
FieldDef memo(const char* name) { return {QLatin1String(name), FieldType::ftMemo, 0, {}, true}; }

// Report rows put the company name, the report title and the date range into the first column, so it is wide.
QList<FieldDef> reportColumns(std::initializer_list<const char*> names)
{
    QList<FieldDef> fields;
    for (const char* name : names)
        fields.append(text(name, fields.isEmpty() ? 100 : 60));
    return fields;
}

QString dataHome()
{
    const QString xdg = qEnvironmentVariable("XDG_DATA_HOME");
    return xdg.isEmpty() ? QDir::homePath() + QStringLiteral("/.local/share") : xdg;
}

void makeDir(const QString& path)
{
    if (!QDir().mkpath(path))
        throw KestrumError(QStringLiteral("Cannot create the directory %1.").arg(path));
}

QString LauncherText(const QString& programDir, const QString& installDir)
{
    const QDir programs(programDir);
    // An installed program finds its icon in the prefix; elsewhere the icon theme is asked for it by name.
    const QString iconFile =
        programs.absoluteFilePath(QStringLiteral("../share/icons/hicolor/scalable/apps/kestrum.svg"));
    const QString icon = QFileInfo::exists(iconFile) ? QDir::cleanPath(iconFile) : QStringLiteral("kestrum");
    return QStringLiteral("[Desktop Entry]\nType=Application\nName=Kestrum\nComment=Time clock\nExec=%1\nPath=%2\n"
                          "Icon=%3\nTerminal=false\nCategories=Office;\n")
        .arg(quoteExecArgument(programs.absoluteFilePath(QStringLiteral("KestrumDesk"))), installDir, icon);
}

// Employees/KestrumExport and the launcher, pointing at the programs in programDir. The link is replaced in one
// rename, so the export tool is never missing.
void linkPrograms(const QString& programDir, const QString& installDir)
{
    const QString exportTool = QDir(programDir).absoluteFilePath(QStringLiteral("KestrumExport"));
    const QString exportLink = installDir + QStringLiteral("/Employees/KestrumExport");
    const QString newLink = exportLink + QStringLiteral(".new");
    QFile::remove(newLink);
    if (!QFile::link(exportTool, newLink) || ::rename(QFile::encodeName(newLink), QFile::encodeName(exportLink)) != 0) {
        QFile::remove(newLink);
        throw KestrumError(QStringLiteral("Cannot create %1.").arg(exportLink));
    }
    const QString launcher = LauncherPath();
    makeDir(QFileInfo(launcher).absolutePath());
    textfile::writeBytes(launcher, LauncherText(programDir, installDir).toUtf8());
}

QString registeredPath()
{
    return Registry().ReadString(QLatin1String(Registry::KestrumKey), QStringLiteral("InstallPath"));
}

void registerPath(const QString& dir)
{
    Registry().WriteString(QLatin1String(Registry::KestrumKey), QStringLiteral("InstallPath"), dir);
}

// The same directory, however it is written (a trailing "/", "..", a symbolic link on the way).
bool samePath(const QString& a, const QString& b)
{
    if (a.isEmpty() || b.isEmpty())
        return false;
    if (QDir::cleanPath(a) == QDir::cleanPath(b))
        return true;
    const QString canonical = QFileInfo(a).canonicalFilePath();
    return !canonical.isEmpty() && canonical == QFileInfo(b).canonicalFilePath();
}

} // namespace

QList<FieldDef> EmployeeFields()
{
    return {text("Name", 60),       text("Passcode", 10), text("Address", 60), text("City", 40),     text("State", 20),
            text("Zip", 10),        text("Wage", 12),     text("OWage", 12),   text("Title", 40),    text("SSN", 11),
            text("Department", 40), text("Schedule", 70), text("SchOn", 3),    text("Vacation", 10), text("Sick", 10),
            text("InOut", 13),      memo("Data"),         memo("VacSic")};
}

QList<TableLayout> Tables()
{
    return {
        // Punches look employees up by passcode, reports by name, and the clocked-in list reads the in-punches.
        {QStringLiteral("trkddx.db"),
         EmployeeFields(),
         {QStringLiteral("Passcode"), QStringLiteral("Name"), QStringLiteral("InOut,Name")}},
        {QStringLiteral("reportData.DB"),
         reportColumns({"Weekday", "Date", "Time", "Action", "Breaks", "Notes", "Hours"}),
         {}},
        {QStringLiteral("reportDataS.DB"),
         reportColumns({"Name", "SSN", "Vacation/Sick", "Overtime", "Regular", "-", "Total"}),
         {}},
        {QStringLiteral("reportDataAB.DB"),
         reportColumns({"Weekday", "Date", "Action", "Scheduled Time", "Actual Time", "Notes", "Hours"}),
         {}},
        {QStringLiteral("reportDataVS.DB"), reportColumns({"Weekday", "Date", "Type", "Amount"}), {}},
        {QStringLiteral("reportDataOT.DB"), reportColumns({"Name", "SSN", "Overtime"}), {}},
    };
}

QStringList NewOpt32Lines()
{
    QStringList lines(14, QStringLiteral("0"));
    lines[2].clear();
    for (int i = 4; i <= 7; ++i)
        lines[i] = QStringLiteral("1");
    lines[11] = QStringLiteral("3243");
    return lines;
}

QString LauncherPath() { return dataHome() + QStringLiteral("/applications/kestrum-desk.desktop"); }

QString RegisteredInstallation()
{
    const QString dir = registeredPath();
    return !dir.isEmpty() && QFileInfo::exists(dir + QStringLiteral("/opt32.dll")) ? dir : QString();
}

void LinkPrograms(const QString& programDir)
{
    const QString dir = RegisteredInstallation();
    if (dir.isEmpty())
        throw KestrumError(QStringLiteral("No Kestrum installation is registered."));
    linkPrograms(programDir, dir);
}

QStringList MissingParts(const QString& dir)
{
    QStringList missing;
    if (!QFileInfo(dir + QStringLiteral("/opt32.dll")).isFile())
        missing.append(QStringLiteral("opt32.dll"));
    if (!QFileInfo(dir + QStringLiteral("/Employees")).isDir()) {
        missing.append(QStringLiteral("Employees"));
        return missing;
    }
    for (const TableLayout& table : Tables()) {
        const QString relative = QStringLiteral("Employees/") + table.fileName;
        if (!QFileInfo(dir + QLatin1Char('/') + relative).isFile())
            missing.append(relative);
    }
    return missing;
}

Result Install(const Options& options)
{
    if (options.installDir.isEmpty())
        throw KestrumError(QStringLiteral("Give the directory to install Kestrum in."));
    const QString dir = QDir(options.installDir).absolutePath();
    const QString employees = dir + QStringLiteral("/Employees");
    QString registered;
    try {
        registered = registeredPath();
    } catch (const textfile::ReadError& error) {
        throw KestrumError(error.message() + QStringLiteral("; nothing was changed."));
    }
    const bool existing = QFileInfo::exists(dir + QStringLiteral("/opt32.dll")) || QFileInfo::exists(employees);
    if (existing) {
        // Registering half an installation would only move the failure to the next start.
        if (const QStringList missing = MissingParts(dir); !missing.isEmpty())
            throw KestrumError(QStringLiteral("%1 holds only part of a Kestrum installation (missing: %2); it was "
                                              "neither registered nor changed.")
                                   .arg(dir, missing.join(QStringLiteral(", "))));
        if (samePath(registered, dir))
            return {Outcome::AlreadyRegistered, dir};
    }
    if (!registered.isEmpty() && QFileInfo::exists(registered + QStringLiteral("/opt32.dll")) &&
        !options.replaceRegistration)
        throw KestrumError(
            QStringLiteral("Kestrum is already installed in %1, and that installation stays "
                           "registered; nothing was changed.\nTo register %2 in %3 instead, run: "
                           "KestrumSetup --replace-registration \"%3\"")
                .arg(registered, existing ? QStringLiteral("the installation") : QStringLiteral("a new installation"),
                     dir));

    if (existing) {
        registerPath(dir);
        return {Outcome::Registered, dir};
    }

    makeDir(employees);
    makeDir(dir + QStringLiteral("/Archive"));
    for (const TableLayout& table : Tables())
        Table::Create(employees + QLatin1Char('/') + table.fileName, table.fields, table.indexed);

    linkPrograms(options.programDir, dir);

    // Written last: a start-up finds a complete installation or none.
    textfile::writeLines(dir + QStringLiteral("/opt32.dll"), NewOpt32Lines(), textfile::Access::OwnerOnly);
    registerPath(dir);
    return {Outcome::LaidOut, dir};
}

} // namespace kestrum::installer
