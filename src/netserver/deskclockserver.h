#pragma once

#include <QAbstractSocket>
#include <QString>

namespace kestrum {

class ClockWindow;

// Attaches the clock server to the main window: the protocol on the window's listener, punches through
// PunchByPasscode, errors on the status dot, as many clients at once as the process's descriptors leave room for;
// makes the network set-up screen.
void InstallClockServer(ClockWindow& form);

// A connection reported an error: red dot, and for a port in use the conflict message.
void onClientError(ClockWindow& form, QAbstractSocket::SocketError error);

// Change Port: asks for a port from 1 to 65535, stores it and opens the server on it again, dropping every
// client. The caller has asked for the administrator password.
void ChangeServerPort(ClockWindow& form);

// The network set-up screen: modeless from the Help menu, modal from the getting-started screen.
void ShowNetworkSetup(bool modal);

namespace netmessages {
QString PortNotNumeric(const QString& previousPort);
QString PortInUse(const QString& port);
} // namespace netmessages

} // namespace kestrum
