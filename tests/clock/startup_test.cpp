/*
 * Runs StartupSequence against a MainFormState and a RecordingHost on a temporary installation. It
 * checks the order of host calls, the messages shown, the option and log files written and the
 * state filled in. Each test edits opt32.dll, opt64.dll, the registry or the lock folder before
 * start(), or builds a fresh installation per case. A start that ends must leave every file as it
 * was and the employee table closed. RunShutdown must close the port, then the server, and log the
 * close.
 */
#include "clock/mainformstate.h"
#include "clock/startupsequence.h"
#include "filesnapshot.h"
#include "platform/error.h"
#include "platform/installer.h"
#include "platform/prompter.h"
#include "platform/registry.h"
#include "platform/systemclock.h"
#include "platform/table.h"
#include "platform/textfile.h"
#include "qtprint.h"
#include "recordinghost.h"
#include "tempinstallation.h"

#include "asnobody.h"
#include "nooverride.h"

#include <QDir>
#include <QProcess>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <functional>

#include <map>

using namespace kestrum;
using kestrum::testing::fileBytes;
using kestrum::testing::putBytes;
using kestrum::testing::RecordingHost;
using kestrum::testing::snapshot;
using kestrum::testing::TempInstallation;

namespace {

// Expected for a missing install path, installation directory or opt32.dll.
const QString MessageA =
    QStringLiteral("Error!  Kestrum was not installed correctly.\nImportant directories and files are missing, please\n"
                   "try re-installing Kestrum.");
// Expected for a missing Employees directory; it differs from MessageA only in where the period
// and the line break fall.
const QString MessageB =
    QStringLiteral("Error!  Kestrum was not installed correctly\n.Important directories and files are missing, please\n"
                   "try re-installing Kestrum.");

// Holds the installation, a clock fixed at 17:04:09, the scripted prompter and a host that records
// each call made on the state.
class Startup : public ::testing::Test {
protected:
    // Each call builds a new StartupSequence on the shared state and host.
    StartupSequence::Result start() { return StartupSequence(state, host).Run(); }
    QString path(const char* name) const { return install.path(QLatin1String(name)); }
    // Indexes count from zero: the tests use 2 for the password, 8 for the serial port and 11 for
    // the server port.
    void setOpt32Line(int index, const QString& value)
    {
        // Reading must succeed, and the file must already have a line at index, or the assignment
        // fails.
        QStringList lines = *textfile::readLines(path("opt32.dll"));
        lines[index] = value;
        textfile::writeLines(path("opt32.dll"), lines);
    }
    // An installation whose first run is over, so the road goes straight through.
    void givePassword() { setOpt32Line(2, QStringLiteral("SCRAMBLED")); }

