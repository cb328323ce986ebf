/*
 * Tests the clock server over real loopback TCP: framing, throttling, flooding, locking, fairness,
 * connection limits and idle timeouts. The fixture builds a temporary installation, opens its
 * employees table exclusively, and listens on a free local port. The server's punch callback runs
 * Punch on that table at SystemClock::Now(), which the tests show following the fixture's
 * ManualClock. So reply times move only when the test advances it, and every new client is checked
 * against the fixed greeting. The members are built in declaration order, so the installation,
 * state and listener exist before the server that takes them by reference.
 */
#include "clock/mainformstate.h"
#include "clock/punch.h"
#include "helperprocess.h"
#include "netserver/clockserver.h"
#include "netserver/messagecutter.h"
#include "platform/clientlistener.h"
#include "platform/prompter.h"
#include "platform/systemclock.h"
#include "tempinstallation.h"
#include "testclient.h"
#include "wire.h"

#include <QElapsedTimer>
#include <QTest>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <vector>

using namespace kestrum;
using kestrum::testing::TestClient;
using kestrum::testing::wire;

namespace {

// In at 8:00 and out at 17:00 on every day of 2026: a payroll detail of the whole year is a long reply.
QString yearOfPunches()
{
    QString card;
    // The date is formatted MMddyyyy, as the stored cards store it, after the time. 2026 has 365
    // days, giving 730 lines, so a report over this card is long.
    for (QDate day(2026, 1, 1); day.year() == 2026; day = day.addDays(1)) {
        const QString date = day.toString(QStringLiteral("MMddyyyy"));
        card += QStringLiteral("i0800") + date + QStringLiteral("\r\no1700") + date + QStringLiteral("\r\n");
    }
    return card;
}

// The request the flooding and fairness tests repeat. Each report it produces ends with
// "RHDDONE&ZQ", which the fairness test counts.
const QByteArray yearOfPayroll = "RHD12340101202612312026&ZQ";

class ClockServerTcp : public ::testing::Test {
protected:
    ClockServerTcp()
    {
        state.employees.SetFileName(install.employeesDir() + QStringLiteral("/trkddx.db"));
        state.employees.Open(Table::OpenMode::Exclusive);
        state.CompanyName = QStringLiteral("Acme Tools");
        // Port 0 lets the system pick a free port; clients read it back with serverPort().
        EXPECT_TRUE(listener.listen(QHostAddress::LocalHost, 0));
    }
    void add(const QString& name, const QString& passcode, const QString& card = {})
    {
        state.employees.Append();
        state.employees.SetFieldByName(QStringLiteral("Name"), name);
        state.employees.SetFieldByName(QStringLiteral("Passcode"), passcode);
        state.employees.SetFieldByName(QStringLiteral("Data"), card);
        state.employees.Post();
    }
    QString card(const QString& passcode)
    {
        // Locate is wrapped in EXPECT, so an unknown passcode fails the test instead of quietly
        // reading another record's card.
        EXPECT_TRUE(state.employees.Locate(QStringLiteral("Passcode"), passcode, Table::Match::Exact));
        return state.employees.FieldByName(QStringLiteral("Data"));
    }
    // Counts the sockets parented to the listener, so it reaches 0 once the server has let every
    // client go.
    int openConnections() const { return int(listener.findChildren<QTcpSocket*>().size()); }
    std::unique_ptr<TestClient> connectClient(const QHostAddress& from = {})
    {
        auto client = std::make_unique<TestClient>(listener.serverPort(), from);
        // The greeting is taken at connect time, so later take calls in each test see only the
        // replies to what that test sent.
        EXPECT_EQ(client->take(greeting.size()), greeting);
        return client;
    }

