#pragma once

#include "netserver/passcodethrottle.h"

#include <QByteArray>
#include <QString>
#include <exception>
#include <functional>

namespace kestrum {

class RemoteReports;
class ReplySink;

// Answers the clients' messages, one at a time. Plain C++: the server hands it each message cut from a
// connection, with the client's address and the connection's sink.
class ClockDispatcher {
public:
    // Punches the employee whose passcode this is (four digits) and returns the reply without its terminator:
    // "1"/"2" + time + "#" + name, or "5" + time + "#" when nobody has it. The server holds the reply back until
    // the punch is committed.
    using PunchRoutine = std::function<QString(const QString& passcode)>;
    // Shows an error that escaped the handling of one message.
    using ErrorReporter = std::function<void(const std::exception& error)>;

    ClockDispatcher(RemoteReports& reports, PunchRoutine punch, ErrorReporter reportError);

    // Handles one message (without its terminator) from a client whose address counts in `group`
    // (ClientGroup). Never throws: an error is reported, and the next message is handled as usual.
    void Dispatch(const QByteArray& message, const QString& group, ReplySink& sink);

private:
    RemoteReports& reports_;
    PunchRoutine punch_;
    ErrorReporter reportError_;
    PasscodeThrottle throttle_;
};

} // namespace kestrum
