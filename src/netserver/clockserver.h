#pragma once

#include "netserver/clockdispatcher.h"
#include "netserver/remotereports.h"

#include <QAbstractSocket>
#include <QObject>

class QTcpServer;
class QTcpSocket;

namespace kestrum {

struct MainFormState;

// Carries the clock protocol's bytes between the clients and the dispatcher, on the GUI thread. The listening
// socket is the main window's; this object accepts its connections, greets each, hands every whole message to
// the dispatcher and writes the replies back.
class ClockServer : public QObject {
    Q_OBJECT
public:
    // Reply bytes one connection may leave unread; a client that falls further behind is dropped.
    static constexpr qint64 MaxQueuedReply = 1 << 20;

    ClockServer(QTcpServer& listener, MainFormState& state, ClockDispatcher::PunchRoutine punch,
                QObject* parent = nullptr);

    // A connection was accepted: greet it with the time.
    void ServerSocket1ClientConnect(QTcpSocket* socket);

Q_SIGNALS:
    // A connection or the listener reported an error other than the client closing its end.
    void ServerSocket1ClientError(QAbstractSocket::SocketError error);

private:
    void acceptPending();
    // Shown once the current event is over, and one at a time: a client must not stack message boxes.
    void reportLater(const std::exception& error);

    QTcpServer& listener_;
    RemoteReports reports_;
    ClockDispatcher dispatcher_;
    bool errorPending_ = false;

    friend class ClientConnection;
};

} // namespace kestrum
