#include "platform/table.h"
#include "platform/textfile.h"
#include "tempinstallation.h"
#include "testclient.h"

#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>

using namespace kestrum;
using kestrum::testing::TempInstallation;

namespace {

// KestrumDesk itself, killed in the middle of a storm of remote punches: every punch a client got an answer
// for is on the card when the table is opened again, in the order of the answers.
TEST(ClockServerCrash, EveryAnsweredPunchSurvivesAKill)
{
    constexpr int clients = 20;
    constexpr int punchesEach = 100;
    constexpr int killAfter = 300;

    TempInstallation install;
    const QString opt32 = install.path(QStringLiteral("opt32.dll"));
    QStringList lines = *textfile::readLines(opt32);
    const quint16 port = kestrum::testing::FreePort();
    lines[2] = QStringLiteral("SCRAMBLED"); // no first-run form
    lines[11] = QString::number(port);
    lines[13] = QStringLiteral("1"); // no getting-started screen
    textfile::writeLines(opt32, lines);
    const QString tablePath = install.employeesDir() + QStringLiteral("/trkddx.db");
    QList<QByteArray> passcodes;
    {
        Table table(tablePath);
        table.Open(Table::OpenMode::Exclusive);
        for (int i = 0; i < clients; ++i) {
            passcodes << QByteArray::number(2000 + i);
            table.Append();
            table.SetFieldByName(QStringLiteral("Name"), QStringLiteral("Employee %1").arg(i));
            table.SetFieldByName(QStringLiteral("Passcode"), QString::fromLatin1(passcodes.last()));
            table.Post();
        }
    }

    QProcess desk;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    desk.setProcessEnvironment(environment);
    desk.setProcessChannelMode(QProcess::ForwardedChannels);
    desk.start(kestrum::testing::binDir() + QStringLiteral("/KestrumDesk"), {});
    ASSERT_TRUE(desk.waitForStarted());
    const bool listening = QTest::qWaitFor(
        [&] {
            QTcpSocket probe;
            probe.connectToHost(QHostAddress::LocalHost, port);
            return probe.waitForConnected(200) && probe.waitForReadyRead(1000);
        },
        120'000);
    ASSERT_TRUE(listening) << "KestrumDesk did not start its server";

    kestrum::testing::PunchStorm storm(port, passcodes, punchesEach);
    ASSERT_TRUE(QTest::qWaitFor([&] { return storm.replyCount() >= killAfter; }, 120'000));
    desk.kill();
    ASSERT_TRUE(desk.waitForFinished());
    ASSERT_TRUE(QTest::qWaitFor([&] { return storm.allDisconnected(); }, 30'000));
    ASSERT_FALSE(storm.finished()) << "the kill came too late to test anything";

    Table table(tablePath);
    table.Open(Table::OpenMode::Exclusive);
    int answered = 0;
    for (int i = 0; i < clients; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(table.Locate(QStringLiteral("Passcode"), QString::fromLatin1(passcodes[i]), Table::Match::Exact));
        const QStringList card =
            table.FieldByName(QStringLiteral("Data")).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        const QList<QByteArray>& replies = storm.replies(i);
        ASSERT_GE(card.size(), replies.size());
        for (int k = 0; k < replies.size(); ++k) {
            const char kind = replies[k].startsWith('1') ? 'i' : replies[k].startsWith('2') ? 'o' : '?';
            EXPECT_EQ(card[k].at(0), QLatin1Char(kind)) << "punch " << k << ": " << replies[k].constData();
            EXPECT_TRUE(replies[k].endsWith("#Employee " + QByteArray::number(i)));
        }
        answered += int(replies.size());
    }
    EXPECT_GE(answered, killAfter);
}

} // namespace
