#pragma once

#include <QAbstractSocket>
#include <QString>

namespace kestrum {

class TForm1;

// Attaches the clock server to the main window: the protocol on ServerSocket1, punches through
// PunchByPasscode, errors on the status dot, and the network set-up screen.
void InstallClockServer(TForm1& form);

// A connection reported an error: red dot, and for a port in use the conflict message.
void ServerSocket1ClientError(TForm1& form, QAbstractSocket::SocketError error);

// Change Port: asks for a port from 1 to 65535, stores it and opens the server on it again, dropping every
// client. The caller has asked for the administrator password.
void ChangePort1Click(TForm1& form);

// Help, Setup Network: the set-up screen, modeless.
void SetupNetwork1Click();

namespace netmessages {
QString PortNotNumeric(const QString& previousPort);
QString PortInUse(const QString& port);
} // namespace netmessages

} // namespace kestrum
