#include "helperprocess.h"
#include "platform/installcheck.h"
#include "platform/installer.h"
#include "platform/registry.h"
#include "platform/textfile.h"
#include "qtprint.h"
#include "setupprocess.h"
#include "tempinstallation.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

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

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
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
        {"part of an installation: option files, the log and an Archive file, no opt32.dll and no Employees",
         [](const QString& dir) {
             for (const char* part : {"/opt32.dll", "/Employees", "/Archive"})
                 removeEntry(dir + QLatin1String(part));
             for (const char* part : {"/opt64.dll", "/compinf.dll", "/admin.txt", "/Archive"})
                 putBytes(dir + QLatin1String(part), "x\r\n");
         },
         {},
         notWhole + "\n  opt32.dll: missing\n  Employees: missing\n  Archive: it is a file, not a folder\n"},
        {"a table of another user's that cannot be written",
         [](const QString& dir) {
             ASSERT_EQ(::chown(QFile::encodeName(dir + "/Employees/reportData.DB").constData(), 65534, 65534), 0);
         },
         {{"Employees/reportData.DB", 0644}},
         notWhole + "\n  Employees/reportData.DB: it cannot be written (Permission denied)\n"},
        {"opt32.dll with a port line that is no port",
         [](const QString& dir) {
             QStringList lines = *kestrum::textfile::readLines(dir + "/opt32.dll");
             lines[11] = QStringLiteral("x");
             kestrum::textfile::writeLines(dir + "/opt32.dll", lines);
         },
         {},
         notWhole + "\n  opt32.dll: line 12, the clock server's port, is \"x\", not a port number from 0 to 65535\n"},
        {"opt32.dll of random bytes",
         [](const QString& dir) { putBytes(dir + "/opt32.dll", QByteArray("\x93\x01\xfe\x00\x7f\r\n9\x02", 9)); },
         {},
         notWhole + "\n  opt32.dll: it holds bytes that are not text\n"},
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

// Until the process waits for a lock or ends.
void waitsOrEnds(QProcess& process)
{
    while (process.state() != QProcess::NotRunning && !waitsForALock(process.processId()))
        process.waitForFinished(10);
}

// Starts the first run with its registry held by another program, so that it waits with its folder its own, then
// the second, with a registry of its own, which must wait for the first. Both go on once this returns.
void startWhileTheFirstWaits(QProcess& first, const QString& firstDir, QProcess& second, const QString& secondDir,
                             const QString& secondRegistry, const QString& workDir)
{
    kestrum::testing::HelperProcess holder(kestrum::testing::helperPath(), {QStringLiteral("registrylock")});
    ASSERT_EQ(holder.firstLine, QStringLiteral("locked"));
    startSetup(first, {firstDir}, workDir);
    ASSERT_TRUE(first.waitForStarted());
    waitsOrEnds(first);
    ASSERT_EQ(first.state(), QProcess::Running) << "the first run did not wait for its registry";

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("KESTRUM_REGISTRY"), secondRegistry);
    second.setProcessEnvironment(environment);
    startSetup(second, {secondDir}, workDir);
    ASSERT_TRUE(second.waitForStarted());
    waitsOrEnds(second);
    ASSERT_EQ(second.state(), QProcess::Running)
        << "the second run did not wait for the first: " << finishSetup(second).out.toStdString();
} // the holder's input closes, and it ends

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