    TempInstallation install;
    ManualClock clock{QDateTime(QDate(2005, 3, 7), QTime(17, 4, 9))};
    ScriptedPrompter prompter;
    MainFormState state;
    RecordingHost host{state};
};

TEST_F(Startup, AFreshInstallationStartsInOrderAndCompletesItsFiles)
{
    setOpt32Line(13, QStringLiteral("0"));
    ASSERT_EQ(start(), StartupSequence::Result::Running);

    EXPECT_EQ(host.road(), (QStringList{
                               "status Loading time module... 200",
                               "caption 05:04pm",
                               "focus",
                               "status Loading directory structure... 200",
                               "finish interrupted jobs",
                               "status Loading user options 150",
                               "mask 0",
                               "status Setting system logs... 150",
                               "hide splash",
                               "first run",
                               "show splash",
                               "status Loading system database... 300",
                               "status Restructuring link files... 300",
                               "server 3243",
                               "status Loading final variables... 1300",
                               "hide splash",
                               "free splash",
                               "getting started",
                           }));
    EXPECT_EQ(prompter.messages(), QStringList());

    // A fresh opt64.dll gets each option with its default, fdte and trkday set to the clock's day,
    // and the countdown at -180.
    EXPECT_EQ(fileBytes(path("opt64.dll")),
              QByteArray("alcked=0\r\nhdpscd=0\r\neditemp=1\r\nlcktime=0\r\nhrrnd=0\r\ndirrnd=0\r\notthresh=40\r\n"
                         "extdev=0\r\nfdte=03072005\r\ntrkday=03072005\r\ndysleft=-180\r\nlckexit=0\r\n"));
    // The log gets one opened line at the clock's time and date.
    EXPECT_EQ(fileBytes(path("admin.txt")), QByteArray("Kestrum opened at: 17:04:09 on 03/07/2005\r\n"));
    for (const char* empty : {"dept.dll", "rpMem.dll", "compinf.dll"})
        EXPECT_EQ(fileBytes(path(empty)), QByteArray()) << empty;
    // The first-run form's password is stored in opt32.dll.
    EXPECT_EQ(textfile::readLines(path("opt32.dll"))->value(2), QStringLiteral("FIRSTRUN"));

    // The state gets paths under the installation, the start date from the clock and the table
    // under Employees.
    EXPECT_EQ(state.AppDir, install.dir());
    EXPECT_EQ(state.EmployeesDir, install.dir() + QStringLiteral("/Employees"));
    EXPECT_EQ(state.Opt32Path, path("opt32.dll"));
    EXPECT_EQ(state.AdminLogPath, path("admin.txt"));
    EXPECT_EQ(state.StartDate, QStringLiteral("03072005"));
    EXPECT_EQ(state.ArchiveDaysLeft, -180);
    EXPECT_EQ(state.ProtectAddEmployee, QStringLiteral("1"));
    EXPECT_EQ(state.ServerPort, QStringLiteral("3243"));
    // With no usable serial port line the port name stays "0".
    EXPECT_EQ(state.CommPortName, QStringLiteral("0"));
    EXPECT_TRUE(state.ShowGettingStarted);
    EXPECT_FALSE(state.StartWithWindows);
    EXPECT_EQ(state.EmployeeCount, 0);
    EXPECT_TRUE(state.employees.Active());
    EXPECT_EQ(state.employees.FileName(), install.employeesDir() + QStringLiteral("/trkddx.db"));
}

TEST_F(Startup, TheEmployeeTableIsHeldExclusively)
{
    givePassword();
    ASSERT_EQ(start(), StartupSequence::Result::Running);
    Table other(install.employeesDir() + QStringLiteral("/trkddx.db"));
    // While the started state holds the table, a shared open from anywhere else throws.
    EXPECT_THROW(other.Open(Table::OpenMode::Shared), TableError);
}

TEST_F(Startup, OptionsReachTheMembersAndTheDevices)
{
    givePassword();
    setOpt32Line(8, QStringLiteral("COM2"));
    setOpt32Line(13, QStringLiteral("1"));
    // Keys match regardless of case: ALCKED=1 still locks the desktop, and hdpscd=1 turns the mask
    // on.
    putBytes(path("opt64.dll"), "ALCKED=1\r\nhdpscd=1\r\ntrkday=03072005\r\n");
    putBytes(path("compinf.dll"), "Name=Acme Tools\r\n");
    // Because the run entry already exists, StartWithWindows comes out true.
    Registry().WriteString(QLatin1String(Registry::RunKey), QLatin1String(Registry::RunValue),
                           QStringLiteral("/opt/kestrum/KestrumDesk autorun"));
    {
        Table employees(install.employeesDir() + QStringLiteral("/trkddx.db"));
        employees.Open(Table::OpenMode::Exclusive);
        employees.Append();
        employees.SetFieldByName(QStringLiteral("Name"), QStringLiteral("Ann Lee"));
        employees.Post();
    }

    ASSERT_EQ(start(), StartupSequence::Result::Running);
    EXPECT_TRUE(state.DesktopLocked);
    EXPECT_TRUE(host.calls.contains(QStringLiteral("desktop lock 1")));
    EXPECT_TRUE(host.calls.contains(QStringLiteral("mask 1")));
    EXPECT_TRUE(host.calls.contains(QStringLiteral("refresh list")));
    EXPECT_TRUE(host.calls.contains(QStringLiteral("open port COM2")));
    EXPECT_FALSE(host.calls.contains(QStringLiteral("first run")));
    EXPECT_FALSE(host.calls.contains(QStringLiteral("getting started")));
    EXPECT_EQ(state.CompanyName, QStringLiteral("Acme Tools"));
    EXPECT_TRUE(state.StartWithWindows);
    EXPECT_EQ(state.EmployeeCount, 1);
    // Reading the company name leaves compinf.dll byte for byte.
    EXPECT_EQ(fileBytes(path("compinf.dll")), QByteArray("Name=Acme Tools\r\n"));
}

TEST_F(Startup, AServerPortOfZeroListensOn3243AndTheFileKeepsIt)
{
    givePassword();
    setOpt32Line(11, QStringLiteral("0"));
    const QByteArray opt32 = fileBytes(path("opt32.dll"));
    ASSERT_EQ(start(), StartupSequence::Result::Running);
    EXPECT_TRUE(host.calls.contains(QStringLiteral("server 3243")));
    // The zero is not written back as 3243, so opt32.dll keeps its bytes.
    EXPECT_EQ(fileBytes(path("opt32.dll")), opt32);
}

TEST_F(Startup, APortThatCannotBeOpenedIsReportedAndTheStartGoesOn)
{
    givePassword();
    setOpt32Line(11, QStringLiteral("4000"));
    // The host reports that listening failed; the start still ends on its usual last four calls.
    host.serverListens = false;
    EXPECT_EQ(start(), StartupSequence::Result::Running);
    EXPECT_EQ(prompter.messages(), QStringList{QStringLiteral("Kestrum has experienced a conflict on port 4000.\n"
                                                              "Please try changing ports under EDIT.")});
    EXPECT_EQ(host.calls.mid(host.calls.size() - 4),
              (QStringList{"status Loading final variables... 1300", "hide splash", "free splash", "getting started"}));
}

// The check KestrumSetup registers an installation by: what fails it ends the start before an option file is
// completed or the log written, naming the part and the fault.
TEST_F(Startup, AnInstallationThatFailsTheSetupCheckEndsTheStartNamingTheFault)
{
    const QString port = QStringLiteral("opt32.dll: line 12, the clock server's port, is \"%1\", not a port number "
                                        "from 0 to 65535");
    struct Case {
        const char* name;
        QByteArray opt32; // empty: the file as laid out, with a password
        QString fault;
    } cases[] = {
        {"a port line that is a word", "0\r\n0\r\nPW\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\nport\r\n", port.arg("port")},
        {"a port above 65535", "0\r\n0\r\nPW\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n70000\r\n", port.arg("70000")},
        {"a negative port", "0\r\n0\r\nPW\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n-5\r\n", port.arg("-5")},
        {"random bytes", QByteArray("\x93\x01\xfe\x00\r\n", 6), QStringLiteral("opt32.dll: it holds bytes that are not text")},
    };
    // Each case gets its own installation, state and host, so one case's writes cannot reach the
    // next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempInstallation fresh;
        MainFormState s;
        RecordingHost h(s);
        putBytes(fresh.path(QStringLiteral("opt32.dll")), c.opt32);
        // The snapshot is taken after the bad opt32.dll is written, so any change the run makes
        // shows up.
        const auto before = snapshot(fresh.root());
        prompter.clear();
        EXPECT_EQ(StartupSequence(s, h).Run(), StartupSequence::Result::Ended);
        EXPECT_EQ(prompter.messages(),
                  QStringList{QStringLiteral("Kestrum cannot start from the installation in %1:\n").arg(fresh.dir()) +
                              c.fault});
        EXPECT_EQ(snapshot(fresh.root()), before);
        EXPECT_FALSE(s.employees.Active());
    }
}

