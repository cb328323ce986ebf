// The clock window's calls into administration and the serial device.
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
void ClockWindow::SetDesktopLock(bool on)
{
    if (deskServices().setDesktopLock)
        deskServices().setDesktopLock(on);
}

void ClockWindow::ShowFirstRunForm() { deskServices().showFirstRunForm(); }

void ClockWindow::FinishInterruptedJobs()
{
    if (deskServices().finishInterruptedJobs)
        deskServices().finishInterruptedJobs();
}

// Without an archive window nothing is archived; the countdown still starts its next period.
bool ClockWindow::ShowArchiveForm(const QString& mode)
{
    ArchiveMode = mode;
    return !deskServices().showArchiveForm || deskServices().showArchiveForm(mode);
}

void ClockWindow::ShowGettingStartedScreen()
{
    if (deskServices().showGettingStarted)
        deskServices().showGettingStarted();
}

// A port that cannot be had leaves the program running without the device.
void ClockWindow::OpenCommPort(const QString& portName)
{
    if (!serialDevice_)
        serialDevice_ = std::make_unique<SerialDevice>([this](const QString& line) { PunchByDeviceLine(*this, line); });
    if (!serialDevice_->Open(portName)) {
        Prompter::instance().ShowMessage(QStringLiteral("Invalid handle on comm port!"));
        CommPortName = QStringLiteral("0");
    }
}

void ClockWindow::CloseCommPort()
{
    if (serialDevice_)
        serialDevice_->Close();
}

bool ClockWindow::CommPortOpen() const { return serialDevice_ && serialDevice_->IsOpen(); }

void ClockWindow::ShowFullScreenKeypad()
{
    if (!fullScreen_)
        fullScreen_ = new FullScreenKeypad(*this);
    fullScreen_->exec();
}

bool ClockWindow::confirmClose()
{
    const QString locked =
        QStringLiteral("Kestrum is locked, an administrator must unlock\nKestrum before you can close it.");
    if (!DesktopLocked && LockExit != QLatin1String("1"))
        return true;
    Prompter::instance().ShowMessage(locked);
    return false;
}

} // namespace kestrum