QStringList hiddenLeftovers(const QString& dir)
{
    QStringList left;
    for (const QString& name : QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
        if (name.startsWith(QLatin1Char('.')))
            left.append(name);
    return left;
}

// Runs for the same DIR take turns on DIR, whatever registry each writes: while one is at work, another for the
// same DIR waits, then registers what the first laid out as it is, and nothing is left beside DIR.
TEST(KestrumSetup, RunsForTheSameDirectoryWithDifferentRegistriesTakeTurns)
{
    TempEnvironment env;
    const QString dir = env.root() + QStringLiteral("/Kestrum");
    const QString otherRegistry = env.root() + QStringLiteral("/other/registry.ini");
    QProcess first, second;
    startWhileTheFirstWaits(first, dir, second, dir, otherRegistry, env.root());
    ASSERT_FALSE(HasFatalFailure());
    const SetupRun firstRun = finishSetup(first);
    const SetupRun secondRun = finishSetup(second);
    EXPECT_EQ(firstRun.exitCode, 0) << firstRun.err.toStdString();
    EXPECT_EQ(firstRun.out, QStringLiteral("Kestrum installed in %1\n").arg(dir));
    EXPECT_EQ(secondRun.exitCode, 0) << secondRun.err.toStdString();
    EXPECT_EQ(
        secondRun.out,
        QStringLiteral("The Kestrum installation in %1 is now registered; none of its files was changed.\n").arg(dir));
    EXPECT_EQ(registeredPath(), dir);
    EXPECT_EQ(fileBytes(otherRegistry), "[software\\KestrumDesk]\r\nInstallPath=" + dir.toUtf8() + "\r\n");
    EXPECT_TRUE(kestrum::installcheck::Check(dir).empty());
    EXPECT_EQ(hiddenLeftovers(env.root()), QStringList{});
}

// Every entry under the folder whose name starts with a dot, by its path there; links are not followed.
QStringList hiddenEntriesUnder(const QString& root)
{
    QStringList hidden;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (it.fileName().startsWith(QLatin1Char('.')))
            hidden.append(QDir(root).relativeFilePath(path));
    }
    return hidden;
}

// Runs for the same folder take turns however each names it: through a symbolic link to it, to a folder above it,
// or to a folder not made yet, links of links, and links whose target climbs with "..". The second, with a
// registry of its own, waits while the first is at work, then registers as it is what the first laid out; each
// registers the name it was given, which the clock follows as the first run's layout was checked. Nothing is left
// staged anywhere.
TEST(KestrumSetup, RunsForTheSameFolderTakeTurnsHoweverItIsNamed)
{
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, const char*>> links; // name, target; relative to the temporary root
        std::vector<const char*> folders;                       // made before the runs
        const char* first;                                      // the names the runs are given
        const char* second;
        const char* folder; // where the installation is
    } cases[] = {
        {"a link to a folder not there yet, first", {{"L", "p/inst"}}, {"p"}, "L", "p/inst", "p/inst"},
        {"a link to a folder not there yet, second", {{"L", "p/inst"}}, {"p"}, "p/inst", "L", "p/inst"},
        {"a link to an empty folder", {{"L", "p/inst"}}, {"p/inst"}, "L", "p/inst", "p/inst"},
        {"a link to a folder whose parent is not there yet", {{"L", "q/r/inst"}}, {}, "L", "q/r/inst", "q/r/inst"},
        {"a link above the folder", {{"M", "p"}}, {"p"}, "M/inst", "p/inst", "p/inst"},
        {"a link above the folder to one not there yet", {{"M", "q"}}, {}, "M/inst", "q/inst", "q/inst"},
        {"a link of a link, by its full name", {{"L", "p/inst"}, {"L2", "%/L"}}, {"p"}, "L2", "L", "p/inst"},
        {"two links to the folder", {{"A", "p/inst"}, {"B", "p/inst"}}, {"p/inst"}, "A", "B", "p/inst"},
        {"a link whose target climbs", {{"p/sub/L", "../inst"}}, {"p/sub"}, "p/sub/L", "p/inst", "p/inst"},
        {"a climbing link above", {{"p/sub/M", "../../q"}}, {"p/sub", "q"}, "p/sub/M/inst", "q/inst", "q/inst"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempEnvironment env;
        const QString root = env.root() + QLatin1Char('/');
        for (const char* folder : c.folders)
            ASSERT_TRUE(QDir().mkpath(root + QLatin1String(folder)));
        for (const auto& [name, target] : c.links)
            ASSERT_EQ(::symlink(QString::fromLatin1(target).replace(QLatin1String("%/"), root).toUtf8().constData(),
                                QFile::encodeName(root + QLatin1String(name)).constData()),
                      0);
        const QString firstDir = root + QLatin1String(c.first);
        const QString secondDir = root + QLatin1String(c.second);
        const QString otherRegistry = root + QStringLiteral("other/registry.ini");
        QProcess first, second;
        startWhileTheFirstWaits(first, QLatin1String(c.first), second, QLatin1String(c.second), otherRegistry,
                                env.root());
        ASSERT_FALSE(HasFatalFailure());
        const SetupRun firstRun = finishSetup(first);
        const SetupRun secondRun = finishSetup(second);
        EXPECT_EQ(firstRun.exitCode, 0) << firstRun.err.toStdString();
        EXPECT_EQ(firstRun.out.toStdString(), "Kestrum installed in " + std::string(c.first) + "\n");
        EXPECT_EQ(secondRun.exitCode, 0) << secondRun.err.toStdString();
        EXPECT_EQ(secondRun.out.toStdString(),
                  QStringLiteral("The Kestrum installation in %1 is now registered; none of its files was changed.\n")
                      .arg(secondDir)
                      .toStdString());
        EXPECT_EQ(registeredPath(), firstDir);
        EXPECT_EQ(fileBytes(otherRegistry), "[software\\KestrumDesk]\r\nInstallPath=" + secondDir.toUtf8() + "\r\n");
        std::vector<std::string> faults;
        for (const auto& fault : kestrum::installcheck::Check(root + QLatin1String(c.folder)))
            faults.push_back((fault.part + QStringLiteral(": ") + fault.why).toStdString());
        EXPECT_EQ(faults, std::vector<std::string>{});
        EXPECT_TRUE(QFileInfo(root + QLatin1String(c.folder)).isDir());
        EXPECT_FALSE(QFileInfo(root + QLatin1String(c.folder)).isSymLink());
        for (const auto& [name, target] : c.links)
            EXPECT_TRUE(QFileInfo(root + QLatin1String(name)).isSymLink()) << name;
        EXPECT_EQ(hiddenEntriesUnder(env.root()), QStringList{});
    }
}

