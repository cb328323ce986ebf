#pragma once

#include <QAbstractSocket>
#include <QString>

namespace kestrum {

class TForm1;

// Attaches the clock server to the main window: the protocol on ServerSocket1, punches through
// PunchByPasscode, errors on the status dot; makes the network set-up screen.
void InstallClockServer(TForm1& form);

// A connection reported an error: red dot, and for a port in use the conflict message.
void onClientError(TForm1& form, QAbstractSocket::SocketError error);

// Change Port: asks for a port from 1 to 65535, stores it and opens the server on it again, dropping every
// client. The caller has asked for the administrator password.
void ChangeServerPort(TForm1& form);

// The network set-up screen: modeless from the Help menu, modal from the getting-started screen.
void ShowNetworkSetup(bool modal);

namespace netmessages {
QString PortNotNumeric(const QString& previousPort);
QString PortInUse(const QString& port);
} // namespace netmessages

} // namespace kestrum