    kestrum::testing::TempInstallation install;
    ScriptedPrompter prompter;
    ManualClock clock{QDateTime(QDate(2026, 12, 14), QTime(8, 5, 30))};
    const QByteArray greeting = wire({"48:05am#"});
    MainFormState state;
    ClientListener listener;
    ClockServer server{listener, state, [this](const QString& passcode) {
                           return RemotePunchReply(Punch(state.employees, passcode, SystemClock::Now()));
                       }};
};

TEST_F(ClockServerTcp, ReadsEveryMessageHoweverTheBytesArrive)
{
    add(QStringLiteral("Ann Lee"), QStringLiteral("1234"));
    auto client = connectClient();

    // Two requests in one write are both answered, in order, in one stream of replies.
    client->send("GETVERSION&ZQ_GETTIME&ZQ");
    const QByteArray both = wire({"KDSK", "48:05am#"});
    EXPECT_EQ(client->take(both.size()), both);

    client->send("PASSCO");
    // The wait lets the server read "PASSCO" alone, so the reply shows it kept the partial message
    // until "&ZQ" completed it.
    QTest::qWait(50); // the first half is read on its own
    client->send("DE1234&ZQ");
    EXPECT_EQ(client->takeLine(), wire({"18:05am#Ann Lee"}));

    // Requests that match nothing get nothing, and the connection stays open.
    client->send("getversion&ZQGETVERSION &ZQPASSCODE12345&ZQ&ZQ&Z");
    QTest::qWait(50);
    client->send("QGETVERSION&ZQ");
    EXPECT_EQ(client->takeLine(), wire({"KDSK"}));
    EXPECT_EQ(client->received, QByteArray());
    // Only the first punch is on the card: "12345" was not taken as a match for 1234.
    EXPECT_EQ(card(QStringLiteral("1234")), QStringLiteral("i080512142026\r\n"));

    // Each connection has its own buffer: halves from two clients are not mixed up.
    auto other = connectClient();
    // The halves are sent interleaved across the two sockets, so merged buffers would yield wrong
    // messages on both.
    client->send("PASSCODE12");
    other->send("GETVER");
    QTest::qWait(50);
    other->send("SION&ZQ");
    client->send("34&ZQ");
    EXPECT_EQ(other->takeLine(), wire({"KDSK"}));
    EXPECT_EQ(client->takeLine(), wire({"28:05am#Ann Lee"}));
}

TEST_F(ClockServerTcp, TheThrottleKeepsToTheGuessingAddress)
{
    add(QStringLiteral("Ann Lee"), QStringLiteral("1234"));
    auto client = connectClient();
    for (int i = 0; i < 5; ++i) {
        // Five misses in a row each get the no-match reply.
        client->send("PASSCODE0000&ZQ");
        EXPECT_EQ(client->takeLine(), wire({"58:05am#"}));
    }
    client->send("PASSCODE1234&ZQ");
    // After the misses, even the right passcode gets the no-match reply from this address.
    EXPECT_EQ(client->takeLine(), wire({"58:05am#"})) << "a new connection from the same address is no way round it";
    // Advancing the manual clock a minute lifts the throttle. The reply's time moves to 8:06,
    // showing the server reads the same clock.
    clock.advanceSeconds(60);
    client->send("PASSCODE1234&ZQ");
    EXPECT_EQ(client->takeLine(), wire({"18:06am#Ann Lee"}));
}

TEST_F(ClockServerTcp, AClientThatFloodsIsDropped)
{
    add(QStringLiteral("Ann Lee"), QStringLiteral("1234"), yearOfPunches());
    {
        auto client = connectClient();
        // One byte over MaxMessage with no "&ZQ" is enough for the server to close the connection.
        client->send(QByteArray(MessageCutter::MaxMessage + 1, 'x'));
        EXPECT_TRUE(client->waitForDisconnect()) << "unterminated input past the limit";
    }
    {
        // A client that asks and never reads: replies pile up until the server lets it go.
        auto client = connectClient();
        client->socket.setReadBufferSize(1);
        client->socket.setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, 4096);
        // The client keeps a one-byte read buffer and no readyRead handler, so it never drains
        // replies. Ann's year-long card makes each report large, so the server's unsent data keeps
        // growing.
        QObject::disconnect(&client->socket, &QTcpSocket::readyRead, nullptr, nullptr);
        const QByteArray asks = yearOfPayroll.repeated(200);
        const bool dropped = QTest::qWaitFor(
            [&] {
                // A new batch goes out only once the last one has left the client, so the test
                // keeps asking without piling up its own writes.
                if (client->socket.bytesToWrite() == 0)
                    client->send(asks);
                return openConnections() == 0;
            },
            TestClient::WaitMs * 2);
        EXPECT_TRUE(dropped);
    }
    auto client = connectClient();
    client->send("GETVERSION&ZQ");
    // Dropping the two clients does not stop the listener from serving a new one.
    EXPECT_EQ(client->takeLine(), wire({"KDSK"})) << "the server itself carries on";
}