// Only a missing opt32.dll is "not installed correctly"; one that is there but cannot be read says so, as the
// other option files do.
TEST_F(Startup, AnOpt32ThatCannotBeReadEndsTheStartWithTheReason)
{
    const QString opt32 = path("opt32.dll");
    // Gives the file to user 65534 with mode 0 so the test's user cannot read it. Both calls must
    // succeed, which needs the right to change an owner.
    ASSERT_EQ(::chown(QFile::encodeName(opt32).constData(), 65534, 65534), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(opt32).constData(), 0), 0);
    StartupSequence::Result result;
    {
        const kestrum::testing::WithoutFileOverrides asAnyone;
        // The run happens while WithoutFileOverrides is in scope, and the result is kept for
        // checking after it ends.
        result = start();
    }
    EXPECT_EQ(result, StartupSequence::Result::Ended);
    EXPECT_EQ(prompter.messages(),
              QStringList{QStringLiteral("Cannot open the file %1: Permission denied.").arg(opt32)});
    // The start ends before the log would be written.
    EXPECT_FALSE(QFile::exists(path("admin.txt")));
}

TEST_F(Startup, TheFirstRunStoresThePasswordInTheWholePaddedFile)
{
    putBytes(path("opt32.dll"), "x\r\ny\r\n\r\n0\r\n1\r\n");
    host.firstRunPassword = QStringLiteral("QWERTY");
    ASSERT_EQ(start(), StartupSequence::Result::Running);
    EXPECT_EQ(fileBytes(path("opt32.dll")),
              QByteArray("x\r\ny\r\nQWERTY\r\n0\r\n1\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n"));
    const int firstRun = host.calls.indexOf(QStringLiteral("first run"));
    // Around the first run the cursor goes back to the arrow and the splash is hidden. Afterwards
    // the busy cursor and the splash return.
    EXPECT_EQ(host.calls.mid(firstRun - 2, 5),
              (QStringList{"cursor arrow", "hide splash", "first run", "cursor busy", "show splash"}));
}

