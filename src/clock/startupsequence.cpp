/*
 * Runs the clock program's start-up and shut-down through a StartupHost, and builds the start-up's
 * error texts. Run wraps steps, which does each stage in a fixed order, updating the splash
 * between stages and filling MainFormState. A failed check goes through fatal, which shows its
 * message and returns false, so Run reports Ended; an exception thrown anywhere in steps is shown
 * and ends the program too. RunShutdown closes the devices and the table, then logs the closing
 * time.
 */
#include "clock/startupsequence.h"

#include "clock/activitylog.h"
#include "clock/archivecountdown.h"
#include "clock/installation.h"
#include "clock/mainformstate.h"
#include "clock/optionfiles.h"
#include "clock/startuptime.h"
#include "platform/application.h"
#include "platform/descriptorlimit.h"
#include "platform/installcheck.h"
#include "platform/prompter.h"
#include "platform/systemclock.h"

#include <QThread>
#include <cstdio>

namespace kestrum {

QString startupmessages::PortConflict(const QString& port)
{
    return QStringLiteral("Kestrum has experienced a conflict on port ") + port +
           QStringLiteral(".\nPlease try changing ports under EDIT.");
}

QString startupmessages::TooFewFiles(qint64 limit, qint64 needed)
{
    return QStringLiteral("Kestrum cannot start: the limit of open files is %1; at least %2 are needed.")
        .arg(limit)
        .arg(needed);
}

QString startupmessages::NoRoomForClients(qint64 limit, qint64 needed)
{
    return QStringLiteral("The clock server takes no network clients: the limit of open files is %1; at least %2 "
                          "are needed.")
        .arg(limit)
        .arg(needed);
}

QString startupmessages::NotSound(const QString& dir, const std::vector<installcheck::Fault>& faults)
{
    QString message = QStringLiteral("Kestrum cannot start from the installation in %1:").arg(dir);
    // Each fault adds its own line, part then reason; an empty list leaves only the heading line.
    for (const installcheck::Fault& fault : faults)
        message += QStringLiteral("\n%1: %2").arg(fault.part, fault.why);
    return message;
}

StartupSequence::Result StartupSequence::Run()
{
    try {
        if (steps())
            return Result::Running;
    } catch (const std::exception& error) {
        // Never run half-started: the error is shown and the program ends.
        host_.SetBusyCursor(false);
        host_.HideSplash();
        ReportException(error);
    }
    // Reached on a failed check, a cancelled first run and a shown exception alike, so the busy
    // cursor is cleared on each of them.
    host_.SetBusyCursor(false);
    return Result::Ended;
}

// Always returns false, so a check ends steps with return fatal(...). The two instance checks and
// the missing install dir keep the splash up; every later failure hides it.
bool StartupSequence::fatal(const QString& message, bool hideSplash)
{
    host_.SetBusyCursor(false);
    if (hideSplash)
        host_.HideSplash();
    Prompter::instance().ShowMessage(message);
    return false;
}

bool StartupSequence::steps()
{
    using namespace startupmessages;
    MainFormState& s = state_;

    host_.SetBusyCursor(true);
    host_.ShowStartupStatus(QStringLiteral("Loading time module..."), 200);
    s.DesktopLocked = false;
    s.DateTimeRequest = false;
    s.ShowGettingStarted = false;
    // The clock is read once here; the caption, the start date and the opened-at log line all come
    // from this one reading.
    const StartupTime started(SystemClock::Now());
    host_.SetClockCaption(started.ClockCaption());

    s.InstanceMutex = std::make_unique<InstanceLock>(QStringLiteral("Kestrum"));
    // On a refusal or a failed tryLock the lock object is dropped before the message, so the state
    // holds no lock that was never taken.
    if (const QString refusal = s.InstanceMutex->Refusal(); !refusal.isEmpty()) {
        s.InstanceMutex.reset();
        return fatal(refusal, false);
    }
    if (!s.InstanceMutex->tryLock()) {
        s.InstanceMutex.reset();
        return fatal(AlreadyRunning, false);
    }
    host_.FocusPasscodeBox();

    const auto installDir = Installation::ReadInstallDir();
    if (!installDir)
        return fatal(NotInstalled, false);
    SetInstallPaths(s, *installDir);

    host_.ShowStartupStatus(QStringLiteral("Loading directory structure..."), 200);
    if (!DirectoryPresent(s.AppDir))
        return fatal(MissingFilesA, true);
    if (!DirectoryPresent(s.EmployeesDir))
        return fatal(MissingFilesB, true);
    // Before anything reads the option files or opens the table.
    host_.FinishInterruptedJobs();
    ClearFileAttributes(s.Opt32Path);
    // Only a missing file is message A: one that is there but cannot be read ends the start with the reason.
    if (!ReadLinesIfPresent(s.Opt32Path))
        return fatal(MissingFilesA, true);
    // The check KestrumSetup registers an installation by.
    if (const auto faults = installcheck::Check(s.AppDir, installcheck::Depth::Start); !faults.empty())
        return fatal(NotSound(s.AppDir, faults), true);

    host_.ShowStartupStatus(QStringLiteral("Loading user options"), 150);
    s.StartDate = started.StartDate();
    ClearFileAttributes(s.Opt64Path);
    // The option buffer, used for each option file in turn.
    QStringList optionLines = Opt64File::Complete(s.Opt64Path, s.StartDate);
    Opt64File::Read(optionLines, s);
    // DesktopLocked was cleared above, so only the opt64 read can turn the lock on here.
    if (s.DesktopLocked)
        host_.SetDesktopLock(true);
    host_.ApplyPasscodeMask();

    for (const QString& path : {s.DepartmentsPath, s.ReportOptionsPath}) {
        ClearFileAttributes(path);
        CreateEmptyIfMissing(path);
    }
    ClearFileAttributes(s.CompanyInfoPath);
    s.CompanyName = CompanyNameOf(CreateEmptyIfMissing(s.CompanyInfoPath));

    host_.ShowStartupStatus(QStringLiteral("Setting system logs..."), 150);
    ClearFileAttributes(s.AdminLogPath);
    ActivityLog::Append(s.AdminLogPath, ActivityLog::OpenedLine(started.LogText()));
    s.StartWithWindows = Installation::ReadStartWithWindows();

    // The shared buffer now takes opt32's padded lines, which the first-run branch may change
    // before they are read into the state.
    const QStringList opt32 = ReadLinesOrFail(s.Opt32Path);
    optionLines = Opt32File::Padded(opt32);
    // The splash and busy cursor are put away for the first-run form. An empty PasswordResult
    // means it was cancelled: steps returns false with no message, and Run ends. Otherwise the
    // password replaces its line, opt32 is rewritten, and the splash returns.
    if (Opt32File::FirstRunDue(opt32)) {
        host_.SetBusyCursor(false);
        host_.HideSplash();
        host_.ShowFirstRunForm();
        if (s.PasswordResult.isEmpty())
            return false;
        host_.SetBusyCursor(true);
        optionLines[Opt32File::PasswordLine] = s.PasswordResult;
        Opt32File::Write(s.Opt32Path, optionLines);
        host_.ShowSplashAgain();
    }
    Opt32File::Read(optionLines, s);

    host_.ShowStartupStatus(QStringLiteral("Loading system database..."), 300);
    ClearFileAttributes(s.EmployeesDir + QStringLiteral("/trkddx.db"));
    ClearFileAttributes(s.EmployeesDir + QStringLiteral("/trkddx.MB"));
    s.employees.SetFileName(s.EmployeesDir + QStringLiteral("/trkddx.db"));
    // A table without the fields the clock reads is refused before the open changes anything in its file.
    s.employees.Open(Table::OpenMode::Exclusive, installcheck::RequiredFields(QStringLiteral("trkddx.db")));

    host_.ShowStartupStatus(QStringLiteral("Restructuring link files..."), 300);
    // The archive form is reached only through this callback, which hands the countdown the form's
    // result.
    ArchiveCountdown::Advance(s.Opt64Path, optionLines, s.StartDate, s.ArchiveDaysLeft,
                              [&] { return host_.ShowArchiveForm(QStringLiteral("AUTO")); });

    s.EmployeeCount = s.employees.RecordCount();
    if (s.EmployeeCount > 0)
        host_.RefreshClockedInList();
    host_.SetBusyCursor(false);

    // An empty port name or "0" means no serial device, and the start goes on without one.
    if (!s.CommPortName.isEmpty() && s.CommPortName != QLatin1String("0"))
        host_.OpenCommPort(s.CommPortName);

    // When TryWholeNumber gives 0 for the configured port, 3243 is used instead.
    if (TryWholeNumber(s.ServerPort) == 0)
        s.ServerPort = QStringLiteral("3243");
    // The server listens all the same, but closes every client at once: the administrator must hear why.
    const qint64 limit = DescriptorLimit();
    // Needed is the reserve for the ideal thread count plus one. When the limit is below it, the
    // shortfall text goes to stderr and the admin log and stays in ServerShortfall, which keeps
    // the status dot from going green.
    if (const qint64 needed = DescriptorReserve(QThread::idealThreadCount()) + 1; limit < needed) {
        s.ServerShortfall = NoRoomForClients(limit, needed);
        std::fprintf(stderr, "%s\n", s.ServerShortfall.toLocal8Bit().constData());
        ActivityLog::Append(s.AdminLogPath, s.ServerShortfall);
    }
    // A failed listen is not fatal: the conflict is shown and the start still counts as Running.
    if (!host_.OpenClockServer())
        Prompter::instance().ShowMessage(PortConflict(s.ServerPort));

    host_.ShowStartupStatus(QStringLiteral("Loading final variables..."), 1300);
    host_.HideSplash();
    host_.FreeSplash();
    // ShowGettingStarted was cleared at the start, so only the option reads can turn this screen
    // on.
    if (s.ShowGettingStarted)
        host_.ShowGettingStartedScreen();
    return true;
}

void RunShutdown(MainFormState& state, StartupHost& host)
{
    // The closes come before the closed-at line, and the time is read afresh, not taken from the
    // start.
    host.CloseCommPort();
    host.CloseClockServer();
    state.employees.Close();
    const StartupTime closed(SystemClock::Now());
    ActivityLog::Append(state.AdminLogPath, ActivityLog::ClosedLine(closed.LogText()));
}

} // namespace kestrum
