#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace kestrum {

// What a serial clock device has sent: lines ended by LF, a passcode per line. Text that does not end in a line
// end yet waits here for the next read, across a close and reopen of the port too.
class DeviceLines {
public:
    // Takes the bytes of one read, up to the first zero byte, and returns the lines they complete, in order,
    // each without its LF and without a CR just before it (a device that ends lines with LF alone keeps its
    // last character).
    QStringList Append(const char* ReceiveBuffer);
    const QByteArray& Pending() const { return pending_; }

private:
    QByteArray pending_;
};

// The text of the message box for a device line that is not a passcode: the line itself, but with every digit as
// "*" when passcodes are hidden.
QString DeviceLineMessage(const QString& line, bool hidePasscodes);

} // namespace kestrum