TEST_F(Startup, AShortOpt32MeansAFirstRunNotAPaddedPassword)
{
    putBytes(path("opt32.dll"), "0\r\n0\r\n");
    host.firstRunPassword = QStringLiteral("PW");
    ASSERT_EQ(start(), StartupSequence::Result::Running);
    EXPECT_TRUE(host.calls.contains(QStringLiteral("first run")));
    EXPECT_EQ(textfile::readLines(path("opt32.dll"))->value(2), QStringLiteral("PW"));
}

TEST_F(Startup, AFirstRunClosedWithoutAPasswordEndsQuietly)
{
    const QByteArray opt32 = fileBytes(path("opt32.dll"));
    // The host returns no password, as when the first-run form is closed without one.
    host.firstRunPassword.clear();
    EXPECT_EQ(start(), StartupSequence::Result::Ended);
    EXPECT_EQ(prompter.messages(), QStringList());
    EXPECT_EQ(fileBytes(path("opt32.dll")), opt32);
    EXPECT_FALSE(state.employees.Active());
    // The arrow cursor is restored as the very last host call.
    EXPECT_EQ(host.calls.last(), QStringLiteral("cursor arrow"));
}

TEST_F(Startup, TheCountdownRunsTheArchiveWhenDue)
{
    givePassword();
    // Ten days from trkday to the clock's day carry -5 past zero, so the archive runs from the old
    // fdte. The countdown then restarts at -90, fdte moves to 90 days before the clock's day, and
    // trkday moves to the clock's day.
    putBytes(path("opt64.dll"), "fdte=01012005\r\ntrkday=02252005\r\ndysleft=-5\r\n");
    ASSERT_EQ(start(), StartupSequence::Result::Running);
    EXPECT_TRUE(host.calls.contains(QStringLiteral("archive AUTO from 01012005")));
    EXPECT_EQ(state.ArchiveMode, QStringLiteral("AUTO"));
    EXPECT_EQ(state.ArchiveDaysLeft, -90);
    EXPECT_EQ(state.ArchiveFromDate, QStringLiteral("01012005"));
    const QStringList opt64 = *textfile::readLines(path("opt64.dll"));
    EXPECT_EQ(opt64.mid(0, 3), (QStringList{"fdte=12072004", "trkday=03072005", "dysleft=-90"}));
}

TEST_F(Startup, StartingTwiceOnOneDayAdvancesTheCountdownOnce)
{
    givePassword();
    // Six days since trkday take -100 to -94.
    putBytes(path("opt64.dll"), "fdte=01012005\r\ntrkday=03012005\r\ndysleft=-100\r\n");
    ASSERT_EQ(start(), StartupSequence::Result::Running);
    EXPECT_EQ(state.ArchiveDaysLeft, -94);
    // Closing the table and dropping InstanceMutex free the exclusive table and the instance lock,
    // so a second start in the same process can take them.
    state.employees.Close();
    state.InstanceMutex.reset();
    const QByteArray afterFirst = fileBytes(path("opt64.dll"));

    MainFormState again;
    RecordingHost host2(again);
    ASSERT_EQ(StartupSequence(again, host2).Run(), StartupSequence::Result::Running);
    EXPECT_EQ(again.ArchiveDaysLeft, -94);
    // The second start on the same day finds trkday already at today. It adds nothing, leaves
    // opt64.dll as it was and only logs another opened line.
    EXPECT_EQ(fileBytes(path("opt64.dll")), afterFirst);
    EXPECT_EQ(fileBytes(path("admin.txt")), QByteArray("Kestrum opened at: 17:04:09 on 03/07/2005\r\n"
                                                       "Kestrum opened at: 17:04:09 on 03/07/2005\r\n"));
}