// A relative DIR names a folder inside the current folder as its bytes have it, and a link leads where its bytes
// lead. Where the current folder's name is not valid UTF-8, a DIR inside it is refused naming it with the bad bytes
// escaped, as any such name is, and nothing is made beside the current folder under another name; a DIR that climbs
// out of it is laid out. A link to such a folder, or a loop of links, is refused too.
TEST(KestrumSetup, ReadsDirByTheBytesOfTheCurrentFolderAndOfItsLinks)
{
    TempEnvironment env;
    const QByteArray root = QFile::encodeName(env.root());
    const QByteArray current = root + "/bad\xff";
    ASSERT_EQ(::mkdir(current.constData(), 0777), 0);
    ASSERT_EQ(::symlink("bad\xff", root + "/toBad"), 0);
    ASSERT_EQ(::symlink("loop", root + "/loop"), 0);
    const QString notUtf8 = QStringLiteral("its name is not valid UTF-8, the encoding of file names");
    struct Case {
        QByteArray argument;
        QString err; // %1 is the temporary root; empty when DIR is laid out
    } cases[] = {
        {"inst", QStringLiteral("%1/bad\\xff/inst: ") + notUtf8},
        {".", QStringLiteral("%1/bad\\xff: ") + notUtf8},
        {"./inst", QStringLiteral("%1/bad\\xff/inst: ") + notUtf8},
        {"sub/../inst", QStringLiteral("%1/bad\\xff/inst: ") + notUtf8},
        {"caf\xe9", QStringLiteral("%1/bad\\xff/caf\\xe9: ") + notUtf8},
        {"../toBad", QStringLiteral("%1/toBad: it leads to %1/bad\\xff, whose name is not valid UTF-8, the encoding "
                                    "of file names")},
        {"../toBad/inst", QStringLiteral("%1/toBad/inst: it leads to %1/bad\\xff/inst, whose name is not valid "
                                         "UTF-8, the encoding of file names")},
        {"../loop", QStringLiteral("%1/loop: Too many levels of symbolic links")},
        {"../inst", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument.toStdString());
        const TreeCopy home(env.root(), {QStringLiteral("registry.ini.lock")});
        const SetupRun run = kestrum::testing::runSetupWithBytes({c.argument}, current);
        EXPECT_FALSE(QFileInfo::exists(env.root() + QStringLiteral("/bad\uFFFD")));
        if (!c.err.isEmpty()) {
            EXPECT_EQ(run.exitCode, 1);
            EXPECT_EQ(run.out.toStdString(), "");
            EXPECT_EQ(run.err.toStdString(), QStringLiteral("Cannot install Kestrum in %1; nothing was changed.\n")
                                                 .arg(QString(c.err).replace(QLatin1String("%1"), env.root()))
                                                 .toStdString());
            EXPECT_EQ(home.changes(), unchanged);
            EXPECT_FALSE(QFileInfo::exists(env.registryPath()));
        } else {
            EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
            EXPECT_EQ(run.out.toStdString(), "Kestrum installed in " + c.argument.toStdString() + "\n");
            EXPECT_EQ(registeredPath(), env.root() + QStringLiteral("/inst"));
            EXPECT_TRUE(kestrum::installcheck::Check(env.root() + QStringLiteral("/inst")).empty());
        }
    }
}