TEST_F(ClockServerTcp, EveryStoredPunchIsAnsweredBeforeAnOverlongTailClosesTheConnection)
{
    add(QStringLiteral("Ann Lee"), QStringLiteral("1234"));
    add(QStringLiteral("Bob Ray"), QStringLiteral("5678"));
    const struct Case {
        const char* punches;
        QByteArray replies;
        const char* bobsCard;
    } cases[] = {
        {"PASSCODE1234&ZQ", wire({"18:05am#Ann Lee"}), ""},
        {"PASSCODE5678&ZQGETVERSION&ZQPASSCODE1234&ZQ", wire({"18:05am#Bob Ray", "KDSK", "28:05am#Ann Lee"}),
         "i080512142026\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.punches);
        auto client = connectClient();
        // Complete messages come first, then 5000 bytes with no terminator. Everything before the
        // tail is answered and stored, then the socket closes and nothing more arrives.
        client->send(QByteArray(c.punches) + QByteArray(5000, 'x'));
        EXPECT_EQ(client->take(c.replies.size()), c.replies);
        EXPECT_TRUE(client->waitForDisconnect());
        EXPECT_EQ(client->received, QByteArray());
        // In the second case Bob's punch is stored even though the connection ends in the overlong
        // tail.
        EXPECT_EQ(card(QStringLiteral("5678")), QLatin1String(c.bobsCard));
    }
    // Ann punched once in each case, so her card holds an in line and then an out line at the same
    // minute.
    EXPECT_EQ(card(QStringLiteral("1234")), QStringLiteral("i080512142026\r\no080512142026\r\n"));
}

// Another program holds the table's write lock: the version and the time are answered at once, a punch is
// refused with the database's error, shown once however often it is tried.
TEST_F(ClockServerTcp, ALockedTableHoldsUpNoRequestThatDoesNotReadIt)
{
    add(QStringLiteral("Ann Lee"), QStringLiteral("1234"));
    auto client = connectClient();
    {
        kestrum::testing::HelperProcess holder(QStringLiteral(KESTRUM_TEST_HELPER),
                                               {QStringLiteral("writelock"), state.employees.FileName()});
        // The helper prints "locked" only once it holds the write lock, so the test waits for that
        // before sending.
        ASSERT_EQ(holder.firstLine, QStringLiteral("locked"));

        QElapsedTimer waited;
        waited.start();
        client->send("GETVERSION&ZQ_GETTIME&ZQ");
        EXPECT_EQ(client->take(greeting.size() + 7), wire({"KDSK", "48:05am#"}));
        // Version and time need no table access, so they must come back well inside the 4 s bound
        // while the lock is held.
        EXPECT_LT(waited.elapsed(), 4000) << "answered without waiting for the lock";

        for (int attempt = 0; attempt < 2; ++attempt) {
            // Each punch gets no reply, but the GETVERSION after it does, showing the blocked
            // punch does not hold up later requests on the connection.
            client->send("PASSCODE1234&ZQGETVERSION&ZQ");
            EXPECT_EQ(client->takeLine(), wire({"KDSK"})) << "the punch gets no reply";
        }
        // The box is shown after the event.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !prompter.records().isEmpty(); }, 60'000));
        // The short wait gives a second box time to appear, so the check for exactly one box means
        // something.
        QTest::qWait(50);
        ASSERT_EQ(prompter.records().size(), 1);
        EXPECT_TRUE(prompter.records()[0].text.contains(QStringLiteral("database is locked")))
            << prompter.records()[0].text.toStdString();
        // The lock kept both punches off the card.
        EXPECT_EQ(card(QStringLiteral("1234")), QString());
    }
    // The holder's scope has ended, so the lock is gone and the same punch now succeeds without
    // another box.
    client->send("PASSCODE1234&ZQ");
    EXPECT_EQ(client->takeLine(), wire({"18:05am#Ann Lee"}));
    EXPECT_EQ(prompter.records().size(), 1);
}

// Clients asking for a year's payroll detail again and again hold up no other client's punch: a round does
// one report per connection, and the punch is answered while most of the reports still wait.
TEST_F(ClockServerTcp, ReportsOfOthersDoNotHoldUpAPunch)
{
    constexpr int askers = 12;
    constexpr int asksEach = 5;
    add(QStringLiteral("Ann Lee"), QStringLiteral("1234"), yearOfPunches());
    add(QStringLiteral("Bob Ray"), QStringLiteral("5678"));
    std::vector<std::unique_ptr<TestClient>> clients;
    for (int i = 0; i < askers; ++i)
        clients.push_back(connectClient(kestrum::testing::LoopbackAddress(i)));
    auto puncher = connectClient(kestrum::testing::LoopbackAddress(askers));
    for (auto& client : clients)
        client->send(yearOfPayroll.repeated(asksEach));
    puncher->send("PASSCODE5678&ZQ");
    EXPECT_EQ(puncher->takeLine(), wire({"18:05am#Bob Ray"}));
    const auto reportsDone = [&] {
        qsizetype done = 0;
        for (const auto& client : clients)
            done += client->received.count("RHDDONE&ZQ");
        return done;
    };
    // Twelve askers times five reports is 60. The punch must be answered while fewer than 30 of
    // them are done.
    EXPECT_LT(reportsDone(), askers * asksEach / 2);

    EXPECT_TRUE(QTest::qWaitFor([&] { return reportsDone() == askers * asksEach; }, 120'000)) << reportsDone();
    const qsizetype reportSize = clients[0]->received.size() / asksEach;
    for (const auto& client : clients)
        EXPECT_EQ(client->received, clients[0]->received.left(reportSize).repeated(asksEach));
}

// Guessing from 250 addresses: each gets its first look-up, then the budget of all addresses together is spent
// and their passcode requests get the no-match reply without one, even for a passcode that exists; an address
// that never missed punches at once.
TEST_F(ClockServerTcp, GuessingFromManyAddressesIsSlowedDown)
{
    constexpr int guessers = 250;
    add(QStringLiteral("Ann Lee"), QStringLiteral("1234"));
    std::vector<std::unique_ptr<TestClient>> clients;
    for (int i = 0; i < guessers; ++i)
        clients.push_back(connectClient(kestrum::testing::LoopbackAddress(i)));
    // Every address sends a wrong guess and then the right passcode. Both rounds get the no-match
    // reply on all 250 connections.
    for (const char* guess : {"PASSCODE0000&ZQ", "PASSCODE1234&ZQ"}) {
        for (auto& client : clients)
            client->send(guess);
        for (auto& client : clients)
            ASSERT_EQ(client->takeLine(), wire({"58:05am#"})) << guess;
    }
    // A fresh address with no misses punches at once, despite the spent budget.
    auto terminal = connectClient(kestrum::testing::LoopbackAddress(guessers));
    terminal->send("PASSCODE1234&ZQ");
    EXPECT_EQ(terminal->takeLine(), wire({"18:05am#Ann Lee"}));

    clock.advanceSeconds(60); // the budget is there again
    clients[0]->send("PASSCODE1234&ZQ");
    // After a minute, the first guesser's right passcode gets through. It is Ann's second punch,
    // so the reply starts with 2, at 8:06.
    EXPECT_EQ(clients[0]->takeLine(), wire({"28:06am#Ann Lee"}));
}

TEST_F(ClockServerTcp, ConnectionsAreBoundedPerAddressAndInAll)
{
    ClientListener bounded;
    ASSERT_TRUE(bounded.listen(QHostAddress::LocalHost, 0));
    // This server's punch callback returns an empty string; it only has to greet or refuse. A
    // per-address limit of 3 and a total of 5 decide which of the seven clients are greeted.
    ClockServer server(
        bounded, state, [](const QString&) { return QString(); }, nullptr, ClientLimits{.perAddress = 3, .total = 5});
    // Clients that never read; each is either greeted or closed.
    const auto connect = [&](int address) {
        auto client = std::make_unique<TestClient>(bounded.serverPort(), kestrum::testing::LoopbackAddress(address));
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return !client->received.isEmpty() || !client->connected(); }, TestClient::WaitMs));
        return client;
    };
    std::vector<std::unique_ptr<TestClient>> clients;
    for (int address : {0, 0, 0, 0, 1, 1, 2})
        clients.push_back(connect(address));
    std::vector<bool> greeted;
    for (const auto& client : clients)
        greeted.push_back(client->received == greeting);
    // From address 0, the first three are greeted and the fourth is refused by the per-address
    // limit. The two from address 1 bring the total to 5, so address 2 is refused by the total.
    EXPECT_EQ(greeted, (std::vector<bool>{true, true, true, false, true, true, false}));

    clients[0].reset();
    // Dropping a greeted client frees a place in the total, so a retry from address 2 is greeted.
    // Failed attempts are retried until the wait runs out.
    EXPECT_TRUE(QTest::qWaitFor([&] { return connect(2)->received == greeting; }, TestClient::WaitMs))
        << "room again once a client has gone";
}