// A start and a close add their lines to the log and change no other byte: option files in two encodings and
// with either line end, a log whose last line has none.
TEST_F(Startup, StartingAndClosingChangeNoByteTheyDoNotMeanTo)
{
    givePassword();
    // One line ends in LF alone, and the last line has no end; the comment lines mix single-byte
    // and UTF-8 text.
    putBytes(path("opt64.dll"), "alcked=0\nhdpscd=0\r\neditemp=1\r\nlcktime=0\r\nhrrnd=0\r\ndirrnd=0\r\notthresh=40\r\n"
                                "extdev=0\r\nfdte=03072005\r\ntrkday=03072005\r\ndysleft=-180\r\nlckexit=0\r\n"
                                "; Ren\xE9"
                                "e\r\n; Zo\xC3\xAB");
    // compinf.dll mixes a single-byte name line with a UTF-8 address that has no line end; the
    // name still reads as "Café €".
    putBytes(path("compinf.dll"), "name=Caf\xE9 \x80\r\naddress=Stra\xC3\x9F"
                                  "e 1");
    putBytes(path("rpMem.dll"), "type=0\r\n");
    putBytes(path("dept.dll"), "K\xFC"
                               "che\r\nB\xC3\xBCro\r\n");
    // The log's last line has no line end, so the start's line must begin with CR LF.
    const QByteArray log = "Kestrum opened at: 09:00:00 on 03/06/2005\r\nRen\xE9"
                           "e cleared it\r\nCaf\xC3\xA9";
    putBytes(path("admin.txt"), log);
    const char* untouched[] = {"opt32.dll", "opt64.dll", "compinf.dll", "dept.dll", "rpMem.dll", "Employees/trkddx.db"};
    std::map<std::string, QByteArray> before;
    for (const char* name : untouched)
        before[name] = fileBytes(path(name));

    ASSERT_EQ(start(), StartupSequence::Result::Running);
    EXPECT_EQ(state.CompanyName, QStringLiteral("Café €"));
    RunShutdown(state, host);

    for (const char* name : untouched)
        EXPECT_EQ(fileBytes(path(name)), before[name]) << name;
    // The log keeps its bytes, gains "\r\n" to end its last line, then an opened and a closed line
    // at the clock's time.
    EXPECT_EQ(fileBytes(path("admin.txt")), log + "\r\nKestrum opened at: 17:04:09 on 03/07/2005\r\n"
                                                  "Kestrum closed at: 17:04:09 on 03/07/2005\r\n");
}

// One broken installation: how the test breaks it, the single message expected, and whether the
// splash was hidden before the check stopped the start.
struct FatalCase {
    const char* name;
    std::function<void(TempInstallation&)> breakIt;
    QString message;
    bool splashHidden;
};

class FatalChecks : public Startup, public ::testing::WithParamInterface<FatalCase> {};

TEST_P(FatalChecks, EndTheStartWithTheirMessageAndTouchNoFile)
{
    const FatalCase& c = GetParam();
    c.breakIt(install);
    // The snapshot is taken after breaking, so only the run's own changes would show.
    const auto before = snapshot(install.root());

    EXPECT_EQ(start(), StartupSequence::Result::Ended);
    EXPECT_EQ(prompter.messages(), QStringList{c.message});
    EXPECT_EQ(snapshot(install.root()), before);
    EXPECT_FALSE(state.employees.Active());
    // NoRegistryKey ends before the splash is hidden; the other cases stop after it.
    EXPECT_EQ(host.calls.contains(QStringLiteral("hide splash")), c.splashHidden);
    EXPECT_FALSE(host.calls.contains(QStringLiteral("free splash")));
}

