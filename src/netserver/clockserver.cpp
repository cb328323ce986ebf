#include "netserver/clockserver.h"

#include "clock/mainformstate.h"
#include "netserver/clockprotocol.h"
#include "netserver/messagecutter.h"
#include "netserver/passcodethrottle.h"
#include "netserver/replysink.h"
#include "platform/application.h"
#include "platform/clientlistener.h"
#include "platform/descriptorlimit.h"
#include "platform/error.h"
#include "platform/systemclock.h"
#include "platform/table.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <sys/socket.h>

namespace kestrum {

namespace {

// What one connection may hold that has not been read yet; the kernel keeps the rest until it is.
constexpr qint64 readBufferBytes = 64 * 1024;
// Messages one connection has answered in one round at most; the rest wait for the next round.
constexpr int messagesPerRound = 64;
// Once a round has spent this long on reports, the connections still asking for one wait for the next round.
constexpr qint64 reportBudgetMs = 50;
// How long a round waits for a table another process holds before it tries again in a later round.
constexpr int lockWaitMs = 100;
constexpr int idleCheckMs = 1000;

qint64 monotonicNow() { return SystemClock::instance().monotonicMs(); }

} // namespace

// One client: its own input buffer, and the replies to what it sent, held until the punches among them are
// committed. Lives as long as its socket.
class ClientConnection : public QObject, public ReplySink {
public:
    // How far one call of answer() goes through the waiting messages.
    enum class Scope {
        NoTable,   // up to the first message that reads the table
        NoReport,  // up to the first report request
        OneReport, // up to the second report request
    };

    ClientConnection(QTcpSocket* socket, ClockServer& server, QString group)
        : QObject(socket), socket_(socket), server_(&server), group_(std::move(group)), lastActive_(monotonicNow())
    {
        server.connections_.insert(this);
        ++server.perGroup_[group_];
        if (!server.idleTimer_.isActive())
            server.idleTimer_.start();
        socket->setReadBufferSize(readBufferBytes);
        connect(socket, &QTcpSocket::readyRead, this, [this] {
            if (closing_) {
                socket_->readAll(); // closing: what still comes is of no use
                return;
            }
            lastActive_ = monotonicNow();
            if (server_)
                server_->onClientReadyRead(this);
        });
        connect(socket, &QTcpSocket::bytesWritten, this, [this] {
            lastActive_ = monotonicNow();
            finishClosing();
        });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
            // A client that closes its end (normally or not) is no error of the server's.
            if (error != QAbstractSocket::RemoteHostClosedError && server_)
                Q_EMIT server_->clientError(error);
        });
    }
    ~ClientConnection() override { detach(); }

    // The server goes first: it no longer counts this connection.
    void detach()
    {
        if (!server_)
            return;
        server_->connections_.remove(this);
        if (--server_->perGroup_[group_] == 0)
            server_->perGroup_.remove(group_);
        if (server_->connections_.isEmpty())
            server_->idleTimer_.stop();
        server_ = nullptr;
    }

    qint64 lastActive() const { return lastActive_; }
    qint64 unsent() const { return socket_->bytesToWrite(); }
    void abort() { socket_->abort(); }

    void startRound()
    {
        answered_ = 0;
        reported_ = false;
    }

    // Answers the waiting messages in order, as far as `scope` and the round's share allow, reading more from
    // the socket only once every message already cut is answered.
    void answer(Scope scope)
    {
        if (!open())
            return;
        while (answered_ < messagesPerRound) {
            if (!front_)
                front_ = nextMessage();
            if (!front_)
                break;
            const clockprotocol::Request request = clockprotocol::Parse(*front_).request;
            if (scope == Scope::NoTable && clockprotocol::ReadsTable(request))
                return;
            if (clockprotocol::IsReport(request)) {
                if (scope == Scope::NoReport || reported_)
                    return;
                reported_ = true;
            }
            const QByteArray message = *std::exchange(front_, std::nullopt);
            ++answered_;
            // The table could not be had this round: a request that needs it is refused (the failure is shown).
            if (!(server_->tableUnavailable_ && clockprotocol::ReadsTable(request)))
                server_->dispatcher_.Dispatch(message, group_, *this);
            if (dropping_)
                return;
        }
        // Input past the limit: the connection closes once every whole message before it is answered.
        closeAfterReplies_ = tooLong_ && !front_ && !cutter_.HasMessage();
    }

    bool waitsForTable() const
    {
        return open() && front_ && clockprotocol::ReadsTable(clockprotocol::Parse(*front_).request);
    }
    bool waitsForReport() const
    {
        return open() && front_ && clockprotocol::IsReport(clockprotocol::Parse(*front_).request);
    }
    bool reportedThisRound() const { return reported_; }
    // Something is left for the next round: a cut message, or bytes not read yet.
    bool hasWork() const
    {
        return open() && (front_ || cutter_.HasMessage() || (!tooLong_ && socket_->bytesAvailable() > 0));
    }

    void Write(const QByteArray& line) override
    {
        if (dropping_)
            return;
        held_ += line;
        if (held_.size() + socket_->bytesToWrite() > ClockServer::MaxQueuedReply)
            dropping_ = true;
    }

    void sendHeld()
    {
        if (dropping_) {
            socket_->abort();
            return;
        }
        if (!held_.isEmpty() && socket_->state() == QAbstractSocket::ConnectedState) {
            socket_->write(held_);
            socket_->flush();
        }
        held_.clear();
        if (closeAfterReplies_ && !closing_) {
            closing_ = true;
            finishClosing();
        }
    }
    void discardHeld() { held_.clear(); }

