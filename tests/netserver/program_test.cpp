/*
 * Runs the real KestrumDesk through DeskProcess on a temporary installation and talks to its clock
 * server over TCP with TestClient. The employee table and the company file are written before the
 * program starts. The program runs on the wall clock, so time-bearing replies are checked with
 * expectTimed. The three tests cover a whole client session, 400 idle clients under a
 * 256-descriptor limit, and the raising of a soft RLIMIT_NOFILE to the hard one.
 */
#include "deskprocess.h"
#include "testclient.h"
#include "netserver/clockserver.h"
#include "platform/table.h"
#include "timecard/punchline.h"
#include "wire.h"

#include <QTime>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <sys/resource.h>
#include <vector>

using namespace kestrum;
using kestrum::testing::TestClient;
using kestrum::testing::wire;

namespace {

// Reads the wall clock as "HHmm" and formats it with punchline::FormatTime12 for comparison with
// reply text.
QByteArray timeNow()
{
    return punchline::FormatTime12(QTime::currentTime().toString(QStringLiteral("HHmm"))).toLatin1();
}

// Takes the next reply line and checks it is `before` + the time + `after` for a time read just before or
// just after it arrived: the program runs on the real clock.
void expectTimed(TestClient& client, const QByteArray& before, const QByteArray& after)
{
    // The time is read on each side of the wait, so a reply sent just as the minute changes still
    // matches one of them.
    const QByteArray earlier = timeNow();
    const QByteArray line = client.takeLine();
    const QByteArray later = timeNow();
    EXPECT_TRUE(line == before + earlier + after + "&ZQ" || line == before + later + after + "&ZQ") << line.constData();
}

// A client that knows nothing of the program but the protocol punches and reads the three reports from the
// running KestrumDesk.
TEST(ClockServerProgram, AClientPunchesAndReadsEveryReport)
{
    kestrum::testing::TempInstallation install;
    // The report headings below show this name.
    textfile::writeLines(install.path(QStringLiteral("compinf.dll")), {QStringLiteral("name=Acme Tools")});
    {
        // The block ends the Table's life before the program is started on the same file.
        Table table(install.employeesDir() + QStringLiteral("/trkddx.db"));
        table.Open(Table::OpenMode::Exclusive);
        table.Append();
        table.SetFieldByName(QStringLiteral("Name"), QStringLiteral("Ann Lee"));
        table.SetFieldByName(QStringLiteral("Passcode"), QStringLiteral("1234"));
        table.SetFieldByName(QStringLiteral("SSN"), QStringLiteral("--")); // none
        table.SetFieldByName(QStringLiteral("Data"), QStringLiteral("i080001052026\r\no163001052026\r\n"));
        table.SetFieldByName(QStringLiteral("Vacation"), QStringLiteral("4000"));
        table.SetFieldByName(QStringLiteral("Sick"), QStringLiteral("1205"));
        table.SetFieldByName(QStringLiteral("VacSic"), QStringLiteral("v080001072026\r\n"));
        table.SetFieldByName(QStringLiteral("Schedule"),
                             QStringLiteral("M0800-1630T0800-1630W0800-1630H0800-1630F0800-1200SNNNN-NNNNUNNNN-NNNN"));
        table.SetFieldByName(QStringLiteral("SchOn"), QStringLiteral("ON"));
        table.Post();
        table.Append();
        table.SetFieldByName(QStringLiteral("Name"), QStringLiteral("Bob Ray"));
        // Bob's card is empty, so his first punch replies with a leading "1" and his second with
        // "2".
        table.SetFieldByName(QStringLiteral("Passcode"), QStringLiteral("5678"));
        table.Post();
    }
    kestrum::testing::DeskProcess desk(install);
    ASSERT_TRUE(desk.start()) << "KestrumDesk did not start its server";

    TestClient client(desk.port);
    // The server greets each new connection with a time line before any request.
    expectTimed(client, "4", "#");
    client.send("GETVERSION&ZQ");
    EXPECT_EQ(client.takeLine(), wire({"KDSK"}));
    client.send("_GETTIME&ZQ");
    expectTimed(client, "4", "#");
    client.send("PASSCODE5678&ZQ");
    expectTimed(client, "1", "#Bob Ray");
    client.send("PASSCODE5678&ZQ");
    expectTimed(client, "2", "#Bob Ray");
    client.send("PASSCODE9999&ZQ");
    expectTimed(client, "5", "#");

    const QByteArray detail = wire({"RHDSTART",
                                    "RHD ^ ^ ^ ^ ^ ^ ^",
                                    "RHDAcme Tools^ ^ ^ ^ ^ ^ ^",
                                    "RHDPayroll Report Detail^ ^ ^ ^ ^ ^ ^",
                                    "RHD[ 01/05/2026 to 01/06/2026 ]^ ^ ^ ^ ^ ^ ^",
                                    "RHD ^ ^ ^ ^ ^ ^ ^",
                                    "RHD ^ ^ ^ ^ ^ ^ ^",
                                    "RHDAnn Lee ^ ^ ^ ^ ^ ^ ^",
                                    "RHD-- ^ ^ ^ ^ ^ ^ ^",
                                    "RHD ^ ^ ^ ^ ^ ^ ^",
                                    "RHDMonday^01/05/2026^8:00 AM^In^ ^ ^ ^",
                                    "RHDMonday^01/05/2026^4:30 PM^Out^ ^ ^08:30^",
                                    "RHDMonday^01/05/2026^ ^Total^^^08:30^",
                                    "RHD ^ ^ ^ ^ ^ ^ ^",
                                    "RHD ^ ^ ^ ^ ^ ^ ^",
                                    "RHD^ ^ ^ ^ ^Regular^08:30^",
                                    "RHD^ ^ ^ ^ ^Overtime^N/A^",
                                    "RHD^ ^ ^ ^ ^Vac/Sick^00:00^",
                                    "RHD^ ^ ^ ^ ^Total^08:30^",
                                    "RHD ^ ^ ^ ^ ^ ^ ^",
                                    "RHD ^ ^ ^ ^ ^ ^ ^",
                                    "RHDX_________________________^Date^__________^ ^ ^ ^ ^",
                                    "RHDDONE"});
    client.send("RHD12340105202601062026&ZQ");
    // take reads exactly the expected byte count, and the last check makes sure nothing came after
    // the three reports.
    EXPECT_EQ(client.take(detail.size()).toStdString(), detail.toStdString());

    const QByteArray record =
        wire({"RVSSTART", "RVS ^ ^ ^ ^", "RVSAcme Tools^ ^ ^ ^", "RVSVacation/Sick Time Report^ ^ ^ ^",
              "RVS[ 01/05/2026 to 01/06/2026 ]^ ^ ^ ^", "RVS ^ ^ ^ ^", "RVS ^ ^ ^ ^", "RVSAnn Lee^ ^ ^ ^",
              "RVSVacation Time: 40:00^ ^ ^ ^", "RVSSick Time: 12:05^ ^ ^ ^", "RVS ^ ^ ^ ^",
              "RVSWednesday^01/07/2026^Vacation^08:00^", "RVS ^ ^ ^ ^", "RVS ^ ^Total^08:00^", "RVS ^ ^ ^ ^",
              "RVS ^ ^ ^ ^", "RVSX_________________________^Date^__________^ ^", "RVSDONE"});
    client.send("RVS12340105202601062026&ZQ");
    EXPECT_EQ(client.take(record.size()).toStdString(), record.toStdString());

    const QByteArray schedule =
        wire({"RSCSTART", "RSC ^ ^ ^", "RSCAnn Lee^ ^ ^", "RSCMonday^8:00am^4:30pm^", "RSCTuesday^8:00am^4:30pm^",
              "RSCWednesday^8:00am^4:30pm^", "RSCThursday^8:00am^4:30pm^", "RSCFriday^8:00am^12:00pm^",
              "RSCSaturday^Off^Off^", "RSCSunday^Off^Off^", "RSCDONE"});
    client.send("RSC1234&ZQ");
    EXPECT_EQ(client.take(schedule.size()).toStdString(), schedule.toStdString());
    EXPECT_EQ(client.received, QByteArray());
}

// KestrumDesk allowed 256 descriptors, and 400 clients that never send: it keeps as many as the limit leaves room
// for beside its own descriptors, closes the rest, and goes on punching; once they are gone it serves again.
TEST(ClockServerProgram, FourHundredIdleClientsUnderALowDescriptorLimit)
{
    // The 400 clients are well beyond what 256 descriptors can hold open at once.
    constexpr int descriptors = 256;
    constexpr int clients = 400;
    kestrum::testing::TempInstallation install;
    const QString tablePath = install.employeesDir() + QStringLiteral("/trkddx.db");
    {
        Table table(tablePath);
        table.Open(Table::OpenMode::Exclusive);
        table.Append();
        table.SetFieldByName(QStringLiteral("Name"), QStringLiteral("Bob Ray"));
        table.SetFieldByName(QStringLiteral("Passcode"), QStringLiteral("5678"));
        table.Post();
    }
    kestrum::testing::DeskProcess desk(install);
    // The lambda sets both the soft and hard RLIMIT_NOFILE to 256.
    ASSERT_TRUE(desk.start([] {
        const rlimit limit{descriptors, descriptors};
        ::setrlimit(RLIMIT_NOFILE, &limit);
    })) << "KestrumDesk did not start its server";

    {
        std::vector<std::unique_ptr<TestClient>> idle;
        for (int i = 0; i < clients; ++i) // twenty from each address, under the bound per address
            idle.push_back(std::make_unique<TestClient>(desk.port, kestrum::testing::LoopbackAddress(i / 20)));
        // The wait ends once every client has a greeting or has lost its connection.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return std::all_of(idle.begin(), idle.end(),
                                   [](const auto& c) { return !c->received.isEmpty() || !c->connected(); });
            },
            120'000))
            << "every client is greeted or closed";
        // Only clients whose first byte is the "4" of a greeting were kept by the server.
        std::vector<TestClient*> greeted;
        for (const auto& client : idle)
            if (client->received.startsWith('4'))
                greeted.push_back(client.get());
        // The connection start() tried the server with may not have been let go yet.
        EXPECT_LE(int(greeted.size()), ConnectionCap(descriptors));
        EXPECT_GE(int(greeted.size()), ConnectionCap(descriptors) - 1);
        ASSERT_FALSE(greeted.empty());