INSTANTIATE_TEST_SUITE_P(
    Installation, FatalChecks,
    ::testing::Values(
        FatalCase{"NoRegistryKey", [](TempInstallation& i) { QFile::remove(i.registryPath()); },
                  QStringLiteral("Kestrum was not installed properly!"), false},
        FatalCase{"NoInstallPath",
                  [](TempInstallation&) {
                      // Leaves the product key in place with an empty InstallPath.
                      Registry().WriteString(QLatin1String(Registry::KestrumKey), QStringLiteral("InstallPath"),
                                             QString());
                  },
                  MessageA, true},
        FatalCase{"NoInstallationDirectory",
                  [](TempInstallation& i) { QDir(i.dir()).rename(i.dir(), i.root() + QStringLiteral("/moved")); },
                  MessageA, true},
        FatalCase{
            "NoEmployeesDirectory",
            [](TempInstallation& i) { QDir().rename(i.employeesDir(), i.dir() + QStringLiteral("/Employees.old")); },
            MessageB, true},
        FatalCase{"NoOpt32", [](TempInstallation& i) { QFile::remove(i.path(QStringLiteral("opt32.dll"))); }, MessageA,
                  true}),
    [](const ::testing::TestParamInfo<FatalCase>& info) { return std::string(info.param.name); });

// A registry that cannot be read is never taken for one without the product's key: the start ends with the
// reason, before any file is touched.
TEST_F(Startup, ARegistryThatCannotBeReadEndsTheStartWithTheReason)
{
    const QString registry = install.registryPath();
    const QByteArray bytes = fileBytes(registry);
    const QByteArray name = QFile::encodeName(registry);
    // First mode 000, then a folder in the registry's place. Each is undone before the checks, so
    // a failed expectation does not leave the registry broken for the next case.
    for (const bool folder : {false, true}) {
        SCOPED_TRACE(folder ? "a folder in its place" : "mode 000");
        MainFormState s;
        RecordingHost h(s);
        prompter.clear();
        if (folder) {
            ASSERT_TRUE(QFile::rename(registry, registry + QStringLiteral(".saved")));
            ASSERT_TRUE(QDir().mkdir(registry));
        } else {
            ASSERT_EQ(::chmod(name.constData(), 0), 0);
        }
        // Only the installation directory is compared, to check that nothing in it is touched.
        const auto before = snapshot(install.dir());
        StartupSequence::Result result;
        {
            const kestrum::testing::WithoutFileOverrides asAnyone;
            result = StartupSequence(s, h).Run();
        }
        if (folder) {
            QDir().rmdir(registry);
            QFile::rename(registry + QStringLiteral(".saved"), registry);
        } else {
            ::chmod(name.constData(), 0600);
        }
        EXPECT_EQ(result, StartupSequence::Result::Ended);
        // Exactly one prompt is shown, and it carries the reason.
        ASSERT_EQ(prompter.records().size(), 1);
        EXPECT_EQ(prompter.records()[0].text,
                  QStringLiteral("Cannot read the registry %1: %2.")
                      .arg(registry, folder ? QStringLiteral("it is a folder, not a file")
                                            : QStringLiteral("Permission denied")));
        EXPECT_EQ(snapshot(install.dir()), before);
        EXPECT_EQ(fileBytes(registry), bytes);
        EXPECT_FALSE(s.employees.Active());
    }
}

TEST_F(Startup, ASecondCopyIsRefusedBeforeAnyFileIsTouched)
{
    QProcess other;
    // The helper takes the "Kestrum" lock and prints "locked" once it holds it, so the start must
    // find the lock taken.
    other.start(kestrum::testing::helperPath(), {QStringLiteral("lock"), QStringLiteral("Kestrum")});
    ASSERT_TRUE(other.waitForReadyRead(10000));
    ASSERT_EQ(other.readLine().trimmed(), QByteArray("locked"));
    const auto before = snapshot(install.root());

    EXPECT_EQ(start(), StartupSequence::Result::Ended);
    EXPECT_EQ(prompter.messages(), QStringList{QStringLiteral("Kestrum is already running!")});
    EXPECT_EQ(snapshot(install.root()), before);
    EXPECT_FALSE(QFile::exists(path("admin.txt")));
    EXPECT_FALSE(state.employees.Active());
    // The refusal comes before the splash is ever hidden.
    EXPECT_FALSE(host.calls.contains(QStringLiteral("hide splash")));

    // Closes the helper's input, then waits up to ten seconds for it to finish.
    other.closeWriteChannel();
    ASSERT_TRUE(other.waitForFinished(10000));
}

