#pragma once

#include "netserver/clockdispatcher.h"
#include "netserver/remotereports.h"

#include <QAbstractSocket>
#include <QList>
#include <QObject>
#include <QPointer>

class QTcpServer;
class QTcpSocket;

namespace kestrum {

class ClientConnection;
struct MainFormState;
class Table;

// Carries the clock protocol's bytes between the clients and the dispatcher, on the GUI thread. The listening
// socket is the main window's; this object accepts its connections, greets each, hands every whole message to
// the dispatcher and writes the replies back.
//
// Every connection that has something to read is answered in one round: the punches of the round are committed
// together, and the round's replies go out only after that commit, so each punch is answered only once it is
// stored, while many clients punching at once share the wait for the disk.
class ClockServer : public QObject {
    Q_OBJECT
public:
    // Reply bytes one connection may leave unread; a client that falls further behind is dropped.
    static constexpr qint64 MaxQueuedReply = 1 << 20;

    ClockServer(QTcpServer& listener, MainFormState& state, ClockDispatcher::PunchRoutine punch,
                QObject* parent = nullptr);

    // A connection was accepted: greet it with the time.
    void ServerSocket1ClientConnect(QTcpSocket* socket);
    // Data arrived on a connection: it is answered in the next round.
    void ServerSocket1ClientRead(ClientConnection* connection);

Q_SIGNALS:
    // A connection or the listener reported an error other than the client closing its end.
    void ServerSocket1ClientError(QAbstractSocket::SocketError error);
    // A round's commit failed: the punches made in it are not stored, and nobody was told they were.
    void PunchesRolledBack();

private:
    void acceptPending();
    void answerReady();
    // Shown once the current event is over, and one at a time: a client must not stack message boxes.
    void reportLater(const std::exception& error);

    QTcpServer& listener_;
    Table& table_;
    RemoteReports reports_;
    ClockDispatcher dispatcher_;
    QList<QPointer<ClientConnection>> ready_;
    bool answerPending_ = false;
    bool errorPending_ = false;

    friend class ClientConnection;
};

} // namespace kestrum
