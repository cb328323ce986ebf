#pragma once

#include "netserver/clockdispatcher.h"
#include "netserver/remotereports.h"

#include <QAbstractSocket>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QThread>
#include <QTimer>

class QTcpSocket;

namespace kestrum {

class ClientConnection;
class ClientListener;
struct MainFormState;
class Table;

// Bounds on the clock server's clients: each connection costs buffers and a descriptor, so no client may take
// them all.
struct ClientLimits {
    static constexpr int MaxTotal = 512;

    int perAddress = 32;     // open connections from one address group (ClientGroup)
    int total = MaxTotal;    // open connections in all
    qint64 idleMs = 120'000; // a connection that neither sends nor takes a reply for this long is closed
};

// Open connections allowed in all to a process that may hold `descriptorLimit` descriptors on a machine with
// `cores` cores: what the reserve (DescriptorReserve) leaves, and never more than ClientLimits::MaxTotal.
int ConnectionCap(qint64 descriptorLimit, int cores = QThread::idealThreadCount());

// Carries the clock protocol's bytes between the clients and the dispatcher, on the GUI thread. The listening
// socket is the main window's; this object accepts its connections, greets each, hands every whole message to
// the dispatcher and writes the replies back.
//
// The connections that have something to read are answered together in rounds. A round first answers the
// version and time requests that wait in front of anything else, at once and whatever the table is doing; then
// the punches of the round are committed together, and the rest of the round's replies go out only after that
// commit, so each punch is answered only once it is stored, while many clients punching at once share the wait
// for the disk. A round does little report work (one report request per connection, and no new one once a
// fraction of a second has gone on reports), so other clients' reports never hold up a punch or the keypad
// for long; what is left waits, in order, for the next round.
class ClockServer : public QObject {
    Q_OBJECT
public:
    // Reply bytes one connection may leave unread; a client that falls further behind is dropped.
    static constexpr qint64 MaxQueuedReply = 1 << 20;
    // Unread reply bytes of all connections together; past it, the clients furthest behind are dropped.
    static constexpr qint64 MaxQueuedReplies = 64 << 20;

    ClockServer(ClientListener& listener, MainFormState& state, ClockDispatcher::PunchRoutine punch,
                QObject* parent = nullptr, ClientLimits limits = ClientLimits());
    ~ClockServer() override;

    // A connection was accepted: greet it with the time.
    void onClientConnected(QTcpSocket* socket);
    // Data arrived on a connection: it is answered in the next round.
    void onClientReadyRead(ClientConnection* connection);

Q_SIGNALS:
    // A connection or the listener reported an error other than the client closing its end.
    void clientError(QAbstractSocket::SocketError error);
    // A round's commit failed: the punches made in it are not stored, and nobody was told they were.
    void PunchesRolledBack();

private:
    void acceptPending();
    void answerReady();
    void closeIdle();
    void dropFurthestBehind();
    // Shown once the current event is over, and one at a time: a client must not stack message boxes.
    void reportLater(const std::exception& error);

    ClientListener& listener_;
    Table& table_;
    ClientLimits limits_;
    RemoteReports reports_;
    ClockDispatcher dispatcher_;
    QList<QPointer<ClientConnection>> ready_;
    QSet<ClientConnection*> connections_;
    QHash<QString, int> perGroup_;
    QTimer idleTimer_;
    bool answerPending_ = false;
    bool errorPending_ = false;
    bool tableUnavailable_ = false;  // this round could not start its transaction
    bool tableFailureShown_ = false; // and that has been reported since the last round that could

    friend class ClientConnection;
};

} // namespace kestrum