// A name as long as the file system allows is laid out like any other, its staging name shortened, and the next
// run finds what a run for it left; a name longer than that is refused, naming DIR.
TEST(KestrumSetup, LaysOutAsLongANameAsTheFileSystemTakesAndRefusesALongerOne)
{
    struct Case {
        const char* name;
        QString dirName;
        bool laidOut;
    } cases[] = {
        {"232 letters", QString(232, QLatin1Char('a')), true},
        {"233 letters", QString(233, QLatin1Char('a')), true},
        {"250 letters", QString(250, QLatin1Char('b')), true},
        {"255 letters", QString(255, QLatin1Char('c')), true},
        {"127 two-byte letters", QString(127, QChar(0xE9)), true},
        {"85 three-byte signs", QString(85, QChar(0x20AC)), true},
        {"63 four-byte signs and 3 letters", QStringLiteral("\U0001F600").repeated(63) + QStringLiteral("abc"), true},
        {"256 letters", QString(256, QLatin1Char('d')), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempEnvironment env;
        const QString dir = env.root() + QLatin1Char('/') + c.dirName;
        const SetupRun run = runSetup({dir}, env.root());
        if (c.laidOut) {
            EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
            EXPECT_EQ(run.out, QStringLiteral("Kestrum installed in %1\n").arg(dir));
            EXPECT_EQ(registeredPath(), dir);
            EXPECT_TRUE(kestrum::installcheck::Check(dir).empty());
        } else {
            EXPECT_EQ(run.exitCode, 1);
            EXPECT_EQ(run.err.toStdString(),
                      QStringLiteral("Cannot install Kestrum in %1: File name too long; nothing was changed.\n")
                          .arg(dir)
                          .toStdString());
            EXPECT_FALSE(QFileInfo::exists(env.registryPath()));
        }
        EXPECT_EQ(hiddenEntriesUnder(env.root()), QStringList{});
    }
}

// The folder DIR is in, before the run: not there, empty, or holding a file of the user's; not there, with a name
// as long as the file system takes, or named through a link.
enum class Before { Absent, Empty, HoldsANote, LongName, ThroughALink };

class KilledSetup : public ::testing::TestWithParam<Before> {};

// Killed at any of its steps, a run leaves nothing that the next run does not finish: that run ends with a
// whole installation, registered, with a launcher, and nothing left over beside it, the registry or the launcher.
TEST_P(KilledSetup, TheNextRunEndsWithAWholeRegisteredInstallation)
{
    bool ranToTheEnd = false;
    for (int step = 1; !ranToTheEnd; ++step) {
        ASSERT_LT(step, 100) << "the run never got to its end";
        SCOPED_TRACE(step);
        TempEnvironment env;
        QString dir = env.root() + QStringLiteral("/Kestrum");
        if (GetParam() == Before::LongName)
            dir = env.root() + QLatin1Char('/') + QString(255, QLatin1Char('k'));
        if (GetParam() == Before::ThroughALink) {
            ASSERT_TRUE(QDir().mkdir(env.root() + QStringLiteral("/p")));
            ASSERT_TRUE(QFile::link(QStringLiteral("p/inst"), dir));
        }
        if (GetParam() == Before::Empty || GetParam() == Before::HoldsANote) {
            ASSERT_TRUE(QDir().mkdir(dir));
        }
        if (GetParam() == Before::HoldsANote)
            putBytes(dir + QStringLiteral("/note.txt"), "mine\n");

        QProcess killed;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("KESTRUM_KILL_AT_STEP"), QString::number(step));
        killed.setProcessEnvironment(environment);
        startSetup(killed, {dir}, env.root());
        const SetupRun first = finishSetup(killed);
        ranToTheEnd = killed.exitStatus() == QProcess::NormalExit;
        if (ranToTheEnd) {
            EXPECT_EQ(first.exitCode, 0) << first.err.toStdString();
        } else {
            EXPECT_EQ(killed.exitStatus(), QProcess::CrashExit);
            const SetupRun next = runSetup({dir}, env.root());
            EXPECT_EQ(next.exitCode, 0) << next.err.toStdString();
        }
        EXPECT_EQ(registeredPath(), dir);
        EXPECT_TRUE(QFileInfo::exists(kestrum::installer::LauncherPath()));
        std::vector<std::string> faults;
        for (const auto& fault : kestrum::installcheck::Check(dir))
            faults.push_back((fault.part + QStringLiteral(": ") + fault.why).toStdString());
        EXPECT_EQ(faults, std::vector<std::string>{});
        EXPECT_EQ(hiddenEntriesUnder(env.root()), QStringList{});
        if (GetParam() == Before::HoldsANote) {
            EXPECT_EQ(fileBytes(dir + QStringLiteral("/note.txt")), QByteArray("mine\n"));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Before, KilledSetup,
                         ::testing::Values(Before::Absent, Before::Empty, Before::HoldsANote, Before::LongName,
                                           Before::ThroughALink),
                         [](const ::testing::TestParamInfo<Before>& info) {
                             switch (info.param) {
                             case Before::Absent: return std::string("Absent");
                             case Before::Empty: return std::string("Empty");
                             case Before::HoldsANote: return std::string("HoldsANote");
                             case Before::LongName: return std::string("LongName");
                             case Before::ThroughALink: return std::string("ThroughALink");
                             }
                             return std::string();
                         });

// What a run cut short left beside its folder belongs to that folder alone, also where another folder's name reads
// as a pattern that would match it ("inst[1]" and "inst1"): the run for the other folder lays out its own, and the
// next run for the first finishes it.
TEST(KestrumSetup, LeavesWhatARunForAnotherFolderLeftWhereItsNameReadsAsAPattern)
{
    TempEnvironment env;
    const QString cutShort = env.root() + QStringLiteral("/inst1");
    const QString other = env.root() + QStringLiteral("/inst[1]");
    const QStringList readyFilter{QStringLiteral(".inst1.kestrum-ready.??????")};
    const auto readyLeft = [&] { return QDir(env.root()).entryList(readyFilter, QDir::Dirs | QDir::Hidden); };
    for (int step = 1; readyLeft().isEmpty(); ++step) {
        ASSERT_LT(step, 100) << "no run was cut short with its layout whole";
        QProcess killed;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("KESTRUM_KILL_AT_STEP"), QString::number(step));
        killed.setProcessEnvironment(environment);
        startSetup(killed, {cutShort}, env.root());
        finishSetup(killed);
        ASSERT_EQ(killed.exitStatus(), QProcess::CrashExit) << "the run was not cut short";
    }
    const QStringList left = readyLeft();
    const TreeCopy leftover(env.root() + QLatin1Char('/') + left.first());

    const SetupRun otherRun = runSetup({other}, env.root());
    EXPECT_EQ(otherRun.exitCode, 0) << otherRun.err.toStdString();
    EXPECT_EQ(otherRun.out, QStringLiteral("Kestrum installed in %1\n").arg(other));
    EXPECT_EQ(readyLeft(), left);
    EXPECT_EQ(leftover.changes(), unchanged);
    EXPECT_FALSE(QFileInfo::exists(cutShort));

    const SetupRun next = runSetup({QStringLiteral("--replace-registration"), cutShort}, env.root());
    EXPECT_EQ(next.exitCode, 0) << next.err.toStdString();
    EXPECT_EQ(next.out, QStringLiteral("Kestrum installed in %1\n").arg(cutShort));
    EXPECT_TRUE(kestrum::installcheck::Check(cutShort).empty());
    EXPECT_TRUE(kestrum::installcheck::Check(other).empty());
    EXPECT_EQ(hiddenEntriesUnder(env.root()), QStringList{});
}

// The registry holds DIR on one line and reads it back trimmed, and file names are UTF-8: a name that would be
// read back, or laid out, as another directory is refused, named, before anything is written, whether a working
// installation is registered or one that is gone. A line break would end the registry's line early.
TEST(KestrumSetup, RefusesADirectoryNameItCannotKeepAsItIsAndChangesNothing)
{
    const QString control = QStringLiteral("its name holds a control character");
    const QString blank = QStringLiteral("its name ends in white space (U+%1), which the registry would not keep");
    const QString notUtf8 = QStringLiteral("its name is not valid UTF-8, the encoding of file names");
    struct Case {
        QByteArray name;
        QString shown;
        QString why;
    } cases[] = {
        {"New\nLine", QStringLiteral("New\\nLine"), control},
        {"Tab\there", QStringLiteral("Tab\\there"), control},
        {"Bell\x07", QStringLiteral("Bell\\x07"), control},
        {"Next\xC2\x85Line", QStringLiteral("Next\\u0085Line"), control},
        {"Csi\xC2\x9B", QStringLiteral("Csi\\u009b"), control},
        {"Kestrum ", QStringLiteral("Kestrum "), blank.arg(QLatin1String("0020"))},
        {"Kestrum\xC2\xA0", QStringLiteral("Kestrum\u00A0"), blank.arg(QLatin1String("00A0"))},
        {"Kestrum\xE3\x80\x80", QStringLiteral("Kestrum\u3000"), blank.arg(QLatin1String("3000"))},
        {"Kestrum\xC2\x85", QStringLiteral("Kestrum\\u0085"), control},
        {"caf\xE9", QStringLiteral("caf\\xe9"), notUtf8},
        {QByteArray("a\xFF") + "b", QStringLiteral("a\\xffb"), notUtf8},
        {"half\xED\xA0\x80", QStringLiteral("half\\xed\\xa0\\x80"), notUtf8},
    };
    TempInstallation install;
    // What "a\xFFb" would have been read as: an installation of its own, not registered.
    const QString readAs = install.root() + QStringLiteral("/a\uFFFDb");
    const QByteArray working = fileBytes(install.registryPath());
    kestrum::installer::Install({readAs, kestrum::testing::binDir(), true});
    const QByteArray gone =
        "[software\\KestrumDesk]\r\nInstallPath=" + QFile::encodeName(install.root()) + "/Gone\r\nAutoPath=x\r\n";
    for (const auto& [registry, replace] : {std::pair{working, true}, std::pair{gone, false}}) {
        SCOPED_TRACE(registry.toStdString());
        putBytes(install.registryPath(), registry);
        const TreeCopy home(install.root(), {QStringLiteral("registry.ini.lock")});
        for (const Case& c : cases) {
            SCOPED_TRACE(c.shown.toStdString());
            QList<QByteArray> arguments{QFile::encodeName(install.root()) + '/' + c.name};
            if (replace)
                arguments.prepend("--replace-registration");
            const SetupRun run = kestrum::testing::runSetupWithBytes(arguments, install.root());
            EXPECT_EQ(run.exitCode, 1);
            EXPECT_EQ(run.out.toStdString(), "");
            EXPECT_EQ(run.err.toStdString(),
                      QStringLiteral("Cannot install Kestrum in %1/%2: %3; nothing was changed.\n")
                          .arg(install.root(), c.shown, c.why)
                          .toStdString());
            EXPECT_EQ(home.changes(), unchanged);
            EXPECT_EQ(fileBytes(install.registryPath()), registry);
        }
    }
}

// The registry is read line by line and never re-encoded: a line the run does not change keeps its bytes, and a
// byte that is not UTF-8 on one line does not change how another reads. Lines end in CR LF, LF or a CR alone. A
// file that is not text is not read.
TEST(KestrumSetup, KeepsTheRegistrysBytesAndReadsEachLineOnItsOwn)
{
    TempEnvironment env;
    const QString other = env.root() + QStringLiteral("/Késtrum");
    ASSERT_EQ(kestrum::installer::Install({other, kestrum::testing::binDir()}).outcome,
              kestrum::installer::Outcome::LaidOut);
    const QString dir = env.root() + QStringLiteral("/New");
    // %1 is the registered installation's path, %2 DIR.
    const QByteArray foreign = "; caf\xE9, written elsewhere\n[software\\KestrumDesk\\Ports]\r\nCOM1=/dev/caf\xE9\r\n";
    const QByteArray withOther = foreign + "[Software\\KestrumDesk]\r\nInstallPath=%1\r\nAutoPath=x\xE9";
    const QByteArray crOnly = "; written elsewhere\r[software\\KestrumDesk\\Ports]\rCOM1=/dev/ttyACM0\r"
                              "[Software\\KestrumDesk]\rInstallPath=%1\r";
    struct Case {
        const char* name;
        QByteArray before;
        bool replace;
        int exitCode;
        QString err; // the start of it
        QByteArray after;
    } cases[] = {
        {"another installation registered", withOther, false, 1, QStringLiteral("Kestrum is already installed in %1,"),
         withOther},
        {"replaced", withOther, true, 0, {}, foreign + "[Software\\KestrumDesk]\r\nInstallPath=%2\r\nAutoPath=x\xE9"},
        {"lines ending in a CR alone, another installation registered", crOnly + "AutoPath=x\r", false, 1,
         QStringLiteral("Kestrum is already installed in %1,"), crOnly + "AutoPath=x\r"},
        {"lines ending in a CR alone, replaced",
         crOnly + "AutoPath=x",
         true,
         0,
         {},
         QByteArray(crOnly).replace("InstallPath=%1\r", "InstallPath=%2\r\n") + "AutoPath=x"},
        {"not text", QByteArray("[software\\KestrumDesk]\r\nInstallPath=\0\r\n", 38), true, 1,
         QStringLiteral("Cannot read the registry %3: it is not a text file; nothing was changed."),
         QByteArray("[software\\KestrumDesk]\r\nInstallPath=\0\r\n", 38)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto expand = [&](QByteArray bytes) {
            return bytes.replace("%1", other.toUtf8())
                .replace("%2", dir.toUtf8())
                .replace("%3", env.registryPath().toUtf8());
        };
        putBytes(env.registryPath(), expand(c.before));
        QStringList arguments{dir};
        if (c.replace)
            arguments.prepend(QStringLiteral("--replace-registration"));
        const SetupRun run = runSetup(arguments, env.root());
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err.toStdString();
        EXPECT_TRUE(run.err.startsWith(QString::fromUtf8(expand(c.err.toUtf8())))) << run.err.toStdString();
        EXPECT_EQ(fileBytes(env.registryPath()), expand(c.after));
        EXPECT_EQ(QFileInfo::exists(dir), c.exitCode == 0);
        QDir(dir).removeRecursively();
    }
}

// A registry that is a link is written through to its target; one that is read-only is not replaced.
TEST(KestrumSetup, WritesThroughARegistryLinkAndRefusesAReadOnlyRegistry)
{
    TempEnvironment env;
    const QString target = env.root() + QStringLiteral("/shared/registry.ini");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(target).absolutePath()));
    putBytes(target, "[software\\KestrumDesk\\Ports]\r\nCOM1=/dev/ttyACM0\r\n");
    ASSERT_TRUE(QFile::link(target, env.registryPath()));
    const QString dir = env.root() + QStringLiteral("/Kestrum");
    const SetupRun linked = runSetup({dir}, env.root());
    EXPECT_EQ(linked.exitCode, 0) << linked.err.toStdString();
    EXPECT_EQ(QFileInfo(env.registryPath()).symLinkTarget(), target);
    EXPECT_EQ(fileBytes(target), "[software\\KestrumDesk\\Ports]\r\nCOM1=/dev/ttyACM0\r\n[software\\KestrumDesk]\r\n"
                                 "InstallPath=" +
                                     dir.toUtf8() + "\r\n");
    EXPECT_EQ(hiddenLeftovers(QFileInfo(target).absolutePath()), QStringList{});

    const QByteArray before = fileBytes(target);
    const QString other = env.root() + QStringLiteral("/Other");
    SetupRun readOnly{};
    {
        Modes modes;
        modes.set(target, 0444);
        readOnly = runSetup({QStringLiteral("--replace-registration"), other}, env.root());
    }
    EXPECT_EQ(readOnly.exitCode, 1);
    EXPECT_EQ(readOnly.err.toStdString(),
              QStringLiteral("Cannot write the registry %1: it is read-only\n").arg(env.registryPath()).toStdString());
    EXPECT_EQ(fileBytes(target), before);
    EXPECT_FALSE(QFileInfo::exists(other));
    EXPECT_EQ(hiddenLeftovers(env.root()), QStringList{});
}

