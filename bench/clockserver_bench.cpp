// Punches per second through the clock server from 50 clients at once on the loopback, each waiting for its
// reply before it sends the next punch, against the bare durable commit of the same card.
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

constexpr int kEmployees = 1000;
constexpr int kCardBytes = 150 * 1024;
constexpr int kClients = 50;
constexpr int kPunchesEach = 10;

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
        from.sin_addr.s_addr = htonl(INADDR_LOOPBACK + 9 + n);
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0)
            throw std::runtime_error("cannot bind");
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
            throw std::runtime_error("cannot connect");
        readLine(); // the greeting
    }
    ~BlockingClient() { ::close(fd_); }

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
            if (const auto end = pending_.find("&ZQ"); end != std::string::npos) {
                std::string line = pending_.substr(0, end);
                pending_.erase(0, end + 3);
                return line;
            }
            char buffer[512];
            const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
            if (n <= 0)
                throw std::runtime_error("connection closed");
            pending_.append(buffer, static_cast<size_t>(n));
        }
    }
    int fd_ = -1;
    std::string pending_;
};

void BM_ClockServerPunches(benchmark::State& state)
{
    kestrum::ClockWindow form;
    form.employees.SetFileName(tablePath());
    form.employees.Open(kestrum::Table::OpenMode::Exclusive);
    form.RefreshClockedInList();
    kestrum::InstallClockServer(form);
    form.serverListener->listen(QHostAddress::LocalHost, 0);
    const quint16 port = form.serverListener->serverPort();

    int round = 0;
    for (auto _ : state) {
        std::atomic<int> finished{0};
        std::atomic<bool> failed{false};
        std::vector<std::thread> clients;
        for (int c = 0; c < kClients; ++c) {
            clients.emplace_back([&, c, round] {
                try {
                    BlockingClient client(port, c);
                    for (int k = 0; k < kPunchesEach; ++k) {
                        const int employee = (c + kClients * (round * kPunchesEach + k)) % kEmployees;
                        const std::string reply = client.ask("PASSCODE" + std::to_string(1000 + employee) + "&ZQ");
                        if (reply.empty() || (reply[0] != '1' && reply[0] != '2'))
                            failed = true;
                    }
                } catch (const std::exception&) {
                    failed = true;
                }
                ++finished;
            });
        }
        while (finished < kClients)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        for (std::thread& client : clients)
            client.join();
        if (failed)
            state.SkipWithError("a punch got no proper reply");
        ++round;
    }
    state.SetItemsProcessed(state.iterations() * kClients * kPunchesEach);
    form.employees.Close();
}

void BM_BareDurableUpdate(benchmark::State& state)
{
    kestrum::bench::RunBareUpdates(state, floorPath(), kEmployees, kCardBytes);
}

BENCHMARK(BM_BareDurableUpdate)->Apply(kestrum::bench::Repeated);
BENCHMARK(BM_ClockServerPunches)->Unit(benchmark::kMillisecond)->MinTime(2)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv)
{
    kestrum::RetainFreedMemory(); // as KestrumDesk does
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir(QStringLiteral("kestrum-bench-XXXXXX")); // in the working directory: choose the disk
    workDir = &dir;
    kestrum::bench::fillEmployeeTable(tablePath(), kEmployees, kCardBytes);
    kestrum::bench::fillEmployeeTable(floorPath(), kEmployees, kCardBytes);

    benchmark::Initialize(&argc, argv);
    kestrum::bench::RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double perRound = reporter.time("BM_ClockServerPunches");
    const double perCommit = reporter.time("BM_BareDurableUpdate");
    if (perRound > 0 && perCommit > 0) {
        const double punchesPerSecond = 1000.0 * kClients * kPunchesEach / perRound;
        const double commitsPerSecond = 1000.0 / perCommit;
        const double ratio = punchesPerSecond / commitsPerSecond;
        std::printf("clock server: %.0f punches/s from %d clients; bare durable commits: %.0f/s; ratio %.2f "
                    "(goal: at least 0.50) %s\n",
                    punchesPerSecond, kClients, commitsPerSecond, ratio, ratio >= 0.5 ? "met" : "NOT MET");
    }
    return 0;
}
