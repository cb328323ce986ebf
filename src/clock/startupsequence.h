#pragma once

#include "platform/installcheck.h"

#include <QString>
#include <vector>

namespace kestrum {

struct MainFormState;

// What the start-up and the shut-down ask of the main window and of the neighbouring subsystems. ClockWindow
// implements it; tests give a recording one.
class StartupHost {
public:
    virtual ~StartupHost() = default;

    // Splash form and main window.
    virtual void ShowStartupStatus(const QString& text, int pauseMs) = 0;
    virtual void HideSplash() = 0;
    virtual void ShowSplashAgain() = 0;
    virtual void FreeSplash() = 0;
    virtual void SetBusyCursor(bool busy) = 0;
    virtual void SetClockCaption(const QString& caption) = 0;
    virtual void FocusPasscodeBox() = 0;
    virtual void ApplyPasscodeMask() = 0; // from HidePasscodes
    virtual void RefreshClockedInList() = 0;

    // Administration.
    virtual void SetDesktopLock(bool on) = 0;
    // Shows the first-run form, which leaves the scrambled password in PasswordResult (empty when cancelled).
    virtual void ShowFirstRunForm() = 0;
    // Completes or undoes a restore that was stopped midway and removes what stopped writes left. Throws.
    virtual void FinishInterruptedJobs() = 0;
    // True when the archive countdown starts its next period: the archive finished or the user cancelled it.
    virtual bool ShowArchiveForm(const QString& mode) = 0;
    virtual void ShowGettingStartedScreen() = 0;

    // Serial device and clock server.
    virtual void OpenCommPort(const QString& portName) = 0;
    virtual void CloseCommPort() = 0;
    // Enables the network set-up item, listens on ServerPort and shows the status dot, green only when listening
    // with room for clients (no ServerShortfall); true when listening.
    virtual bool OpenClockServer() = 0;
    virtual void CloseClockServer() = 0;
};

namespace startupmessages {
inline const QString AlreadyRunning = QStringLiteral("Kestrum is already running!");
inline const QString NotInstalled = QStringLiteral("Kestrum was not installed properly!");
inline const QString MissingFilesA =
    QStringLiteral("Error!  Kestrum was not installed correctly.\nImportant directories and files are missing, "
                   "please\ntry re-installing Kestrum.");
inline const QString MissingFilesB =
    QStringLiteral("Error!  Kestrum was not installed correctly\n.Important directories and files are missing, "
                   "please\ntry re-installing Kestrum.");
QString PortConflict(const QString& port);
// The limit on open files is below what the program needs to run at all.
QString TooFewFiles(qint64 limit, qint64 needed);
// An installation that fails the check KestrumSetup registers by: each part and what is wrong with it.
QString NotSound(const QString& dir, const std::vector<installcheck::Fault>& faults);
// The limit on open files leaves nothing for the clock server's clients.
QString NoRoomForClients(qint64 limit, qint64 needed);
} // namespace startupmessages

// The start-up: checks the installation, completes and reads the option files, writes the "opened at" line,
// opens the employee table, runs the archive countdown and opens the devices, in that order.
class StartupSequence {
public:
    enum class Result { Running, Ended };

    StartupSequence(MainFormState& state, StartupHost& host) : state_(state), host_(host) {}

    // Ended: a check failed (after its message), the first run was cancelled, or an unexpected error was shown;
    // the program must end.
    Result Run();

private:
    bool steps();
    bool fatal(const QString& message, bool hideSplash);

    MainFormState& state_;
    StartupHost& host_;
};

// The shut-down: closes the serial device, the clock server and the employee table, then writes the
// "closed at" line. Throws FileError when the log cannot be written.
void RunShutdown(MainFormState& state, StartupHost& host);

} // namespace kestrum
