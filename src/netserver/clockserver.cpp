#include "netserver/clockserver.h"

#include "netserver/clockprotocol.h"
#include "netserver/messagecutter.h"
#include "netserver/replysink.h"
#include "platform/application.h"
#include "platform/error.h"
#include "platform/systemclock.h"

#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace kestrum {

namespace {

// What one connection may hold that has not been read yet; the kernel keeps the rest until it is.
constexpr qint64 readBufferBytes = 64 * 1024;

// A client on IPv4 reaches the dual-stack listener as an IPv4-mapped address; it is still the same client.
QString addressOf(const QTcpSocket& socket)
{
    const QHostAddress peer = socket.peerAddress();
    bool mapped = false;
    const quint32 v4 = peer.toIPv4Address(&mapped);
    return mapped ? QHostAddress(v4).toString() : peer.toString();
}

} // namespace

// One client: its own input buffer, and the sink its replies go to. Lives as long as its socket.
class ClientConnection : public QObject, public ReplySink {
public:
    ClientConnection(QTcpSocket* socket, ClockServer& server)
        : QObject(socket), socket_(socket), server_(server), peer_(addressOf(*socket))
    {
        socket->setReadBufferSize(readBufferBytes);
        connect(socket, &QTcpSocket::readyRead, this, &ClientConnection::ServerSocket1ClientRead);
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
            // A client that closes its end (normally or not) is no error of the server's.
            if (error != QAbstractSocket::RemoteHostClosedError)
                Q_EMIT server_.ServerSocket1ClientError(error);
        });
    }

    void Write(const QByteArray& line) override
    {
        if (socket_->state() != QAbstractSocket::ConnectedState)
            return;
        socket_->write(line);
        socket_->flush();
        if (socket_->bytesToWrite() > ClockServer::MaxQueuedReply)
            socket_->abort();
    }

    void ServerSocket1ClientRead()
    {
        const bool withinLimit = cutter_.Append(socket_->readAll());
        while (socket_->state() == QAbstractSocket::ConnectedState) {
            const std::optional<QByteArray> message = cutter_.Next();
            if (!message)
                break;
            server_.dispatcher_.Dispatch(*message, peer_, *this);
        }
        if (!withinLimit)
            socket_->abort();
    }

private:
    QTcpSocket* socket_;
    ClockServer& server_;
    QString peer_;
    MessageCutter cutter_;
};

ClockServer::ClockServer(QTcpServer& listener, MainFormState& state, ClockDispatcher::PunchRoutine punch,
                         QObject* parent)
    : QObject(parent), listener_(listener), reports_(state),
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
