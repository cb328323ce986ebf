/*
 * Wires the clock server into the main window, and handles port changes and the network set-up
 * screen. InstallClockServer builds a ClockServer on the window's listener and sends passcode
 * punches to the window. It connects the server's client errors and rolled-back punches back to
 * the window, and it creates the global set-up form, so it must run before ShowNetworkSetup.
 * ChangeServerPort checks the typed port, stores it in the options file, then closes the server
 * and opens it again on the new port.
 */
#include "netserver/deskclockserver.h"

#include "clock/mainform.h"
#include "clock/optionfiles.h"
#include "clock/statusdot.h"
#include "netserver/clockserver.h"
#include "netserver/setupnetwork.h"
#include "platform/descriptorlimit.h"
#include "platform/prompter.h"

namespace kestrum {

QString netmessages::PortNotNumeric(const QString& previousPort)
{
    return QStringLiteral("Port Number must be a numeric value\nAutomatically resolving back to previous port [") +
           previousPort + QStringLiteral("].");
}

QString netmessages::PortInUse(const QString& port)
{
    return QStringLiteral("Kestrum has experienced a conflict on port ") + port +
           QStringLiteral(".\nPlease try changing ports under the Edit menu.");
}

void InstallClockServer(ClockWindow& form)
{
    // The client cap comes from the process's descriptor limit through ConnectionCap. The punch
    // callback passes false as PunchByPasscode's second argument.
    auto* server = new ClockServer(
        *form.serverListener, form, [&form](const QString& passcode) { return form.PunchByPasscode(passcode, false); },
        &form, ClientLimits{.total = ConnectionCap(DescriptorLimit())});
    QObject::connect(server, &ClockServer::clientError, &form,
                     [&form](QAbstractSocket::SocketError error) { onClientError(form, error); });
    // Rolled-back punches change who is clocked in, so the window's list is rebuilt to match.
    QObject::connect(server, &ClockServer::PunchesRolledBack, &form, [&form] { form.RefreshClockedInList(); });
    // The form is parented to the window; ShowNetworkSetup uses this global, so it stays null
    // until this line runs.
    networkSetupForm = new NetworkSetupForm(form, &form);
}

void onClientError(ClockWindow& form, QAbstractSocket::SocketError error)
{
    if (error == QAbstractSocket::AddressInUseError)
        Prompter::instance().ShowMessage(netmessages::PortInUse(form.ServerPort));
    // Every client error turns the dot red, whatever its kind; only a port in use also shows a
    // message.
    form.serverStatusDot->SetBrushColor(QColor(255, 0, 0));
}

void ChangeServerPort(ClockWindow& form)
{
    const QString previous = form.ServerPort;
    // A cancelled prompt gives back the previous port, which then goes through the same checks and
    // reopening as a typed one.
    const QString answer =
        Prompter::instance()
            .InputText(QStringLiteral("Port Change"), QStringLiteral("Enter new port number"), previous, false)
            .value_or(previous);
    // An empty answer fails at once. Otherwise each character must pass IsDigitChar, so "80a" or "
    // 80" fails.
    bool digits = !answer.isEmpty();
    for (const QChar c : answer)
        digits = digits && ClockWindow::IsDigitChar(QString(c));
    // Both the digit check and ListenPortOf must pass. Otherwise the message names the previous
    // port, and nothing is stored or reopened.
    if (!digits || !ListenPortOf(answer)) {
        Prompter::instance().ShowMessage(netmessages::PortNotNumeric(previous));
        return;
    }
    // Stored first: a file that cannot be written leaves the server as it was.
    Opt32File::WriteLine(form.Opt32Path, Opt32File::ServerPortLine, answer);
    // The server is closed before ServerPort changes, so connected clients are dropped and
    // OpenClockServer listens on the new value.
    form.CloseClockServer();
    form.ServerPort = answer;
    // If opening fails, the new port stays stored and in ServerPort; only the conflict message is
    // shown.
    if (!form.OpenClockServer())
        Prompter::instance().ShowMessage(startupmessages::PortConflict(answer));
}

void ShowNetworkSetup(bool modal)
{
    if (modal) {
        // exec blocks until the dialog closes.
        networkSetupForm->exec();
        return;
    }
    // Show, raise and activate together bring a modeless screen that is already open to the front.
    networkSetupForm->show();
    networkSetupForm->raise();
    networkSetupForm->activateWindow();
}

} // namespace kestrum