// Anyone could otherwise hold the lock in a folder they made, or put there for this user, and keep the clock
// from starting.
TEST_F(Startup, ALockFolderThatIsNotTheUsersOwnEndsTheStartWithTheReason)
{
    // The lock folder is the "runtime" folder under the installation root.
    const QString runtime = install.root() + QStringLiteral("/runtime");
    const QString elsewhere = install.root() + QStringLiteral("/elsewhere");
    struct Case {
        const char* name;
        std::function<void()> make;
        QString reason;
    };
    std::vector<Case> cases = {
        {"open to others", [&] { ::chmod(QFile::encodeName(runtime).constData(), 0775); },
         QStringLiteral("may be used by other users (mode 0775)")},
        {"a link",
         [&] {
             QDir().rmdir(runtime);
             QDir().mkdir(elsewhere);
             ::chmod(QFile::encodeName(elsewhere).constData(), 0700);
             QFile::link(elsewhere, runtime);
         },
         QStringLiteral("is a symbolic link")},
    };
    // Making a folder as another user needs root, so that case is added only when running as root.
    if (::geteuid() == 0)
        cases.push_back({"another user's",
                         [&] {
                             QDir().rmdir(runtime);
                             ::chmod(QFile::encodeName(install.root()).constData(), 0777);
                             // While AsNobody is in scope the folder is made under user id 65534,
                             // which the check must report as another user's.
                             kestrum::testing::AsNobody nobody;
                             ::mkdir(QFile::encodeName(runtime).constData(), 0700);
                         },
                         QStringLiteral("belongs to another user (user id 65534)")});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.make();
        prompter.clear();
        EXPECT_EQ(start(), StartupSequence::Result::Ended);
        EXPECT_EQ(prompter.messages(),
                  QStringList{QStringLiteral("Kestrum cannot make sure that it runs only once: its lock folder %1 %2. "
                                             "It must be a folder of this user that no one else may use.")
                                  .arg(runtime, c.reason)});
        EXPECT_FALSE(QFile::exists(path("admin.txt")));
        EXPECT_FALSE(state.employees.Active());
        // Cleans up for the next case: the link or folder goes, the root is closed to 0700 and a
        // fresh runtime folder is made with mode 0700.
        QFile::remove(runtime);
        QDir(runtime).removeRecursively();
        ::chmod(QFile::encodeName(install.root()).constData(), 0700);
        ::mkdir(QFile::encodeName(runtime).constData(), 0700);
    }
}

// A folder older versions made readable by others, that no one else can write to, is closed to them.
TEST_F(Startup, TheUsersOwnLockFolderReadableByOthersIsClosedToThem)
{
    givePassword();
    const QByteArray runtime = QFile::encodeName(install.root() + QStringLiteral("/runtime"));
    ::chmod(runtime.constData(), 0755);
    ASSERT_EQ(start(), StartupSequence::Result::Running);
    struct stat st {};
    ASSERT_EQ(::stat(runtime.constData(), &st), 0);
    // The start narrows the user's own folder from 0755 to 0700 instead of refusing it.
    EXPECT_EQ(st.st_mode & 07777, 0700u);
}

