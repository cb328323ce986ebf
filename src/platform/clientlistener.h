#pragma once

#include <QList>
#include <QTcpServer>
#include <QTimer>

class QSocketNotifier;
class QTcpSocket;

namespace kestrum {

// The program's TCP listener. It accepts the connections itself: Qt 6.4 takes an accept that failed for want of
// a descriptor for a passing failure once an earlier accept found the queue empty, and tries again at once, for as
// long as the descriptors stay taken. Here such a failure is reported once, accepting pauses, and it is tried
// again a little later; the connections wait in the kernel's queue meanwhile.
//
// listen() and close() stand in for QTcpServer's: call them on a ClientListener, never through a QTcpServer.
class ClientListener : public QTcpServer {
    Q_OBJECT
public:
    static constexpr int RetryMs = 250;

    explicit ClientListener(QObject* parent = nullptr);
    ~ClientListener() override;

    bool listen(const QHostAddress& address = QHostAddress::Any, quint16 port = 0);
    void close();

    bool hasPendingConnections() const override;
    QTcpSocket* nextPendingConnection() override;

    // An accept failed (no descriptor left, for one) and the next try has not come yet.
    bool acceptingPaused() const { return retry_.isActive(); }

private:
    void acceptWaiting();
    void updateNotifier();

    QSocketNotifier* notifier_ = nullptr;
    QTimer retry_;
    QList<QTcpSocket*> pending_;
};

} // namespace kestrum
