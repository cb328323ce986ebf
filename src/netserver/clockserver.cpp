#include "netserver/clockserver.h"

#include "clock/mainformstate.h"
#include "netserver/clockprotocol.h"
#include "netserver/messagecutter.h"
#include "netserver/replysink.h"
#include "platform/application.h"
#include "platform/error.h"
#include "platform/systemclock.h"
#include "platform/table.h"

#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace kestrum {

namespace {

// What one connection may hold that has not been read yet; the kernel keeps the rest until it is.
constexpr qint64 readBufferBytes = 64 * 1024;
// How soon a round of answers is tried again when the table cannot start one.
constexpr int retryMs = 100;

// A client on IPv4 reaches the dual-stack listener as an IPv4-mapped address; it is still the same client.
QString addressOf(const QTcpSocket& socket)
{
    const QHostAddress peer = socket.peerAddress();
    bool mapped = false;
    const quint32 v4 = peer.toIPv4Address(&mapped);
    return mapped ? QHostAddress(v4).toString() : peer.toString();
}

} // namespace

// One client: its own input buffer, and the replies to what it sent, held until the punches among them are
// committed. Lives as long as its socket.
class ClientConnection : public QObject, public ReplySink {
public:
    ClientConnection(QTcpSocket* socket, ClockServer& server)
        : QObject(socket), socket_(socket), server_(server), peer_(addressOf(*socket))
    {
        socket->setReadBufferSize(readBufferBytes);
        connect(socket, &QTcpSocket::readyRead, this, [this] { server_.ServerSocket1ClientRead(this); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
            // A client that closes its end (normally or not) is no error of the server's.
            if (error != QAbstractSocket::RemoteHostClosedError)
                Q_EMIT server_.ServerSocket1ClientError(error);
        });
    }

    // Cuts what has arrived into messages and answers each, in order. A client past a limit is dropped
    // unanswered when the replies go out.
    void Answer()
    {
        if (socket_->state() != QAbstractSocket::ConnectedState)
            return;
        const bool withinLimit = cutter_.Append(socket_->readAll());
        while (!dropping_) {
            const std::optional<QByteArray> message = cutter_.Next();
            if (!message)
                break;
            server_.dispatcher_.Dispatch(*message, peer_, *this);
        }
        dropping_ = dropping_ || !withinLimit;
    }

    void Write(const QByteArray& line) override
    {
        if (dropping_)
            return;
        held_ += line;
        if (held_.size() + socket_->bytesToWrite() > ClockServer::MaxQueuedReply)
            dropping_ = true;
    }

    void SendHeld()
    {
        if (dropping_) {
            socket_->abort();
        } else if (!held_.isEmpty() && socket_->state() == QAbstractSocket::ConnectedState) {
            socket_->write(held_);
            socket_->flush();
        }
        held_.clear();
    }
    void DiscardHeld() { held_.clear(); }

private:
    QTcpSocket* socket_;
    ClockServer& server_;
    QString peer_;
    MessageCutter cutter_;
    QByteArray held_;
    bool dropping_ = false;
};

ClockServer::ClockServer(QTcpServer& listener, MainFormState& state, ClockDispatcher::PunchRoutine punch,
                         QObject* parent)
    : QObject(parent), listener_(listener), table_(state.Table1), reports_(state),
      dispatcher_(reports_, std::move(punch), [this](const std::exception& error) { reportLater(error); })
{
    // A storm of clients connecting at once waits in the queue instead of being refused.
    listener.setListenBacklogSize(256);
    connect(&listener, &QTcpServer::newConnection, this, &ClockServer::acceptPending);
    connect(&listener, &QTcpServer::acceptError, this, &ClockServer::ServerSocket1ClientError);
}

void ClockServer::acceptPending()
{
    while (QTcpSocket* socket = listener_.nextPendingConnection()) {
        new ClientConnection(socket, *this);
        ServerSocket1ClientConnect(socket);
    }
}

void ClockServer::ServerSocket1ClientRead(ClientConnection* connection)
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
    std::optional<Table::Transaction> batch;
    if (table_.Active()) {
        try {
            batch.emplace(table_);
        } catch (const std::exception& error) {
            // No reply may leave before its punch is committed: try again shortly.
            reportLater(error);
            answerPending_ = true;
            QTimer::singleShot(retryMs, this, &ClockServer::answerReady);
            return;
        }
    }
    const QList<QPointer<ClientConnection>> ready = std::exchange(ready_, {});
    for (ClientConnection* connection : ready)
        if (connection)
            connection->Answer();
    if (batch) {
        try {
            batch->Commit();
        } catch (const std::exception& error) {
            for (ClientConnection* connection : ready)
                if (connection)
                    connection->DiscardHeld();
            batch.reset();
            reportLater(error);
            Q_EMIT PunchesRolledBack();
        }
    }
    for (ClientConnection* connection : ready)
        if (connection)
            connection->SendHeld();
}

void ClockServer::ServerSocket1ClientConnect(QTcpSocket* socket)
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
