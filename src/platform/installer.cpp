#include "platform/installer.h"

#include "platform/error.h"
#include "platform/installcheck.h"
#include "platform/registry.h"
#include "platform/table.h"
#include "platform/textfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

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

QString errnoText() { return QString::fromLocal8Bit(std::strerror(errno)); }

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

// Employees/KestrumExport, pointing at the export tool in programDir. The link is replaced in one rename, so the
// export tool is never missing.
void linkExportTool(const QString& programDir, const QString& installDir)
{
    const QString exportTool = QDir(programDir).absoluteFilePath(QStringLiteral("KestrumExport"));
    const QString exportLink = installDir + QStringLiteral("/Employees/KestrumExport");
    const QString newLink = exportLink + QStringLiteral(".new");
    QFile::remove(newLink);
    if (!QFile::link(exportTool, newLink) || ::rename(QFile::encodeName(newLink), QFile::encodeName(exportLink)) != 0) {
        QFile::remove(newLink);
        throw KestrumError(QStringLiteral("Cannot create %1.").arg(exportLink));
    }
}

void writeLauncher(const QString& programDir, const QString& installDir)
{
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

bool entryExists(const QString& path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

[[noreturn]] void refuseDir(const QString& dir, const QString& why)
{
    throw KestrumError(QStringLiteral("Cannot install Kestrum in %1: %2; nothing was changed.").arg(dir, why));
}

// Refuses a DIR the installation cannot live in, naming the cause. False when there is nothing at DIR yet.
bool usableDir(const QString& dir)
{
    struct stat st {};
    if (::stat(QFile::encodeName(dir).constData(), &st) != 0) {
        if (errno == ENOENT)
            return false;
        refuseDir(dir, errnoText());
    }
    if (const QString why = installcheck::FolderFault(dir); !why.isEmpty())
        refuseDir(dir, why);
    if (::faccessat(AT_FDCWD, QFile::encodeName(dir).constData(), W_OK, AT_EACCESS) != 0)
        refuseDir(dir, QStringLiteral("the folder is read-only (%1)").arg(errnoText()));
    return true;
}

// What a layout made, taken away again in reverse order when the run cannot finish: a refused run leaves
// nothing behind. Folders that were there before are never touched.
class MadeEntries {
public:
    ~MadeEntries()
    {
        for (auto it = made_.rbegin(); it != made_.rend(); ++it) {
            if (QFileInfo(*it).isDir() && !QFileInfo(*it).isSymLink())
                QDir(*it).removeRecursively();
            else
                QFile::remove(*it);
        }
    }
    // Makes the folder and any missing folder above it.
    void makeFolder(const QString& path)
    {
        const QString parent = QFileInfo(path).absolutePath();
        if (parent != path && !entryExists(parent))
            makeFolder(parent);
        if (::mkdir(QFile::encodeName(path).constData(), 0777) != 0) {
            if (errno == EEXIST && QFileInfo(path).isDir())
                return;
            throw KestrumError(
                QStringLiteral("Cannot create the folder %1: %2; nothing was changed.").arg(path, errnoText()));
        }
        made_.push_back(path);
    }
    // A file in a folder that was there before.
    void add(const QString& path) { made_.push_back(path); }
    // The run is done: what it made stays.
    void keep() { made_.clear(); }

private:
    std::vector<QString> made_;
};

QString faultList(const std::vector<installcheck::Fault>& faults)
{
    QString list;
    for (const installcheck::Fault& fault : faults)
        list += QStringLiteral("\n  %1: %2").arg(fault.part, fault.why);
    return list;
}

// Another program that did not wait for the lock could have written the registry in between.
void confirmRegistered(const QString& dir)
{
    const QString now = registeredPath();
    if (!samePath(now, dir))
        throw KestrumError(QStringLiteral("The registration of %1 did not hold: the registry %2 now names \"%3\".")
                               .arg(dir, Registry::filePath(), now));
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
    linkExportTool(programDir, dir);
    writeLauncher(programDir, dir);
}

Result Install(const Options& options)
{
    if (options.installDir.isEmpty())
        throw KestrumError(QStringLiteral("Give the directory to install Kestrum in."));
    const QString dir = QDir(options.installDir).absolutePath();
    const QString employees = dir + QStringLiteral("/Employees");

    // Held until the run has registered or refused: a second run sees what this one registered.
    const RegistryLock lock;
    QString registered;
    try {
        registered = registeredPath();
    } catch (const textfile::ReadError& error) {
        throw KestrumError(error.message() + QStringLiteral("; nothing was changed."));
    }

    const bool existing = usableDir(dir) && (entryExists(dir + QStringLiteral("/opt32.dll")) || entryExists(employees));
    if (existing) {
        // Registering what the clock cannot start from would only move the failure to the next start.
        if (const auto faults = installcheck::Check(dir); !faults.empty())
            throw KestrumError(QStringLiteral("%1 does not hold a whole, sound Kestrum installation; it was neither "
                                              "registered nor changed:%2")
                                   .arg(dir, faultList(faults)));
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
        confirmRegistered(dir);
        return {Outcome::Registered, dir};
    }

    MadeEntries made;
    made.makeFolder(dir);
    made.makeFolder(employees);
    made.makeFolder(dir + QStringLiteral("/Archive"));
    for (const TableLayout& table : Tables())
        Table::Create(employees + QLatin1Char('/') + table.fileName, table.fields, table.indexed);
    linkExportTool(options.programDir, dir);
    // Written last: a start-up finds a complete installation or none.
    made.add(dir + QStringLiteral("/opt32.dll"));
    textfile::writeLines(dir + QStringLiteral("/opt32.dll"), NewOpt32Lines(), textfile::Access::OwnerOnly);
    if (const auto faults = installcheck::Check(dir); !faults.empty())
        throw KestrumError(
            QStringLiteral("The installation laid out in %1 failed its check and was taken away again:%2")
                .arg(dir, faultList(faults)));
    registerPath(dir);
    confirmRegistered(dir);
    made.keep();
    writeLauncher(options.programDir, dir);
    return {Outcome::LaidOut, dir};
}

} // namespace kestrum::installer
