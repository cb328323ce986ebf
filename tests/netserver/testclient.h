#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <algorithm>
#include <memory>
#include <vector>

namespace kestrum::testing {

// A client of the clock server on 127.0.0.1, driven from the test's own event loop, so the server in the
// same thread keeps running while the test waits.
class TestClient {
public:
    static constexpr int WaitMs = 30'000; // the machine may be loaded: generous

    // From 127.0.0.1, or from another loopback address (127.0.0.N) when `from` names one.
    explicit TestClient(quint16 port, const QHostAddress& from = {})
    {
        QObject::connect(&socket, &QTcpSocket::readyRead, [this] { received += socket.readAll(); });
        if (!from.isNull())
            socket.bind(from);
        socket.connectToHost(QHostAddress::LocalHost, port);
        socket.waitForConnected(WaitMs); // the kernel completes it; the server need not run for that
    }

    void send(const QByteArray& bytes)
    {
        socket.write(bytes);
        socket.flush();
    }

    // Waits for `count` bytes and takes them.
    QByteArray take(qsizetype count)
    {
        (void)QTest::qWaitFor([&] { return received.size() >= count || !connected(); }, WaitMs);
        const QByteArray bytes = received.left(count);
        received.remove(0, bytes.size());
        return bytes;
    }
    // Waits for the next reply line and takes it, terminator included.
    QByteArray takeLine()
    {
        (void)QTest::qWaitFor([&] { return received.contains("&ZQ") || !connected(); }, WaitMs);
        const qsizetype end = received.indexOf("&ZQ");
        if (end < 0)
            return {};
        const QByteArray line = received.left(end + 3);
        received.remove(0, line.size());
        return line;
    }
    bool waitForDisconnect()
    {
        return QTest::qWaitFor([&] { return !connected(); }, WaitMs);
    }
    bool connected() const { return socket.state() == QAbstractSocket::ConnectedState; }

    QTcpSocket socket;
    QByteArray received;
};

// A loopback address of its own for the n-th of many clients (127.0.0.10 and on), as terminals on a network
// each have one.
inline QHostAddress LoopbackAddress(int n)
{
    return QHostAddress(QHostAddress(QStringLiteral("127.0.0.10")).toIPv4Address() + n);
}

// Clients that each punch one passcode again and again, each from an address of its own: the first punch after
// the greeting, each next one as soon as the previous reply has come.
class PunchStorm {
public:
    PunchStorm(quint16 port, const QList<QByteArray>& passcodes, int punchesEach) : punchesEach_(punchesEach)
    {
        for (const QByteArray& passcode : passcodes) {
            auto client = std::make_unique<Client>();
            Client& c = *client;
            c.ask = "PASSCODE" + passcode + "&ZQ";
            QObject::connect(&c.socket, &QTcpSocket::readyRead, [this, &c] { read(c); });
            c.socket.bind(LoopbackAddress(int(clients_.size())));
            c.socket.connectToHost(QHostAddress::LocalHost, port);
            clients_.push_back(std::move(client));
        }
    }

    // The punch replies each client has received, without terminators.
    const QList<QByteArray>& replies(int client) const { return clients_[client]->replies; }
    int replyCount() const { return replyCount_; }
    bool finished() const { return finished_ == int(clients_.size()); }
    bool allDisconnected() const
    {
        return std::all_of(clients_.begin(), clients_.end(),
                           [](const auto& c) { return c->socket.state() == QAbstractSocket::UnconnectedState; });
    }

private:
    struct Client {
        QTcpSocket socket;
        QByteArray ask;
        QByteArray received;
        QList<QByteArray> replies;
    };
    void read(Client& c)
    {
        c.received += c.socket.readAll();
        for (qsizetype end; (end = c.received.indexOf("&ZQ")) >= 0;) {
            const QByteArray line = c.received.left(end);
            c.received.remove(0, end + 3);
            if (line.startsWith('4')) { // the greeting
                c.socket.write(c.ask);
                continue;
            }
            c.replies << line;
            ++replyCount_;
            if (c.replies.size() < punchesEach_)
                c.socket.write(c.ask);
            else
                ++finished_;
        }
    }

    int punchesEach_;
    std::vector<std::unique_ptr<Client>> clients_;
    int replyCount_ = 0;
    int finished_ = 0;
};

} // namespace kestrum::testing