private:
    bool open() const { return !dropping_ && !closing_ && socket_->state() == QAbstractSocket::ConnectedState; }

    std::optional<QByteArray> nextMessage()
    {
        if (!cutter_.HasMessage() && !tooLong_)
            tooLong_ = !cutter_.Append(socket_->readAll());
        return cutter_.Next();
    }

    // Once every reply has left, the server's end is shut for writing: the client reads the replies up to the
    // end and closes its side, which ends the connection. Input still arriving is thrown away meanwhile; a
    // client that never closes is closed as idle.
    void finishClosing()
    {
        if (!closing_ || shutDown_ || socket_->bytesToWrite() > 0)
            return;
        shutDown_ = true;
        socket_->readAll();
        ::shutdown(int(socket_->socketDescriptor()), SHUT_WR);
    }

    QTcpSocket* socket_;
    ClockServer* server_;
    QString group_;
    qint64 lastActive_;
    MessageCutter cutter_;
    std::optional<QByteArray> front_; // cut, not yet answered
    QByteArray held_;
    int answered_ = 0;
    bool reported_ = false;
    bool tooLong_ = false;           // a message grew past the limit
    bool closeAfterReplies_ = false; // and every whole message before it is answered
    bool closing_ = false;
    bool shutDown_ = false;
    bool dropping_ = false; // fell too far behind reading its replies
};

int ConnectionCap(qint64 descriptorLimit, int cores)
{
    return int(std::clamp<qint64>(descriptorLimit - DescriptorReserve(cores), 0, ClientLimits::MaxTotal));
}

ClockServer::ClockServer(ClientListener& listener, MainFormState& state, ClockDispatcher::PunchRoutine punch,
                         QObject* parent, ClientLimits limits)
    : QObject(parent), listener_(listener), table_(state.employees), limits_(limits), reports_(state),
      dispatcher_(reports_, std::move(punch), [this](const std::exception& error) { reportLater(error); })
{
    // A storm of clients connecting at once waits in the queue instead of being refused.
    listener.setListenBacklogSize(256);
    connect(&listener, &ClientListener::newConnection, this, &ClockServer::acceptPending);
    connect(&listener, &ClientListener::acceptError, this, &ClockServer::clientError);
    idleTimer_.setInterval(idleCheckMs);
    connect(&idleTimer_, &QTimer::timeout, this, &ClockServer::closeIdle);
}

ClockServer::~ClockServer()
{
    for (ClientConnection* connection : QSet<ClientConnection*>(connections_))
        connection->detach();
}

void ClockServer::acceptPending()
{
    while (QTcpSocket* socket = listener_.nextPendingConnection()) {
        QString group = ClientGroup(socket->peerAddress());
        if (connections_.size() >= limits_.total || perGroup_.value(group) >= limits_.perAddress) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        new ClientConnection(socket, *this, std::move(group));
        onClientConnected(socket);
    }
}