// The bound in all is what the descriptors leave beside the program's own, which grow with the cores it paints
// with, and never more than 512.
TEST(ConnectionCap, TheDescriptorLimitLessTheReserveAtMost512)
{
    struct Case {
        const char* name;
        qint64 descriptorLimit;
        int cores;
        int cap;
    };
    // Every case fits a reserve of 128 descriptors plus one per core, capped at 512. For example,
    // 256 − (128 + 8) = 120, 256 − (128 + 64) = 64, and 648 − 136 = 512. A limit at or below the
    // reserve gives 0, and the largest qint64 still gives 512.
    const Case cases[] = {
        {"no descriptors", 0, 8, 0},
        {"no more than the reserve", 136, 8, 0},
        {"one more than the reserve", 137, 8, 1},
        {"a low limit", 256, 8, 120},
        {"a low limit on many cores", 256, 64, 64},
        {"just under 512 left", 647, 8, 511},
        {"512 left", 648, 8, 512},
        {"a usual limit", 20'000, 8, 512},
        {"no limit at all", std::numeric_limits<qint64>::max(), 8, 512},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ConnectionCap(c.descriptorLimit, c.cores), c.cap) << c.name;
}

TEST_F(ClockServerTcp, AnIdleConnectionIsClosed)
{
    auto idle = connectClient();
    auto busy = connectClient();
    // Both clients are brought to one second short of idleMs. Then the busy one's request restarts
    // its idle time.
    clock.advanceSeconds(ClientLimits().idleMs / 1000 - 1);
    busy->send("GETVERSION&ZQ");
    EXPECT_EQ(busy->takeLine(), wire({"KDSK"}));
    clock.advanceSeconds(1);
    // One more second puts only the idle client at the limit, so it is closed while the busy one,
    // last active a second ago, stays served.
    EXPECT_TRUE(idle->waitForDisconnect());
    busy->send("GETVERSION&ZQ");
    EXPECT_EQ(busy->takeLine(), wire({"KDSK"}));
}

TEST_F(ClockServerTcp, AHundredClientsPunchingAtOnce)
{
    constexpr int clients = 100;
    constexpr int punchesEach = 20;
    // The shared handle is closed so a second exclusive handle can add 100 employees in one
    // transaction; it is reopened before the storm.
    state.employees.Close();
    {
        Table table(state.employees.FileName());
        table.Open(Table::OpenMode::Exclusive);
        Table::Transaction transaction(table);
        for (int i = 0; i < clients; ++i) {
            table.Append();
            table.SetFieldByName(QStringLiteral("Name"), QStringLiteral("Employee %1").arg(i));
            table.SetFieldByName(QStringLiteral("Passcode"), QString::number(1000 + i));
            table.Post();
        }
        transaction.Commit();
    }
    state.employees.Open(Table::OpenMode::Exclusive);

    QList<QByteArray> passcodes;
    for (int i = 0; i < clients; ++i)
        passcodes << QByteArray::number(1000 + i);
    // PunchStorm sends each passcode 20 times, one connection per passcode. The clock never moves,
    // so every punch is at 8:05.
    kestrum::testing::PunchStorm storm(listener.serverPort(), passcodes, punchesEach);
    ASSERT_TRUE(QTest::qWaitFor([&] { return storm.finished(); }, 120'000)) << storm.replyCount() << " replies";

    for (int i = 0; i < clients; ++i) {
        SCOPED_TRACE(i);
        const QString name = QStringLiteral("Employee %1").arg(i);
        QStringList expected;
        QString card;
        for (int k = 0; k < punchesEach; ++k) {
            // Punches alternate in and out from the first: even k gets the reply starting with 1
            // and an i line, odd k gets 2 and an o line. So 20 punches leave ten of each on the
            // card.
            const QString kind = k % 2 ? QStringLiteral("2") : QStringLiteral("1");
            EXPECT_EQ(QString::fromUtf8(storm.replies(i).value(k)), kind + QStringLiteral("8:05am#") + name);
            card += (k % 2 ? QStringLiteral("o080512142026\r\n") : QStringLiteral("i080512142026\r\n"));
        }
        EXPECT_EQ(this->card(QString::number(1000 + i)), card);
    }
}

} // namespace