// The launcher is written after the registration: a launcher that cannot be written is said, with what was done,
// and the run fails; the next run writes it.
TEST(KestrumSetup, ALauncherThatCannotBeWrittenIsSaidAndWrittenByTheNextRun)
{
    TempEnvironment env;
    const QString dir = env.root() + QStringLiteral("/Kestrum");
    const QString launcher = kestrum::installer::LauncherPath();
    SetupRun first{};
    {
        Modes modes;
        modes.set(env.root() + QStringLiteral("/data"), 0555);
        first = runSetup({dir}, env.root());
    }
    EXPECT_EQ(first.exitCode, 1);
    EXPECT_EQ(first.out.toStdString(), "");
    EXPECT_EQ(first.err.toStdString(),
              QStringLiteral("Kestrum was installed in %1 and registered, but its launcher %2 was not written: Cannot "
                             "create the directory %3 (Permission denied).\nRun KestrumSetup \"%1\" again to write the "
                             "launcher.\n")
                  .arg(dir, launcher, QFileInfo(launcher).absolutePath())
                  .toStdString());
    EXPECT_EQ(registeredPath(), dir);
    EXPECT_TRUE(kestrum::installcheck::Check(dir).empty());
    EXPECT_FALSE(QFileInfo::exists(launcher));

    const SetupRun next = runSetup({dir}, env.root());
    EXPECT_EQ(next.exitCode, 0) << next.err.toStdString();
    EXPECT_EQ(next.out.toStdString(),
              QStringLiteral("The Kestrum installation in %1 is already registered; its missing launcher was written "
                             "to %2.\n")
                  .arg(dir, launcher)
                  .toStdString());
    EXPECT_TRUE(QFileInfo::exists(launcher));
}

} // namespace
