#include "platform/error.h"
#include "platform/installer.h"
#include "platform/instancelock.h"
#include "platform/registry.h"
#include "tempinstallation.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

#include <csignal>

namespace {

QString sqlite(const QString& db, const QString& sql)
{
    QProcess p;
    p.start(QStringLiteral("sqlite3"), {db, sql});
    p.waitForFinished(20000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

QByteArray treeDigest(const QString& dir)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    QDirIterator it(dir, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    QStringList files;
    while (it.hasNext())
        files.append(it.next());
    files.sort();
    for (const QString& f : files) {
        QFile file(f);
        file.open(QIODevice::ReadOnly);
        hash.addData(f.toUtf8());
        hash.addData(file.readAll());
    }
    return hash.result();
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

    QFile opt32(install.path(QStringLiteral("opt32.dll")));
    ASSERT_TRUE(opt32.open(QIODevice::ReadOnly));
    EXPECT_EQ(opt32.readAll(), QByteArray("0\r\n0\r\n\r\n0\r\n1\r\n1\r\n1\r\n1\r\n0\r\n0\r\n0\r\n3243\r\n0\r\n0\r\n"));
    EXPECT_EQ(opt32.permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), QFileDevice::Permissions());
    EXPECT_TRUE(QFileInfo(install.path(QStringLiteral("Archive"))).isDir());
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
    for (const Case& c : reports) {
        const QString db = employees + QLatin1Char('/') + QLatin1String(c.table);
        EXPECT_EQ(sqlite(db, QStringLiteral("SELECT group_concat(name, ',') FROM pragma_table_info('data')")),
                  QLatin1String(c.columns))
            << c.table;
        EXPECT_EQ(sqlite(db, QStringLiteral("SELECT count(*) FROM data")), QStringLiteral("0"));
    }
}

TEST(Installer, RefusesToOverwriteAnInstallation)
{
    kestrum::testing::TempInstallation install;
    const QByteArray before = treeDigest(install.dir());
    try {
        kestrum::installer::Install({install.dir(), kestrum::testing::binDir()});
        ADD_FAILURE() << "installed twice";
    } catch (const kestrum::KestrumError& e) {
        EXPECT_EQ(e.message(),
                  QStringLiteral("%1 already holds a Kestrum installation; it was left as it is.").arg(install.dir()));
    }
    EXPECT_EQ(treeDigest(install.dir()), before);
}

struct SetupRun {
    int exitCode;
    QString out;
    QString err;
};

SetupRun runSetup(const QStringList& arguments, const QString& workingDir)
{
    QProcess setup;
    setup.setWorkingDirectory(workingDir);
    setup.start(kestrum::testing::binDir() + QStringLiteral("/KestrumSetup"), arguments);
    setup.waitForFinished(60000);
    return {setup.exitCode(), QString::fromUtf8(setup.readAllStandardOutput()),
            QString::fromUtf8(setup.readAllStandardError())};
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

TEST(KestrumSetup, RefusesAnythingButOneDirectoryAndChangesNothing)
{
    kestrum::testing::TempEnvironment env;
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
    EXPECT_TRUE(runSetup({QStringLiteral("--help")}, work).out.contains(QLatin1String("--replace-registration")));
}

TEST(KestrumSetup, NeverTakesTheRegistrationFromAnInstallationThatExists)
{
    kestrum::testing::TempInstallation install;
    const QString other = install.root() + QStringLiteral("/Other");
    QDir().mkpath(other);
    writeUserNote(other);
    const QByteArray registry = fileBytes(install.registryPath());
    const QByteArray launcher = fileBytes(kestrum::installer::LauncherPath());
    const QByteArray installed = treeDigest(install.dir());
    const QByteArray otherBefore = treeDigest(other);

    const SetupRun refused = runSetup({other}, install.root());
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(refused.err, QStringLiteral("Kestrum is already installed in %1, and that installation stays registered; "
                                          "nothing was changed.\nTo register a new installation in %2 instead, run: "
                                          "KestrumSetup --replace-registration \"%2\"\n")
                               .arg(install.dir(), other));
    EXPECT_EQ(fileBytes(install.registryPath()), registry);
    EXPECT_EQ(fileBytes(kestrum::installer::LauncherPath()), launcher);
    EXPECT_EQ(treeDigest(install.dir()), installed);
    EXPECT_EQ(treeDigest(other), otherBefore);
    EXPECT_EQ(runSetup({QStringLiteral("--installed")}, install.root()).out, install.dir() + QLatin1Char('\n'));

    const SetupRun replaced = runSetup({QStringLiteral("--replace-registration"), other}, install.root());
    EXPECT_EQ(replaced.exitCode, 0) << replaced.err.toStdString();
    EXPECT_EQ(runSetup({QStringLiteral("--installed")}, install.root()).out, other + QLatin1Char('\n'));
    EXPECT_EQ(treeDigest(install.dir()), installed);
}

TEST(Installer, PointsTheRegisteredInstallationAtMovedPrograms)
{
    kestrum::testing::TempInstallation install;
    const QString programs = install.root() + QStringLiteral("/prefix/bin");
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
