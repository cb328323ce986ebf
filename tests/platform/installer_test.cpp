/*
 * Tests the installer library and the KestrumSetup program end to end. It covers the layout a
 * fresh installation gets, how a registration is kept, made or replaced, which command lines are
 * refused, repointing at moved programs, and the single-instance lock. Databases are read with the
 * sqlite3 command-line tool. Setup runs as a separate process through runSetup. A TreeCopy
 * snapshots a tree so changes() can be compared with unchanged after setup runs.
 */
#include "platform/error.h"
#include "platform/installer.h"
#include "platform/instancelock.h"
#include "platform/registry.h"
#include "setupprocess.h"
#include "tempinstallation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

namespace {

using kestrum::testing::runSetup;
using kestrum::testing::SetupRun;
using kestrum::testing::TreeCopy;
using kestrum::testing::unchanged;

// Runs one statement through sqlite3, waiting up to twenty seconds, and returns trimmed standard
// output. A tool that fails or prints nothing yields an empty string, which then fails the
// caller's comparison.
QString sqlite(const QString& db, const QString& sql)
{
    QProcess p;
    p.start(QStringLiteral("sqlite3"), {db, sql});
    p.waitForFinished(20000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// A file of the user's own in a directory that is to become an installation.
void writeUserNote(const QString& dir)
{
    QFile note(dir + QStringLiteral("/note.txt"));
    note.open(QIODevice::WriteOnly);
    note.write("mine\n");
}

TEST(Installer, LaysOutAFullInstallation)
{
    kestrum::testing::TempInstallation install;
    const QString employees = install.employeesDir();

    // The file's exact bytes are compared, and group and others must not be able to read it.
    QFile opt32(install.path(QStringLiteral("opt32.dll")));
    ASSERT_TRUE(opt32.open(QIODevice::ReadOnly));
    EXPECT_EQ(opt32.readAll(), QByteArray("0\r\n0\r\n\r\n0\r\n1\r\n1\r\n1\r\n1\r\n0\r\n0\r\n0\r\n3243\r\n0\r\n0\r\n"));
    EXPECT_EQ(opt32.permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), QFileDevice::Permissions());
    EXPECT_TRUE(QFileInfo(install.path(QStringLiteral("Archive"))).isDir());
    // KestrumExport in the employee directory is a symlink to the built program rather than a
    // copy. That is what LinkPrograms repoints in the test further down.
    EXPECT_EQ(QFileInfo(employees + QStringLiteral("/KestrumExport")).symLinkTarget(),
              kestrum::testing::binDir() + QStringLiteral("/KestrumExport"));
    EXPECT_TRUE(QFileInfo::exists(kestrum::installer::LauncherPath()));
    EXPECT_EQ(kestrum::Registry().ReadString(QStringLiteral("software\\KestrumDesk"), QStringLiteral("InstallPath")),
              install.dir());

    const char* cols = "SELECT group_concat(name || ':' || type, ',') FROM pragma_table_info('data')";
    EXPECT_EQ(sqlite(employees + QStringLiteral("/trkddx.db"), QLatin1String(cols)),
              QStringLiteral("Name:VARCHAR(60),Passcode:VARCHAR(10),Address:VARCHAR(60),City:VARCHAR(40),"
                             "State:VARCHAR(20),Zip:VARCHAR(10),Wage:VARCHAR(12),OWage:VARCHAR(12),"
                             "Title:VARCHAR(40),SSN:VARCHAR(11),Department:VARCHAR(40),Schedule:VARCHAR(70),"
                             "SchOn:VARCHAR(3),Vacation:VARCHAR(10),Sick:VARCHAR(10),InOut:VARCHAR(13),"
                             "Data:TEXT,VacSic:TEXT"));
    struct Case {
        const char* table;
        const char* columns;
    } reports[] = {
        {"reportData.DB", "Weekday,Date,Time,Action,Breaks,Notes,Hours"},
        {"reportDataS.DB", "Name,SSN,Vacation/Sick,Overtime,Regular,-,Total"},
        {"reportDataAB.DB", "Weekday,Date,Action,Scheduled Time,Actual Time,Notes,Hours"},
        {"reportDataVS.DB", "Weekday,Date,Type,Amount"},
        {"reportDataOT.DB", "Name,SSN,Overtime"},
    };
    // Each report database must have these columns and no rows.
    for (const Case& c : reports) {
        const QString db = employees + QLatin1Char('/') + QLatin1String(c.table);
        EXPECT_EQ(sqlite(db, QStringLiteral("SELECT group_concat(name, ',') FROM pragma_table_info('data')")),
                  QLatin1String(c.columns))
            << c.table;
        EXPECT_EQ(sqlite(db, QStringLiteral("SELECT count(*) FROM data")), QStringLiteral("0"));
    }
}

TEST(Installer, LeavesTheRegisteredInstallationAsItIsHoweverItsDirectoryIsWritten)
{
    kestrum::testing::TempInstallation install;
    // The snapshot covers the whole root, so the registry and the launcher are checked too.
    const QString link = install.root() + QStringLiteral("/link");
    ASSERT_TRUE(QFile::link(install.dir(), link));
    const TreeCopy before(install.root());
    // Four spellings of the registered directory: plain, with a trailing slash, through a
    // subdirectory and "..", and through a symlink. Each must resolve to the registered one and
    // change nothing.
    for (const QString& spelling :
         {install.dir(), install.dir() + QLatin1Char('/'), install.dir() + QStringLiteral("/Employees/.."), link}) {
        const kestrum::installer::Result result = kestrum::installer::Install({spelling, kestrum::testing::binDir()});
        EXPECT_EQ(result.outcome, kestrum::installer::Outcome::AlreadyRegistered) << spelling.toStdString();
        EXPECT_EQ(before.changes(), unchanged) << spelling.toStdString();
    }
}

// Reporting "(missing)" for a file that cannot be opened lets an absent file compare as its own
// value.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

TEST(KestrumSetup, RefusesAnythingButOneDirectoryAndChangesNothing)
{
    kestrum::testing::TempEnvironment env;
    // Every case runs in an empty work directory, and afterwards the directory must still be empty
    // with no registry file or launcher. The exit codes are 0 for help and version, 2 for a usage
    // error, and 1 when nothing is registered.
    const QString work = env.root() + QStringLiteral("/work");
    QDir().mkpath(work);
    const QString usage = QStringLiteral("Usage: KestrumSetup [options] DIRECTORY");
    struct Case {
        QStringList arguments;
        int exitCode;
        QString out; // the start of standard output
        QString err; // the start of standard error
    } cases[] = {
        {{QStringLiteral("--help")}, 0, usage, {}},
        {{QStringLiteral("-h")}, 0, usage, {}},
        {{QStringLiteral("--version")}, 0, QStringLiteral("KestrumSetup 1.0\n"), {}},
        {{QStringLiteral("one"), QStringLiteral("two")}, 2, {}, QStringLiteral("Give only one directory.\n\n") + usage},
        {{}, 2, {}, QStringLiteral("Give one directory.\n\n") + usage},
        {{QStringLiteral("--bogus"), QStringLiteral("one")},
         2,
         {},
         QStringLiteral("Unknown option 'bogus'.\n\n") + usage},
        {{QStringLiteral("--installed"), QStringLiteral("one")},
         2,
         {},
         QStringLiteral("--installed takes nothing else.")},
        {{QStringLiteral("--installed")}, 1, {}, {}},
        {{QStringLiteral("--link-programs"), QStringLiteral("--installed")},
         2,
         {},
         QStringLiteral("--installed takes nothing else.")},
        {{QStringLiteral("--link-programs")}, 1, {}, QStringLiteral("No Kestrum installation is registered.\n")},
    };
    // Output is compared by prefix so the usage text can grow. An empty expectation requires the
    // stream to be empty.
    for (const Case& c : cases) {
        const SetupRun run = runSetup(c.arguments, work);
        const QString name = c.arguments.join(QLatin1Char(' '));
        EXPECT_EQ(run.exitCode, c.exitCode) << name.toStdString();
        EXPECT_TRUE(c.out.isEmpty() ? run.out.isEmpty() : run.out.startsWith(c.out)) << run.out.toStdString();
        EXPECT_TRUE(c.err.isEmpty() ? run.err.isEmpty() : run.err.startsWith(c.err)) << run.err.toStdString();
        EXPECT_EQ(QDir(work).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList())
            << name.toStdString();
        EXPECT_FALSE(QFileInfo::exists(env.registryPath())) << name.toStdString();
        EXPECT_FALSE(QFileInfo::exists(kestrum::installer::LauncherPath())) << name.toStdString();
    }
    const QString help = runSetup({QStringLiteral("--help")}, work).out;
    EXPECT_TRUE(help.contains(QLatin1String("--replace-registration")));
    EXPECT_TRUE(help.contains(QLatin1String("When DIRECTORY already holds an installation, it only registers it")));
}

TEST(KestrumSetup, NeverTakesTheRegistrationFromAnInstallationThatExists)
{
    kestrum::testing::TempInstallation install;
    const QString other = install.root() + QStringLiteral("/Other");
    QDir().mkpath(other);
    writeUserNote(other);
    const QByteArray registry = fileBytes(install.registryPath());
    const QByteArray launcher = fileBytes(kestrum::installer::LauncherPath());
    const TreeCopy installed(install.dir());
    const TreeCopy otherBefore(other);

    // Setting up a second directory while an installation is registered exits with 1 and names
    // both directories. The registry bytes, the launcher bytes and both trees must be unchanged.
    const SetupRun refused = runSetup({other}, install.root());
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(refused.err, QStringLiteral("Kestrum is already installed in %1, and that installation stays registered; "
                                          "nothing was changed.\nTo register a new installation in %2 instead, run: "
                                          "KestrumSetup --replace-registration \"%2\"\n")
                               .arg(install.dir(), other));
    EXPECT_EQ(fileBytes(install.registryPath()), registry);
    EXPECT_EQ(fileBytes(kestrum::installer::LauncherPath()), launcher);
    EXPECT_EQ(installed.changes(), unchanged);
    EXPECT_EQ(otherBefore.changes(), unchanged);
    EXPECT_EQ(runSetup({QStringLiteral("--installed")}, install.root()).out, install.dir() + QLatin1Char('\n'));

    // With --replace-registration, --installed afterwards prints Other, and the first
    // installation's files are left as they were.
    const SetupRun replaced = runSetup({QStringLiteral("--replace-registration"), other}, install.root());
    EXPECT_EQ(replaced.exitCode, 0) << replaced.err.toStdString();
    EXPECT_EQ(runSetup({QStringLiteral("--installed")}, install.root()).out, other + QLatin1Char('\n'));
    EXPECT_EQ(installed.changes(), unchanged);
}

// A registration lost with a user profile, or left naming a directory that is gone, is made again for the
// installation already there, none of whose files changes.
TEST(KestrumSetup, RegistersAnInstallationAlreadyThereWithoutChangingAFile)
{
    // %1 is DIR, %2 another installation, %3 a directory that is gone.
    const auto registration = [](const char* installPath) {
        // The install path is a placeholder such as "%1", filled in per case by expand. The Ports
        // section lets the cases show whether the rest of the registry is kept.
        return QStringLiteral("[software\\KestrumDesk]\r\nInstallPath=%1\r\n[software\\KestrumDesk\\Ports]\r\n"
                              "COM1=/dev/ttyACM0\r\n")
            .arg(QLatin1String(installPath));
    };
    // An empty registryBefore means no registry file is written. As registryAfter it means the
    // file must stay absent, which fileBytes reports as "(missing)".
    const QString lost; // no registry file at all
    const QString onDir = registration("%1"), onOther = registration("%2"), onGone = registration("%3");
    const QString registered =
        QStringLiteral("The Kestrum installation in %1 is now registered; none of its files was changed.\n");
    const QString alreadyRegistered =
        QStringLiteral("The Kestrum installation in %1 is already registered; nothing was changed.\n");
    const QString taken = QStringLiteral(
        "Kestrum is already installed in %2, and that installation stays registered; nothing was changed.\n"
        "To register the installation in %1 instead, run: KestrumSetup --replace-registration \"%1\"\n");
    const QString partial = QStringLiteral(
        "%1 does not hold a whole, sound Kestrum installation; it was neither registered nor changed:%4\n");
    struct Case {
        const char* name;
        QString registryBefore;
        bool replace;
        QStringList removed; // parts taken out of DIR beforehand
        int exitCode;
        QString out;
        QString err; // %4 lists what is missing, a line each
        QString registryAfter;
    } cases[] = {
        {"nothing registered",
         lost,
         false,
         {},
         0,
         registered,
         {},
         QStringLiteral("[software\\KestrumDesk]\r\nInstallPath=%1\r\n")},
        {"the registered directory is gone", onGone, false, {}, 0, registered, {}, onDir},
        {"another installation is registered", onOther, false, {}, 1, {}, taken, onOther},
        {"another installation is registered, replaced", onOther, true, {}, 0, registered, {}, onDir},
        {"already registered", onDir, false, {}, 0, alreadyRegistered, {}, onDir},
        {"already registered, replace asked for", onDir, true, {}, 0, alreadyRegistered, {}, onDir},
        {"a report table is missing", lost, false, {QStringLiteral("Employees/reportDataS.DB")}, 1, {}, partial, lost},
        {"opt32.dll is missing", onGone, true, {QStringLiteral("opt32.dll")}, 1, {}, partial, onGone},
        {"the employee directory is missing", onDir, false, {QStringLiteral("Employees")}, 1, {}, partial, onDir},
    };
    // Each case gets a fresh installation at DIR and a second one at Other, so "another
    // installation" always names a real one.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kestrum::testing::TempInstallation install;
        const QString dir = install.dir();
        const QString other = install.root() + QStringLiteral("/Other");
        kestrum::installer::Install({other, kestrum::testing::binDir(), true});
        // Empty text stays empty so it keeps its "no file" meaning. %4 becomes one indented line
        // per removed part; for example, {"opt32.dll"} gives "\n  opt32.dll: missing".
        const auto expand = [&](const QString& text) {
            return text.isEmpty()
                       ? text
                       : QString(text)
                             .replace(QLatin1String("%1"), dir)
                             .replace(QLatin1String("%2"), other)
                             .replace(QLatin1String("%3"), install.root() + QStringLiteral("/Gone"))
                             .replace(QLatin1String("%4"), QStringLiteral("\n  ") +
                                                               c.removed.join(QStringLiteral(": missing\n  ")) +
                                                               QStringLiteral(": missing"));
        };
        // Data of its own in each installation, beside the tables as laid out.
        sqlite(install.employeesDir() + QStringLiteral("/trkddx.db"),
               QStringLiteral("INSERT INTO data (Name, Passcode, InOut, Data) VALUES "
                              "('Ann Lee', '1234', 'In', '1/5/2024 8:00 AM In')"));
        // A row of its own in the employee database means any rebuild of the tables would show up
        // in the snapshot.
        ASSERT_EQ(
            sqlite(install.employeesDir() + QStringLiteral("/trkddx.db"), QStringLiteral("SELECT count(*) FROM data")),
            QStringLiteral("1"));
        writeUserNote(other);
        // A directory part is removed with its contents, and a file part is simply deleted.
        for (const QString& part : c.removed)
            ASSERT_TRUE(QFileInfo(install.path(part)).isDir() ? QDir(install.path(part)).removeRecursively()
                                                              : QFile::remove(install.path(part)));
        // The registry is cleared first and written back only when the case has one. Even an
        // already-registered case therefore starts from exactly the text it names.
        QFile::remove(install.registryPath());
        if (!c.registryBefore.isEmpty()) {
            QFile registry(install.registryPath());
            ASSERT_TRUE(registry.open(QIODevice::WriteOnly));
            registry.write(expand(c.registryBefore).toUtf8());
        }
        // Both installations, the launcher and the rest of this home; only the registry may change.
        const TreeCopy home(install.root(), {QStringLiteral("registry.ini"), QStringLiteral("registry.ini.lock")});

        QStringList arguments{dir};
        if (c.replace)
            arguments.prepend(QStringLiteral("--replace-registration"));
        const SetupRun run = runSetup(arguments, install.root());
        // Traces: with a gone directory registered, setup registers DIR and the Ports section
        // survives (onDir). With nothing registered, only InstallPath is written. A missing part
        // leaves the registry exactly as it was before.
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_EQ(run.out.toStdString(), expand(c.out).toStdString());
        EXPECT_EQ(run.err.toStdString(), expand(c.err).toStdString());
        EXPECT_EQ(home.changes(), unchanged);
        const QString registryAfter = expand(c.registryAfter);
        EXPECT_EQ(fileBytes(install.registryPath()).toStdString(),
                  registryAfter.isEmpty() ? "(missing)" : registryAfter.toStdString());
    }
}

TEST(Installer, PointsTheRegisteredInstallationAtMovedPrograms)
{
    kestrum::testing::TempInstallation install;
    const QString programs = install.root() + QStringLiteral("/prefix/bin");
    // LinkPrograms repoints the export symlink and the launcher's Exec line at the new program
    // directory. No temporary ".new" link may be left behind.
    kestrum::installer::LinkPrograms(programs);
    EXPECT_EQ(QFileInfo(install.employeesDir() + QStringLiteral("/KestrumExport")).symLinkTarget(),
              programs + QStringLiteral("/KestrumExport"));
    EXPECT_TRUE(fileBytes(kestrum::installer::LauncherPath())
                    .contains(QStringLiteral("\nExec=\"%1/KestrumDesk\"\n").arg(programs).toUtf8()));
    EXPECT_FALSE(QFileInfo::exists(install.employeesDir() + QStringLiteral("/KestrumExport.new")));
}

TEST(InstanceLock, OneHolderAtATimeAndADeadHolderIsTakenOver)
{
    kestrum::testing::TempEnvironment env;
    QProcess other;
    // The helper process takes the lock and prints "locked". Waiting for that line ensures the
    // lock is held before tryLock is tried here.
    other.start(kestrum::testing::helperPath(), {QStringLiteral("lock"), QStringLiteral("KestrumTest")});
    ASSERT_TRUE(other.waitForReadyRead(20000));
    ASSERT_EQ(other.readLine().trimmed(), QByteArray("locked"));

    kestrum::InstanceLock mine(QStringLiteral("KestrumTest"));
    EXPECT_FALSE(mine.tryLock());

    ::kill(static_cast<pid_t>(other.processId()), SIGKILL);
    other.waitForFinished(10000);
    EXPECT_TRUE(mine.tryLock());
}

} // namespace
