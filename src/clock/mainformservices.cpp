// The main form's calls into administration and the serial device.
#include "clock/deskservices.h"
#include "clock/mainform.h"
#include "platform/prompter.h"

namespace kestrum {

DeskServices& deskServices()
{
    static DeskServices services;
    return services;
}

// The start-up has already set DesktopLocked.
void TForm1::SetDesktopLock(bool on)
{
    if (deskServices().setDesktopLock)
        deskServices().setDesktopLock(on);
}

// Without a first-run form no password is asked for, nothing is written and the start-up goes on.
bool TForm1::ShowFirstRunForm()
{
    if (!deskServices().showFirstRunForm)
        return false;
    deskServices().showFirstRunForm();
    return true;
}

// Without an archive window nothing is archived; the countdown still starts its next period.
void TForm1::ShowArchiveForm(const QString& mode)
{
    ArchiveMode = mode;
    if (deskServices().showArchiveForm)
        deskServices().showArchiveForm(mode);
}

void TForm1::ShowGettingStartedScreen()
{
    if (deskServices().showGettingStarted)
        deskServices().showGettingStarted();
}

// No serial device support yet: the port stays closed.
void TForm1::OpenCommPort(const QString&) {}

void TForm1::CloseCommPort() {}

// No full-screen keypad yet: the main window's own keypad stays in use.
void TForm1::ShowFullScreenKeypad() {}

bool TForm1::FormCloseQuery()
{
    const QString locked =
        QStringLiteral("Kestrum is locked, an administrator must unlock\nKestrum before you can close it.");
    bool canClose = true;
    if (DesktopLocked) {
        Prompter::instance().ShowMessage(locked);
        canClose = false;
    }
    if (LockExit == QLatin1String("1")) {
        Prompter::instance().ShowMessage(locked);
        canClose = false;
    }
    return canClose;
}

} // namespace kestrum
