// The main form's calls into administration and the serial device.
#include "clock/deskservices.h"
#include "clock/fullscreen.h"
#include "clock/mainform.h"
#include "clock/serialreader.h"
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

void TForm1::FinishInterruptedJobs()
{
    if (deskServices().finishInterruptedJobs)
        deskServices().finishInterruptedJobs();
}

// Without an archive window nothing is archived; the countdown still starts its next period.
bool TForm1::ShowArchiveForm(const QString& mode)
{
    ArchiveMode = mode;
    return !deskServices().showArchiveForm || deskServices().showArchiveForm(mode);
}

void TForm1::ShowGettingStartedScreen()
{
    if (deskServices().showGettingStarted)
        deskServices().showGettingStarted();
}

// A port that cannot be had leaves the program running without the device.
void TForm1::OpenCommPort(const QString& portName)
{
    if (!serialDevice_)
        serialDevice_ = std::make_unique<SerialDevice>([this](const QString& line) { PunchByDeviceLine(*this, line); });
    const QString initCommand = ExternalDevice == QLatin1String("M220") ? QStringLiteral("INIT_M220") : QString();
    if (!serialDevice_->Open(portName, initCommand)) {
        Prompter::instance().ShowMessage(QStringLiteral("Invalid handle on comm port!"));
        CommPortName = QStringLiteral("0");
    }
}

void TForm1::CloseCommPort()
{
    if (serialDevice_)
        serialDevice_->Close();
}

bool TForm1::CommPortOpen() const { return serialDevice_ && serialDevice_->IsOpen(); }

void TForm1::ShowFullScreenKeypad()
{
    if (!fullScreen_)
        fullScreen_ = new TFullScreen(*this);
    fullScreen_->exec();
}

bool TForm1::FormCloseQuery()
{
    const QString locked =
        QStringLiteral("Kestrum is locked, an administrator must unlock\nKestrum before you can close it.");
    if (!DesktopLocked && LockExit != QLatin1String("1"))
        return true;
    Prompter::instance().ShowMessage(locked);
    return false;
}

} // namespace kestrum