        // The greeting is taken first, so the next line read is the punch reply.
        TestClient& puncher = *greeted.back();
        puncher.takeLine();
        puncher.send("PASSCODE5678&ZQ");
        expectTimed(puncher, "1", "#Bob Ray");
        ASSERT_EQ(desk.process.state(), QProcess::Running);
    }

    // The server counts a client until it has read its close: one that comes while the 400 are still being
    // counted is turned away, and tries again.
    std::unique_ptr<TestClient> late;
    // The 400 clients closed when the block ended; the server may still count some of them, so a
    // late client is retried until it is greeted.
    for (int attempt = 0; attempt < 200; ++attempt) {
        late = std::make_unique<TestClient>(desk.port);
        if (late->takeLine().startsWith('4'))
            break;
    }
    late->send("PASSCODE5678&ZQ");
    // After the first punch's in, this one is an out, with the leading "2".
    expectTimed(*late, "2", "#Bob Ray");
    ASSERT_EQ(desk.process.state(), QProcess::Running);

    // After the program stops, Bob's card must hold exactly one in line and then one out line.
    desk.stop();
    Table table(tablePath);
    table.Open(Table::OpenMode::Exclusive);
    ASSERT_TRUE(table.Locate(QStringLiteral("Passcode"), QStringLiteral("5678"), Table::Match::Exact));
    const QStringList card =
        table.FieldByName(QStringLiteral("Data")).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(card.size(), 2);
    EXPECT_EQ(card[0].at(0), QLatin1Char('i'));
    EXPECT_EQ(card[1].at(0), QLatin1Char('o'));
}

// Started with a soft limit under its hard one, the program takes all it may have.
TEST(ClockServerProgram, RaisesItsSoftDescriptorLimitToTheHardOne)
{
    rlimit own{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &own), 0);
    // The hard limit is capped at 4096, and the soft limit is half of it, at most 256: 4096 gives
    // 256, and 300 gives 150, which keeps it under the hard limit.
    const rlim_t hard = std::min<rlim_t>(own.rlim_max, 4096);
    const rlim_t soft = std::min<rlim_t>(256, hard / 2); // under the hard limit, whatever it is here
    kestrum::testing::TempInstallation install;
    kestrum::testing::DeskProcess desk(install);
    ASSERT_TRUE(desk.start([soft, hard] {
        const rlimit limit{soft, hard};
        ::setrlimit(RLIMIT_NOFILE, &limit);
    })) << "KestrumDesk did not start its server";
    rlimit now{};
    // prlimit reads the child's limits by its pid; both must now equal the hard limit.
    ASSERT_EQ(::prlimit(pid_t(desk.process.processId()), RLIMIT_NOFILE, nullptr, &now), 0);
    EXPECT_EQ(now.rlim_cur, hard);
    EXPECT_EQ(now.rlim_max, hard);
}

} // namespace
