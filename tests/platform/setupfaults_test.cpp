#include "helperprocess.h"
#include "platform/registry.h"
#include "platform/textfile.h"
#include "qtprint.h"
#include "setupprocess.h"
#include "tempinstallation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

namespace {

using kestrum::Registry;
using kestrum::testing::finishSetup;
using kestrum::testing::runSetup;
using kestrum::testing::SetupRun;
using kestrum::testing::startSetup;
using kestrum::testing::TempEnvironment;
using kestrum::testing::TempInstallation;
using kestrum::testing::TreeCopy;
using kestrum::testing::unchanged;

QString registeredPath()
{
    return Registry().ReadString(QLatin1String(Registry::KestrumKey), QStringLiteral("InstallPath"));
}

// Modes set for a while and put back, so that the test can look at the files and remove them afterwards.
class Modes {
public:
    ~Modes()
    {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it)
            ::chmod(QFile::encodeName(it->first).constData(), it->second);
    }
    void set(const QString& path, mode_t mode)
    {
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
        saved_.emplace_back(path, st.st_mode & 07777);
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0) << path.toStdString();
    }

private:
    std::vector<std::pair<QString, mode_t>> saved_;
};

void removeEntry(const QString& path)
{
    if (QFileInfo(path).isDir() && !QFileInfo(path).isSymLink())
        ASSERT_TRUE(QDir(path).removeRecursively()) << path.toStdString();
    else
        ASSERT_TRUE(QFile::remove(path)) << path.toStdString();
}

void putBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(bytes);
}