void ClockServer::closeIdle()
{
    const qint64 now = monotonicNow();
    QList<ClientConnection*> idle;
    for (ClientConnection* connection : std::as_const(connections_))
        if (now - connection->lastActive() >= limits_.idleMs)
            idle << connection;
    for (ClientConnection* connection : idle)
        connection->abort();
}

void ClockServer::dropFurthestBehind()
{
    qint64 total = 0;
    QList<std::pair<qint64, ClientConnection*>> behind;
    for (ClientConnection* connection : std::as_const(connections_)) {
        if (const qint64 unsent = connection->unsent(); unsent > 0) {
            total += unsent;
            behind.append({unsent, connection});
        }
    }
    if (total <= MaxQueuedReplies)
        return;
    std::sort(behind.begin(), behind.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (const auto& [unsent, connection] : behind) {
        connection->abort();
        total -= unsent;
        if (total <= MaxQueuedReplies)
            break;
    }
}

void ClockServer::onClientReadyRead(ClientConnection* connection)
{
    if (!ready_.contains(connection))
        ready_.append(connection);
    if (!answerPending_) {
        answerPending_ = true;
        QMetaObject::invokeMethod(this, &ClockServer::answerReady, Qt::QueuedConnection);
    }
}

void ClockServer::answerReady()
{
    answerPending_ = false;
    QList<QPointer<ClientConnection>> ready = std::exchange(ready_, {});
    ready.removeAll(nullptr);
    for (ClientConnection* connection : ready)
        connection->startRound();

    // Version and time requests do not wait for the table.
    for (ClientConnection* connection : ready)
        connection->answer(ClientConnection::Scope::NoTable);
    for (ClientConnection* connection : ready)
        if (connection)
            connection->sendHeld();
    ready.removeAll(nullptr);

    std::optional<Table::Transaction> batch;
    const bool needsTable =
        std::any_of(ready.begin(), ready.end(), [](ClientConnection* c) { return c->waitsForTable(); });
    if (needsTable && table_.Active()) {
        try {
            // A table another process holds must not freeze the clock: the round is tried again soon.
            batch.emplace(table_, lockWaitMs);
            tableFailureShown_ = false;
        } catch (const std::exception& error) {
            // No reply may leave before its punch is stored, so this round's table requests are refused. A
            // table that stays locked is shown once, not once a round.
            tableUnavailable_ = true;
            if (!tableFailureShown_)
                reportLater(error);
            tableFailureShown_ = true;
        }
    }

    for (ClientConnection* connection : ready)
        connection->answer(ClientConnection::Scope::NoReport);
    QElapsedTimer reportTime;
    reportTime.start();
    bool anyReport = false;
    for (ClientConnection* connection : ready) {
        if (!connection->waitsForReport())
            continue;
        if (anyReport && reportTime.elapsed() >= reportBudgetMs)
            break;
        anyReport = true;
        connection->answer(ClientConnection::Scope::OneReport);
    }
    tableUnavailable_ = false;

    if (batch) {
        try {
            batch->Commit();
        } catch (const std::exception& error) {
            for (ClientConnection* connection : ready)
                if (connection)
                    connection->discardHeld();
            batch.reset();
            reportLater(error);
            Q_EMIT PunchesRolledBack();
        }
    }
    for (ClientConnection* connection : ready)
        if (connection)
            connection->sendHeld();
    dropFurthestBehind();

    // What is left is answered in the next round, after the events that came meanwhile; those that waited for a
    // report in vain go first.
    ready.removeAll(nullptr);
    std::stable_partition(ready.begin(), ready.end(), [](ClientConnection* c) { return !c->reportedThisRound(); });
    for (ClientConnection* connection : ready)
        if (connection->hasWork())
            onClientReadyRead(connection);
}

void ClockServer::onClientConnected(QTcpSocket* socket)
{
    socket->write(clockprotocol::TimeReply(SystemClock::Now().time()));
    socket->flush();
}

void ClockServer::reportLater(const std::exception& error)
{
    if (errorPending_)
        return;
    errorPending_ = true;
    QTimer::singleShot(0, this, [this, text = QString::fromUtf8(error.what())] {
        ReportException(KestrumError(text));
        errorPending_ = false;
    });
}

} // namespace kestrum
