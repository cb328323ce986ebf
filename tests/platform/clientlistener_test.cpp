#include "platform/clientlistener.h"

#include <QTcpSocket>
#include <QTest>
#include <algorithm>
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <memory>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

using namespace kestrum;

namespace {

constexpr int waitMs = 30'000; // the machine may be loaded: generous

// Every descriptor the process may still open, taken until the end of the scope. The soft limit is lowered for
// that time, so that there are not too many to take.
class DescriptorsTaken {
public:
    DescriptorsTaken()
    {
        ::getrlimit(RLIMIT_NOFILE, &saved_);
        rlimit low = saved_;
        low.rlim_cur = std::min<rlim_t>(saved_.rlim_cur, 1024);
        ::setrlimit(RLIMIT_NOFILE, &low);
        const int source = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (source < 0)
            return;
        taken_.push_back(source);
        for (int fd; (fd = ::fcntl(source, F_DUPFD_CLOEXEC, 0)) >= 0;)
            taken_.push_back(fd);
    }
    ~DescriptorsTaken()
    {
        for (const int fd : taken_)
            ::close(fd);
        ::setrlimit(RLIMIT_NOFILE, &saved_);
    }
    DescriptorsTaken(const DescriptorsTaken&) = delete;
    DescriptorsTaken& operator=(const DescriptorsTaken&) = delete;

private:
    rlimit saved_{};
    std::vector<int> taken_;
};

quint16 localPort(int fd)
{
    sockaddr_in address{};
    socklen_t size = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    return ntohs(address.sin_port);
}

// Out of descriptors after it has once found its queue empty, Qt's own listener tries to accept again at once,
// silently, for as long as they stay taken. This one says so, pauses, and accepts the connection that waited once
// a descriptor is free again.
TEST(ClientListener, OutOfDescriptorsItPausesAndLaterAcceptsTheConnectionThatWaited)
{
    ClientListener listener;
    ASSERT_TRUE(listener.listen(QHostAddress::LocalHost, 0));
    QList<QAbstractSocket::SocketError> errors;
    QList<bool> pausedAtError;
    QObject::connect(&listener, &QTcpServer::acceptError, [&](QAbstractSocket::SocketError error) {
        errors << error;
        pausedAtError << listener.acceptingPaused();
    });

    QTcpSocket first;
    first.connectToHost(QHostAddress::LocalHost, listener.serverPort());
    ASSERT_TRUE(QTest::qWaitFor([&] { return listener.hasPendingConnections(); }, waitMs));
    const std::unique_ptr<QTcpSocket> firstAccepted(listener.nextPendingConnection());
    EXPECT_FALSE(listener.hasPendingConnections());

    const int waiting = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0); // made while there are descriptors
    ASSERT_GE(waiting, 0);
    {
        const DescriptorsTaken taken;
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(listener.serverPort());
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // The kernel completes the connection; it waits in the listener's queue.
        ASSERT_EQ(::connect(waiting, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !errors.isEmpty(); }, waitMs)) << "the failure went unreported";
        EXPECT_EQ(errors.first(), QAbstractSocket::SocketResourceError);
        EXPECT_EQ(pausedAtError.count(false), 0) << "it must not try again at once";
        EXPECT_FALSE(listener.hasPendingConnections());
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return listener.hasPendingConnections(); }, waitMs));
    const std::unique_ptr<QTcpSocket> accepted(listener.nextPendingConnection());
    EXPECT_EQ(accepted->peerPort(), localPort(waiting));
    EXPECT_FALSE(listener.acceptingPaused());
    ::close(waiting);
}

} // namespace