// An installation that the clock could not start from or work with is never registered, and KestrumSetup says
// each thing that is wrong with it. Nothing is registered before, so registering is what it would do.
TEST(KestrumSetup, RefusesAPartialOrDamagedInstallationNamingEachFaultAndChangesNothing)
{
    const QString notWhole =
        QStringLiteral("%1 does not hold a whole, sound Kestrum installation; it was neither registered nor changed:");
    const QString cannotUse = QStringLiteral("Cannot install Kestrum in %1: %2; nothing was changed.\n");
    struct Case {
        const char* name;
        std::function<void(const QString& dir)> damage;
        std::vector<std::pair<const char*, mode_t>> modes; // relative to DIR, "" for DIR itself
        QString err;                                       // %1 is DIR
    } cases[] = {
        {"no Archive folder",
         [](const QString& dir) { removeEntry(dir + "/Archive"); },
         {},
         notWhole + "\n  Archive: missing\n"},
        {"no link to the export tool",
         [](const QString& dir) { removeEntry(dir + "/Employees/KestrumExport"); },
         {},
         notWhole + "\n  Employees/KestrumExport: missing\n"},
        {"an empty employee table",
         [](const QString& dir) { putBytes(dir + "/Employees/trkddx.db", {}); },
         {},
         notWhole + "\n  Employees/trkddx.db: it is empty\n"},
        {"the employee table a symbolic link to a table",
         [](const QString& dir) {
             const QString elsewhere = QFileInfo(dir).absolutePath() + "/trkddx.db";
             ASSERT_TRUE(QFile::rename(dir + "/Employees/trkddx.db", elsewhere));
             ASSERT_TRUE(QFile::link(elsewhere, dir + "/Employees/trkddx.db"));
         },
         {},
         notWhole + "\n  Employees/trkddx.db: it is a symbolic link\n"},
        {"a report table that holds no table",
         [](const QString& dir) { putBytes(dir + "/Employees/reportDataOT.DB", "Name,SSN,Overtime\r\n"); },
         {},
         notWhole + "\n  Employees/reportDataOT.DB: the file holds no table\n"},
        {"an employee table of another program",
         [](const QString& dir) {
             const QString table = dir + "/Employees/trkddx.db";
             removeEntry(table);
             sqlite3* db = nullptr;
             ASSERT_EQ(sqlite3_open(QFile::encodeName(table).constData(), &db), SQLITE_OK);
             sqlite3_exec(db, "CREATE TABLE data (Name TEXT, Passcode TEXT)", nullptr, nullptr, nullptr);
             sqlite3_close(db);
         },
         {},
         notWhole + "\n  Employees/trkddx.db: Field 'InOut' not found\n"},
        {"a folder in a report table's place",
         [](const QString& dir) {
             removeEntry(dir + "/Employees/reportDataVS.DB");
             ASSERT_TRUE(QDir().mkdir(dir + "/Employees/reportDataVS.DB"));
         },
         {},
         notWhole + "\n  Employees/reportDataVS.DB: it is a folder, not a file\n"},
        {"several parts missing",
         [](const QString& dir) {
             for (const char* part : {"/Archive", "/opt32.dll", "/Employees/reportDataS.DB"})
                 removeEntry(dir + QLatin1String(part));
         },
         {},
         notWhole + "\n  opt32.dll: missing\n  Employees/reportDataS.DB: missing\n  Archive: missing\n"},
        {"opt32.dll of mode 000", {}, {{"opt32.dll", 0}}, notWhole + "\n  opt32.dll: Permission denied\n"},
        {"a read-only Employees folder",
         {},
         {{"Employees", 0555}},
         notWhole + "\n  Employees: the folder is read-only (Permission denied)\n"},
        {"DIR of mode 000", {}, {{"", 0}}, cannotUse.arg("%1", "the folder cannot be read (Permission denied)")},
        {"a read-only DIR", {}, {{"", 0555}}, cannotUse.arg("%1", "the folder is read-only (Permission denied)")},
        {"DIR a file",
         [](const QString& dir) {
             removeEntry(dir);
             putBytes(dir, "not a folder\n");
         },
         {},
         cannotUse.arg("%1", "it is a file, not a folder")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempInstallation install;
        const QString dir = install.dir();
        QFile::remove(install.registryPath());
        if (c.damage)
            c.damage(dir);
        const TreeCopy home(install.root(), {QStringLiteral("registry.ini.lock")});
        SetupRun run{};
        {
            Modes modes;
            for (const auto& [part, mode] : c.modes)
                modes.set(*part ? dir + QLatin1Char('/') + QLatin1String(part) : dir, mode);
            run = runSetup({dir}, install.root());
        }
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.out.toStdString(), "");
        EXPECT_EQ(run.err.toStdString(), QString(c.err).replace(QLatin1String("%1"), dir).toStdString());
        EXPECT_EQ(home.changes(), unchanged);
        EXPECT_FALSE(QFileInfo::exists(install.registryPath()));
    }
}

// The running clock holds its employee table: the file still shows it is a table, and the installation is
// registered as it is.
TEST(KestrumSetup, RegistersAnInstallationWhoseClockIsRunning)
{
    TempInstallation install;
    QFile::remove(install.registryPath());
    kestrum::testing::HelperProcess clock(
        kestrum::testing::helperPath(),
        {QStringLiteral("open"), install.employeesDir() + QStringLiteral("/trkddx.db"), QStringLiteral("exclusive")});
    ASSERT_EQ(clock.firstLine, QStringLiteral("opened"));
    const SetupRun run = runSetup({install.dir()}, install.root());
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(registeredPath(), install.dir());
}

// Whether the process waits for a lock it asked for with flock (the kernel lists such a waiter with "->").
bool waitsForALock(qint64 pid)
{
    QFile locks(QStringLiteral("/proc/locks"));
    if (!locks.open(QIODevice::ReadOnly))
        return false;
    const QList<QByteArray> lines = locks.readAll().split('\n');
    return std::any_of(lines.begin(), lines.end(), [&](const QByteArray& line) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        return fields.size() > 5 && fields[1] == "->" && fields[2] == "FLOCK" && fields[5].toLongLong() == pid;
    });
}

