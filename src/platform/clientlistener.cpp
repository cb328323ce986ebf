#include "platform/clientlistener.h"

#include <QSocketNotifier>
#include <QTcpSocket>
#include <cerrno>
#include <optional>
#include <sys/socket.h>
#include <unistd.h>

namespace kestrum {

namespace {

// Connections taken off the queue in one go, so that a storm of them leaves room for the other events.
constexpr int acceptsPerWakeUp = 64;

// A connection that failed before it was taken: the next one may be fine.
bool isPassing(int error)
{
    switch (error) {
    case EINTR:
    case ECONNABORTED:
    case EPROTO:
    case ENETDOWN:
    case ENETUNREACH:
    case EHOSTDOWN:
    case EHOSTUNREACH:
    case ENONET:
    case ENOPROTOOPT:
    case EOPNOTSUPP: return true;
    default: return false;
    }
}

QAbstractSocket::SocketError acceptErrorOf(int error)
{
    switch (error) {
    case EMFILE:
    case ENFILE:
    case ENOBUFS:
    case ENOMEM: return QAbstractSocket::SocketResourceError;
    case EACCES:
    case EPERM: return QAbstractSocket::SocketAccessError;
    default: return QAbstractSocket::UnknownSocketError;
    }
}

} // namespace

ClientListener::ClientListener(QObject* parent) : QTcpServer(parent)
{
    retry_.setSingleShot(true);
    retry_.setInterval(RetryMs);
    connect(&retry_, &QTimer::timeout, this, &ClientListener::updateNotifier);
}

ClientListener::~ClientListener() { close(); }

bool ClientListener::listen(const QHostAddress& address, quint16 port)
{
    close();
    if (!QTcpServer::listen(address, port))
        return false;
    pauseAccepting(); // Qt's own accepting stays off: this class accepts
    notifier_ = new QSocketNotifier(socketDescriptor(), QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &ClientListener::acceptWaiting);
    return true;
}

void ClientListener::close()
{
    // The notifier stops before the descriptor it watches is closed; it may be the one calling.
    if (notifier_) {
        notifier_->setEnabled(false);
        notifier_->deleteLater();
        notifier_ = nullptr;
    }
    retry_.stop();
    qDeleteAll(pending_);
    pending_.clear();
    QTcpServer::close();
}

bool ClientListener::hasPendingConnections() const { return !pending_.isEmpty(); }

QTcpSocket* ClientListener::nextPendingConnection()
{
    if (pending_.isEmpty())
        return nullptr;
    QTcpSocket* socket = pending_.takeFirst();
    updateNotifier();
    return socket;
}

void ClientListener::updateNotifier()
{
    if (notifier_)
        notifier_->setEnabled(!retry_.isActive() && pending_.size() < maxPendingConnections());
}

void ClientListener::acceptWaiting()
{
    bool accepted = false;
    std::optional<QAbstractSocket::SocketError> failure;
    for (int i = 0; i < acceptsPerWakeUp && pending_.size() < maxPendingConnections(); ++i) {
        const int descriptor = ::accept4(int(socketDescriptor()), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (descriptor < 0) {
            const int error = errno;
            if (isPassing(error))
                continue;
            if (error == EAGAIN || error == EWOULDBLOCK)
                break;
            // Out of descriptors, for one: the connections wait in the queue until the next try.
            failure = acceptErrorOf(error);
            retry_.start();
            break;
        }
        auto* socket = new QTcpSocket(this);
        if (!socket->setSocketDescriptor(descriptor)) {
            ::close(descriptor);
            delete socket;
            continue;
        }
        pending_.append(socket);
        accepted = true;
    }
    updateNotifier();
    if (failure)
        Q_EMIT acceptError(*failure);
    if (accepted)
        Q_EMIT newConnection();
}

} // namespace kestrum