// A named pipe in the place of an option file would hold the start-up forever.
TEST_F(Startup, ANamedPipeForAnOptionFileEndsTheStartAtOnce)
{
    // Each name becomes a FIFO in a fresh installation, and the start must report it instead of
    // blocking on the open.
    for (const char* name : {"opt64.dll", "compinf.dll", "opt32.dll"}) {
        SCOPED_TRACE(name);
        TempInstallation fresh;
        MainFormState s;
        RecordingHost h(s);
        const QString file = fresh.path(QLatin1String(name));
        QFile::remove(file);
        ASSERT_EQ(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
        prompter.clear();
        EXPECT_EQ(StartupSequence(s, h).Run(), StartupSequence::Result::Ended);
        EXPECT_EQ(prompter.messages(),
                  QStringList{QStringLiteral("Cannot open the file %1: it is a named pipe, not a file.").arg(file)});
    }
}

// A foreign table is refused before the open writes anything to it.
TEST_F(Startup, AForeignEmployeeTableIsRefusedUnchanged)
{
    givePassword();
    const QString table = install.employeesDir() + QStringLiteral("/trkddx.db");
    QFile::remove(table);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(table).constData(), &db), SQLITE_OK);
    // A table named data with only Name and Passcode, without the InOut field the program needs.
    sqlite3_exec(db, "CREATE TABLE data (Name TEXT, Passcode TEXT)", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    const QByteArray before = fileBytes(table);
    EXPECT_EQ(start(), StartupSequence::Result::Ended);
    // The refusal names the missing field.
    EXPECT_EQ(prompter.messages(), QStringList{QStringLiteral("Field 'InOut' not found.")});
    EXPECT_EQ(fileBytes(table), before);
    // No SQLite write-ahead log appears beside the table, so the open wrote nothing.
    EXPECT_FALSE(QFile::exists(table + QStringLiteral("-wal")));
}

TEST_F(Startup, TheRunningCopyHoldsTheInstanceLock)
{
    givePassword();
    ASSERT_EQ(start(), StartupSequence::Result::Running);
    QProcess other;
    other.start(kestrum::testing::helperPath(), {QStringLiteral("lock"), QStringLiteral("Kestrum")});
    ASSERT_TRUE(other.waitForReadyRead(10000));
    // The helper prints "busy" when the lock is already held, here by the started copy.
    EXPECT_EQ(other.readLine().trimmed(), QByteArray("busy"));
    other.closeWriteChannel();
    ASSERT_TRUE(other.waitForFinished(10000));
}

TEST_F(Startup, AnUnexpectedErrorIsShownAndEndsTheProgram)
{
    // Each case puts one value that does not parse into opt64.dll of a fresh installation. The
    // error is shown once with the error icon, and the start ends before the splash is freed.
    struct Case {
        const char* name;
        QByteArray opt64;
        QString message;
    } cases[] = {
        {"rounding", "hrrnd=ten\r\n", "'ten' is not a valid integer value."},
        {"countdown", "dysleft=soon\r\n", "'soon' is not a valid integer value."},
        {"last start", "trkday=2005-03-01\r\n", "'2005-03-01' is not a valid date."},
        // Every character is shown, a NUL as its symbol: a message read back as a C string would end there.
        {"NUL bytes", QByteArray("hrrnd=\x01\0\xE9z\0\r\n", 13), QStringLiteral("'\x01\u2400\u00E9z\u2400' is not a valid integer value.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempInstallation fresh;
        MainFormState s;
        RecordingHost h(s);
        putBytes(fresh.path(QStringLiteral("opt64.dll")), c.opt64);
        prompter.clear();
        EXPECT_EQ(StartupSequence(s, h).Run(), StartupSequence::Result::Ended);
        ASSERT_EQ(prompter.records().size(), 1);
        EXPECT_EQ(prompter.records()[0].text, c.message);
        EXPECT_EQ(prompter.records()[0].icon, Prompter::Icon::Error);
        EXPECT_FALSE(h.calls.contains(QStringLiteral("free splash")));
        EXPECT_FALSE(h.calls.contains(QStringLiteral("getting started")));
    }
}

TEST_F(Startup, TheShutDownClosesEverythingAndWritesTheClosedLine)
{
    givePassword();
    ASSERT_EQ(start(), StartupSequence::Result::Running);
    host.calls.clear();
    // The clock moves on before shutting down, so the closed line shows a later time and date than
    // the opened one.
    clock.setNow(QDateTime(QDate(2005, 3, 8), QTime(6, 0, 1)));

    RunShutdown(state, host);
    // Shut-down closes the port before the server and makes no other host call.
    EXPECT_EQ(host.calls, (QStringList{"close port", "close server"}));
    EXPECT_FALSE(state.employees.Active());
    EXPECT_EQ(fileBytes(path("admin.txt")), QByteArray("Kestrum opened at: 17:04:09 on 03/07/2005\r\n"
                                                       "Kestrum closed at: 06:00:01 on 03/08/2005\r\n"));
}

} // namespace
