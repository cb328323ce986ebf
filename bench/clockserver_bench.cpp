// Punches per second through the clock server from 50 clients at once on the loopback, each waiting for its
// reply before it sends the next punch, against the bare durable commit of the same card; the two timed in turn.
#include "benchcommon.h"
#include "clock/mainform.h"
#include "netserver/deskclockserver.h"
#include "platform/heapretention.h"

#include <QApplication>
#include <QTcpServer>
#include <QTemporaryDir>
#include <arpa/inet.h>
#include <atomic>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Each round sends kClients × kPunchesEach = 500 punches; with 1,000 employees, one round punches
// 500 different employees and two rounds cover every one.
constexpr int kEmployees = 1000;
constexpr int kCardBytes = 150 * 1024;
constexpr int kClients = 50;
constexpr int kPunchesEach = 10;

// Set in main to the temporary directory on main's stack, so these paths are valid only while main
// runs; the server and the bare commit each get their own file.
QTemporaryDir* workDir;
QString tablePath() { return workDir->path() + QStringLiteral("/trkddx.db"); }
QString floorPath() { return workDir->path() + QStringLiteral("/floor.db"); }

// A client as a separate program would be one: its own thread, blocking reads; the n-th from 127.0.0.(10 + n),
// as terminals each have an address of their own.
class BlockingClient {
public:
    BlockingClient(quint16 port, int n)
    {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in from{};
        from.sin_family = AF_INET;
        // Binding before connect fixes only the source address; sin_port stays 0, so the kernel
        // picks the local port.
        from.sin_addr.s_addr = htonl(INADDR_LOOPBACK + 9 + n);
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0)
            throw std::runtime_error("cannot bind");
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
            throw std::runtime_error("cannot connect");
        // Consuming the greeting here keeps the first ask from returning it as the reply to a
        // punch.
        readLine(); // the greeting
    }
    ~BlockingClient() { ::close(fd_); }

    // One send must take the whole request; a short send is treated as failure, not retried.
    std::string ask(const std::string& request)
    {
        if (::send(fd_, request.data(), request.size(), 0) != static_cast<ssize_t>(request.size()))
            throw std::runtime_error("send failed");
        return readLine();
    }

private:
    std::string readLine()
    {
        for (;;) {
            // Replies end in "&ZQ", which is dropped; bytes after it stay in pending_ for the next
            // call, so two replies arriving in one recv are both kept.
            if (const auto end = pending_.find("&ZQ"); end != std::string::npos) {
                std::string line = pending_.substr(0, end);
                pending_.erase(0, end + 3);
                return line;
            }
            char buffer[512];
            const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
            // Zero means the server closed and negative an error; both throw, and the client's
            // thread marks the round failed.
            if (n <= 0)
                throw std::runtime_error("connection closed");
            pending_.append(buffer, static_cast<size_t>(n));
        }
    }
    int fd_ = -1;
    std::string pending_;
};

// The clock window with its server listening on the loopback; each run is one round of every client's punches.
class ClockServerRounds {
public:
    ClockServerRounds()
    {
        form_.employees.SetFileName(tablePath());
        form_.employees.Open(kestrum::Table::OpenMode::Exclusive);
        form_.RefreshClockedInList();
        kestrum::InstallClockServer(form_);
        // Port 0 lets the system choose a free port, which is read back for the clients.
        if (!form_.serverListener->listen(QHostAddress::LocalHost, 0))
            throw std::runtime_error("the clock server does not listen");
        port_ = form_.serverListener->serverPort();
    }
    ~ClockServerRounds() { form_.employees.Close(); }
    double sample(int count)
    {
        // TimeEach gives the time of one round of 500 punches; main divides it down to one punch.
        return kestrum::bench::TimeEach(count, [this] { round(); });
    }

private:
    void round()
    {
        std::atomic<int> finished{0};
        std::atomic<bool> failed{false};
        std::vector<std::thread> clients;
        for (int c = 0; c < kClients; ++c) {
            // The round number is copied when the thread starts. Employee = (c + 50 × (round × 10
            // + k)) % 1000: in round 1, client 3's punch 2 is (3 + 50 × 12) % 1000 = 603.
            clients.emplace_back([&, c, round = rounds_] {
                try {
                    BlockingClient client(port_, c);
                    for (int k = 0; k < kPunchesEach; ++k) {
                        const int employee = (c + kClients * (round * kPunchesEach + k)) % kEmployees;
                        const std::string reply = client.ask("PASSCODE" + std::to_string(1000 + employee) + "&ZQ");
                        // Only a reply starting with '1' or '2' counts; anything else marks
                        // failure, but the client goes on, so every thread still reaches finished.
                        if (reply.empty() || (reply[0] != '1' && reply[0] != '2'))
                            failed = true;
                    }
                } catch (const std::exception&) {
                    failed = true;
                }
                ++finished;
            });
        }
        // The server runs on this thread's event loop, so joining at once would leave its events
        // unprocessed and the clients would wait on replies forever.
        while (finished < kClients)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        // All threads have counted themselves finished, so these joins return soon; each must be
        // joined before the vector destroys it.
        for (std::thread& client : clients)
            client.join();
        // Thrown only after every join, when no thread still uses finished, failed or port_.
        if (failed)
            throw std::runtime_error("a punch got no proper reply");
        // Counted only on success, so the next round moves on to the next 500 employees.
        ++rounds_;
    }

    kestrum::ClockWindow form_;
    quint16 port_ = 0;
    int rounds_ = 0;
};

} // namespace

int main(int argc, char** argv)
{
    kestrum::RetainFreedMemory(); // as KestrumDesk does
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir(QStringLiteral("kestrum-bench-XXXXXX")); // in the working directory: choose the disk
    workDir = &dir;
    // Two tables of identical content: the server writes one, the bare commit the other.
    kestrum::bench::fillEmployeeTable(tablePath(), kEmployees, kCardBytes);
    kestrum::bench::fillEmployeeTable(floorPath(), kEmployees, kCardBytes);

    // Parses --benchmark_filter for Selected; no registered benchmarks run here, only the paired
    // measurement below.
    benchmark::Initialize(&argc, argv);

    using namespace kestrum::bench;
    if (Selected("BM_ClockServerPunches")) {
        // Built only when selected, so the tables are opened only then.
        ClockServerRounds server;
        BareUpdates commit(floorPath(), kEmployees, kCardBytes);
        PairedTimes times = RunPaired([&](int n) { return server.sample(n); }, [&](int n) { return commit.sample(n); });
        // For example, a round of 500 punches taking 1,000 ms gives 2 ms a punch.
        for (double& round : times.caseMs)
            round /= kClients * kPunchesEach; // the time of one punch
        char rates[96];
        // 1000 divided by a median in ms is a rate a second: 2 ms gives 500 punches/s.
        std::snprintf(rates, sizeof rates, "%.0f punches/s from %d clients, %.0f bare commits/s",
                      1000 / Median(times.caseMs), kClients, 1000 / Median(times.baselineMs));
        // RateRatios is baseline time over case time, so 0.5 means the server handles at least
        // half as many punches a second as bare commits; 4 ms bare and 6 ms a punch give 0.67,
        // met.
        PrintGoal("clock server punch rate / bare durable commit rate", RateRatios(times), Bound::AtLeast, 0.5, rates);
    }
    return 0;
}