// While another program holds the registry, a run waits, and then finds what that program registered.
TEST(KestrumSetup, WaitsWhileTheRegistryIsHeldAndThenSeesWhatItsHolderRegistered)
{
    TempInstallation install;
    QFile::remove(install.registryPath());
    const QString fresh = install.root() + QStringLiteral("/Fresh");
    QProcess setup;
    {
        kestrum::testing::HelperProcess holder(kestrum::testing::helperPath(), {QStringLiteral("registrylock")});
        ASSERT_EQ(holder.firstLine, QStringLiteral("locked"));
        startSetup(setup, {fresh}, install.root());
        ASSERT_TRUE(setup.waitForStarted());
        while (setup.state() != QProcess::NotRunning && !waitsForALock(setup.processId()))
            setup.waitForFinished(10);
        ASSERT_EQ(setup.state(), QProcess::Running) << "the run did not wait for the registry";
        Registry().WriteString(QLatin1String(Registry::KestrumKey), QStringLiteral("InstallPath"), install.dir());
    } // the holder's input closes, and it ends
    const SetupRun run = finishSetup(setup);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.startsWith(QStringLiteral("Kestrum is already installed in %1,").arg(install.dir())))
        << run.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(fresh));
    EXPECT_EQ(registeredPath(), install.dir());
}

// Each run holds the registry from its first look to its last write: of two runs on two new directories
// started together, the second finds the first's registration and lays out nothing.
TEST(KestrumSetup, OfTwoRunsStartedTogetherTheOneThatSucceedsIsTheOneRegistered)
{
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE(round);
        TempEnvironment env;
        const QString dirs[2] = {env.root() + QStringLiteral("/First"), env.root() + QStringLiteral("/Second")};
        QProcess processes[2];
        for (int i = 0; i < 2; ++i)
            startSetup(processes[i], {dirs[i]}, env.root());
        const SetupRun runs[2] = {finishSetup(processes[0]), finishSetup(processes[1])};
        const QString registered = registeredPath();
        int succeeded = 0;
        for (int i = 0; i < 2; ++i) {
            if (runs[i].exitCode == 0) {
                ++succeeded;
                EXPECT_EQ(registered, dirs[i]);
                EXPECT_EQ(runs[i].out, QStringLiteral("Kestrum installed in %1\n").arg(dirs[i]));
            } else {
                EXPECT_EQ(runs[i].exitCode, 1);
                EXPECT_TRUE(
                    runs[i].err.startsWith(QStringLiteral("Kestrum is already installed in %1,").arg(registered)))
                    << runs[i].err.toStdString();
                EXPECT_FALSE(QFileInfo::exists(dirs[i])) << "laid out, though refused";
            }
        }
        EXPECT_EQ(succeeded, 1);
    }
}

// A run that cannot register what it laid out takes its layout away again and says why.
TEST(KestrumSetup, ALayoutWhoseRegistrationCannotBeWrittenIsTakenAwayAgain)
{
    TempEnvironment env;
    const QString registryDir = env.root() + QStringLiteral("/registry");
    const QString registry = registryDir + QStringLiteral("/registry.ini");
    ASSERT_TRUE(QDir().mkdir(registryDir));
    putBytes(registry + QStringLiteral(".lock"), {});
    const QByteArray savedRegistry = qgetenv("KESTRUM_REGISTRY");
    qputenv("KESTRUM_REGISTRY", QFile::encodeName(registry));
    const QString dir = env.root() + QStringLiteral("/Kestrum");
    SetupRun run{};
    {
        Modes modes;
        modes.set(registryDir, 0555);
        run = runSetup({dir}, env.root());
    }
    qputenv("KESTRUM_REGISTRY", savedRegistry);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out.toStdString(), "");
    EXPECT_EQ(run.err.toStdString(),
              QStringLiteral("Cannot write the file %1: Permission denied\n").arg(registry).toStdString());
    EXPECT_FALSE(QFileInfo::exists(dir));
    EXPECT_FALSE(QFileInfo::exists(registry));
}

} // namespace
