/*
 * Seeds the employee table with one employee per client before the desk process starts. It then
 * runs a punch storm against the process's server and kills the process once enough replies have
 * come back. Finally it reopens the table and compares each employee's card, line by line, with
 * the replies that employee's client received.
 */
#include "deskprocess.h"
#include "testclient.h"
#include "platform/table.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace kestrum;
using kestrum::testing::TempInstallation;

namespace {

// KestrumDesk itself, killed in the middle of a storm of remote punches: every punch a client got an answer
// for is on the card when the table is opened again, in the order of the answers.
TEST(ClockServerCrash, EveryAnsweredPunchSurvivesAKill)
{
    // 20 clients of 100 punches each make 2000 punches, and the kill comes once 300 replies are
    // in, well before the storm can end.
    constexpr int clients = 20;
    constexpr int punchesEach = 100;
    constexpr int killAfter = 300;

    TempInstallation install;
    kestrum::testing::DeskProcess desk(install);
    const QString tablePath = install.employeesDir() + QStringLiteral("/trkddx.db");
    QList<QByteArray> passcodes;
    {
        // This Table lives only in the inner scope, so the exclusive open used for seeding does
        // not outlast the block and the desk process starts afterwards.
        Table table(tablePath);
        table.Open(Table::OpenMode::Exclusive);
        for (int i = 0; i < clients; ++i) {
            // Client i punches with passcode 2000+i, so index i ties employee i, its passcode and
            // storm.replies(i) together.
            passcodes << QByteArray::number(2000 + i);
            table.Append();
            table.SetFieldByName(QStringLiteral("Name"), QStringLiteral("Employee %1").arg(i));
            table.SetFieldByName(QStringLiteral("Passcode"), QString::fromLatin1(passcodes.last()));
            table.Post();
        }
    }

    ASSERT_TRUE(desk.start()) << "KestrumDesk did not start its server";

    kestrum::testing::PunchStorm storm(desk.port, passcodes, punchesEach);
    ASSERT_TRUE(QTest::qWaitFor([&] { return storm.replyCount() >= killAfter; }, 120'000));
    desk.process.kill();
    ASSERT_TRUE(desk.process.waitForFinished());
    ASSERT_TRUE(QTest::qWaitFor([&] { return storm.allDisconnected(); }, 30'000));
    // If the storm finished all 2000 punches before the kill, no punch was cut off and the test
    // proves nothing.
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
        // The card may hold more lines than replies, because a punch can be written before its
        // answer reaches the client.
        ASSERT_GE(card.size(), replies.size());
        for (int k = 0; k < replies.size(); ++k) {
            // The reply's first character gives the card line's first letter: '1' gives 'i', '2'
            // gives 'o', and anything else gives '?'.
            const char kind = replies[k].startsWith('1') ? 'i' : replies[k].startsWith('2') ? 'o' : '?';
            EXPECT_EQ(card[k].at(0), QLatin1Char(kind)) << "punch " << k << ": " << replies[k].constData();
            EXPECT_TRUE(replies[k].endsWith("#Employee " + QByteArray::number(i)));
        }
        answered += int(replies.size());
    }
    // The wait before the kill ended at 300 or more replies, so the sum over all clients must
    // reach killAfter.
    EXPECT_GE(answered, killAfter);
}

} // namespace
