/*
 * Tests the punch-line text helpers, punching against an employee table, and the clock lock. The
 * text helpers are checked table-driven: which kind follows a card's last line, how a card grows,
 * how times render and how a punch line is built. The PunchTest fixture opens an exclusive table
 * in a temporary installation. It adds employees through add and reads a field back through field.
 * Punch tests then compare the whole card in Data with the latest line kept in InOut. The
 * ClockLock test drives a manual clock through a snapshot, a foreign change, the set-back, its own
 * change and a refused set.
 */
#include "clock/clocklock.h"
#include "clock/punch.h"
#include "timecard/punchline.h"
#include "platform/error.h"
#include "platform/systemclock.h"
#include "platform/table.h"
#include "tempinstallation.h"

#include <QFile>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace punchline = kestrum::punchline;
using kestrum::Table;

namespace {

// Only a last line starting with lower-case i makes the next kind o. Upper-case I, o, a blank last
// line or an empty card give i. AppendTo adds a CR LF before the new text when the card lacks a
// final break, and after it only when the card had one or was empty.
TEST(PunchLine, TheNextKindFollowsTheCardsLastLine)
{
    struct Case {
        const char* name;
        QString card;
        QString lastLine;
        QChar kind;
        QString after; // the card after appending "X"
    } cases[] = {
        {"empty card", "", "", 'i', "X\r\n"},
        {"last line in, final break", "o080001012026\r\ni090001012026\r\n", "i090001012026", 'o',
         "o080001012026\r\ni090001012026\r\nX\r\n"},
        {"last line in, no final break", "i090001012026", "i090001012026", 'o', "i090001012026\r\nX"},
        {"last line out", "i0800\r\no1700\r\n", "o1700", 'i', "i0800\r\no1700\r\nX\r\n"},
        {"upper-case I", "I0800\r\n", "I0800", 'i', "I0800\r\nX\r\n"},
        {"two trailing breaks", "i0800\r\n\r\n", "", 'i', "i0800\r\n\r\nX\r\n"},
        {"line feeds only", "o1\ni2\n", "i2", 'o', "o1\ni2\nX\r\n"},
    };
    // SCOPED_TRACE names the failing case, since all cases share the same three checks.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(punchline::LastLine(c.card), c.lastLine);
        EXPECT_EQ(punchline::NextKind(c.card), c.kind);
        EXPECT_EQ(punchline::AppendTo(c.card, QStringLiteral("X")), c.after);
    }
}

// The list time drops the hour's leading zero and the caption keeps it. Hour 00 shows as 12am and
// hour 12 as 12pm.
TEST(PunchLine, ClockTexts)
{
    struct Case {
        const char* hhmm;
        const char* listTime;
        const char* caption;
    } cases[] = {
        {"0000", "12:00am", "12:00am"}, {"0030", "12:30am", "12:30am"}, {"0805", "8:05am", "08:05am"},
        {"0907", "9:07am", "09:07am"},  {"1200", "12:00pm", "12:00pm"}, {"1215", "12:15pm", "12:15pm"},
        {"1305", "1:05pm", "01:05pm"},  {"1730", "5:30pm", "05:30pm"},  {"2359", "11:59pm", "11:59pm"},
    };
    for (const Case& c : cases) {
        const QString hhmm = QLatin1String(c.hhmm);
        EXPECT_EQ(punchline::FormatTime12(hhmm), QLatin1String(c.listTime)) << c.hhmm;
        // MainClockText takes a QTime, so the hhmm text is split into hour and minute.
        const QTime time(hhmm.left(2).toInt(), hhmm.mid(2).toInt());
        EXPECT_EQ(punchline::MainClockText(time), QLatin1String(c.caption)) << c.hhmm;
    }
    // An hour past 23 is not rejected: 25 minus 12 gives 13, still marked pm.
    EXPECT_EQ(punchline::FormatTime12(QStringLiteral("2500")), QStringLiteral("13:00pm"));
    // A hour that is not a number throws ConvertError rather than reading as zero.
    EXPECT_THROW(punchline::FormatTime12(QStringLiteral("ab00")), kestrum::ConvertError);

    const QDateTime when(QDate(2024, 1, 5), QTime(7, 3, 9));
    // The line is kind, hhmm, then MMddyyyy, with the seconds dropped: 07:03:09 on 5 January 2024
    // gives i 0703 01052024.
    EXPECT_EQ(punchline::Make(QLatin1Char('i'), when), QStringLiteral("i070301052024"));
    EXPECT_EQ(punchline::SnapshotText(when), QStringLiteral("01/05/2024 07:03:09"));
    // IsDigitChar accepts exactly one ASCII digit. An empty string, a letter, two digits, a space
    // and a non-ASCII digit are all refused.
    for (const char* text : {"0", "9"})
        EXPECT_TRUE(punchline::IsDigitChar(QLatin1String(text)));
    for (const char* text : {"", "a", "12", " ", "٣"})
        EXPECT_FALSE(punchline::IsDigitChar(QString::fromUtf8(text))) << text;
}

class PunchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        table.SetFileName(install.employeesDir() + QStringLiteral("/trkddx.db"));
        table.Open(Table::OpenMode::Exclusive);
    }
    // Each call appends and posts one record; the card in Data defaults to empty.
    void add(const QString& name, const QString& passcode, const QString& inOut, const QString& card = {})
    {
        table.Append();
        table.SetFieldByName(QStringLiteral("Name"), name);
        table.SetFieldByName(QStringLiteral("Passcode"), passcode);
        table.SetFieldByName(QStringLiteral("InOut"), inOut);
        table.SetFieldByName(QStringLiteral("Data"), card);
        table.Post();
    }
    // The EXPECT makes a missing name fail the test instead of passing unnoticed.
    QString field(const QString& name, const QString& field)
    {
        EXPECT_TRUE(table.Locate(QStringLiteral("Name"), name, Table::Match::Exact));
        return table.FieldByName(field);
    }

    kestrum::testing::TempInstallation install;
    Table table;
};

TEST_F(PunchTest, AppendsTheOppositePunchAndStoresItInInOut)
{
    add(QStringLiteral("Ann Lee"), QStringLiteral("1234"), QString());
    const QDateTime morning(QDate(2026, 12, 14), QTime(8, 5, 59));

    // The first punch on an empty card is an in, and its seconds are dropped: 08:05:59 becomes
    // 0805.
    auto in = kestrum::Punch(table, QStringLiteral("1234"), morning);
    EXPECT_TRUE(in.found);
    EXPECT_EQ(in.line, QStringLiteral("i080512142026"));
    // The reply is 1 for in, the list time and a hash, then the name: "1" + "8:05am" + "#Ann Lee".
    EXPECT_EQ(kestrum::RemotePunchReply(in), QStringLiteral("18:05am#Ann Lee"));

    // The last line is an in, so this punch is an out; 00:07 shows as 12:07am after the 2.
    auto out = kestrum::Punch(table, QStringLiteral("1234"), QDateTime(QDate(2026, 12, 15), QTime(0, 7)));
    EXPECT_EQ(kestrum::RemotePunchReply(out), QStringLiteral("212:07am#Ann Lee"));
    // Data keeps every punch, each ended by CR LF, while InOut holds only the latest line.
    EXPECT_EQ(field(QStringLiteral("Ann Lee"), QStringLiteral("Data")),
              QStringLiteral("i080512142026\r\no000712152026\r\n"));
    EXPECT_EQ(field(QStringLiteral("Ann Lee"), QStringLiteral("InOut")), QStringLiteral("o000712152026"));

    // An unknown passcode punches nobody; the reply starts with 5 and has nothing after the hash.
    auto nobody = kestrum::Punch(table, QStringLiteral("9999"), QDateTime(QDate(2026, 12, 15), QTime(9, 0)));
    EXPECT_FALSE(nobody.found);
    EXPECT_EQ(kestrum::RemotePunchReply(nobody), QStringLiteral("59:00am#"));
}

TEST_F(PunchTest, OnlyTheExactPasscodePunches)
{
    add(QStringLiteral("Longer Code"), QStringLiteral("12345"), QString());
    add(QStringLiteral("Ann Lee"), QStringLiteral("1234"), QString());
    const QDateTime morning(QDate(2026, 12, 14), QTime(8, 0));
    struct Case {
        const char* passcode;
        const char* punched; // empty: nobody
    } cases[] = {{"", ""}, {"1", ""}, {"123", ""}, {"123456", ""}, {"1234", "Ann Lee"}, {"12345", "Longer Code"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.passcode);
        const auto outcome = kestrum::Punch(table, QLatin1String(c.passcode), morning);
        EXPECT_EQ(outcome.found, *c.punched != 0);
        EXPECT_EQ(outcome.name, QLatin1String(c.punched));
    }
    // Only the "1234" case punched Ann Lee, so her card has a single in line.
    EXPECT_EQ(field(QStringLiteral("Ann Lee"), QStringLiteral("Data")), QStringLiteral("i080012142026\r\n"));
}

TEST_F(PunchTest, AFailedPostLeavesTheRecordAsItWas)
{
    add(QStringLiteral("Ann Lee"), QStringLiteral("1234"), QStringLiteral("i080012132026"),
        QStringLiteral("i080012132026"));
    // Closed first so that the separate sqlite connection below can add a trigger while the table
    // is not held.
    table.Close();
    {
        // A write the database refuses, as a full disk would.
        sqlite3* db = nullptr;
        sqlite3_open(QFile::encodeName(install.employeesDir() + QStringLiteral("/trkddx.db")).constData(), &db);
        // Every UPDATE on data aborts, so posting the punch fails.
        sqlite3_exec(db, "CREATE TRIGGER refuse BEFORE UPDATE ON data BEGIN SELECT RAISE(ABORT, 'disk full'); END",
                     nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    table.Open(Table::OpenMode::Exclusive);
    // The refused write surfaces as a TableError from Punch.
    EXPECT_THROW(kestrum::Punch(table, QStringLiteral("1234"), QDateTime(QDate(2026, 12, 14), QTime(9, 0))),
                 kestrum::TableError);
    // No half-done edit is left behind; the table is back in Browse.
    EXPECT_EQ(table.GetState(), Table::State::Browse);
    EXPECT_EQ(field(QStringLiteral("Ann Lee"), QStringLiteral("Data")), QStringLiteral("i080012132026"));
    EXPECT_EQ(field(QStringLiteral("Ann Lee"), QStringLiteral("InOut")), QStringLiteral("i080012132026"));
}

// Only InOut lines starting with lower-case i count. Upper-case I, out lines, empty and unparsable
// lines are left out. Names sort case-insensitively, each followed by the list time of its InOut.
TEST_F(PunchTest, ClockedInListIsSortedByNameAndSkipsDamagedRecords)
{
    add(QStringLiteral("Banana"), QStringLiteral("1111"), QStringLiteral("i080512142026"));
    add(QStringLiteral("apple"), QStringLiteral("2222"), QStringLiteral("i130012142026"));
    add(QStringLiteral("Out Person"), QStringLiteral("3333"), QStringLiteral("o080012142026"));
    add(QStringLiteral("Never"), QStringLiteral("4444"), QString());
    add(QStringLiteral("Capital"), QStringLiteral("5555"), QStringLiteral("I080012142026"));
    add(QStringLiteral("Damaged"), QStringLiteral("6666"), QStringLiteral("ixx00"));
    add(QStringLiteral("apricot"), QStringLiteral("7777"), QStringLiteral("i000012142026"));
    add(QStringLiteral("APPLE"), QStringLiteral("8888"), QStringLiteral("i120012142026"));

    EXPECT_EQ(kestrum::ClockedInLines(table),
              (QStringList{"APPLE (12:00pm)", "apple (1:00pm)", "apricot (12:00am)", "Banana (8:05am)"}));
}

TEST(ClockLock, SetsTheClockBackOnceAndIgnoresItsOwnChange)
{
    const QDateTime shown(QDate(2026, 12, 14), QTime(10, 0, 0));
    kestrum::ManualClock clock(shown);
    kestrum::ClockLock lock;
    using Outcome = kestrum::ClockLock::Outcome;

    // Without a snapshot there is no time to go back to.
    EXPECT_EQ(lock.ClockChanged(true, clock), Outcome::NoSnapshot);
    lock.Snapshot(shown, clock.monotonicMs());
    // One second passes on the monotonic clock; that is the time the set-back adds to the
    // snapshot.
    clock.advanceSeconds(1);
    clock.setCurrent(shown.addSecs(3600)); // someone moves the clock an hour on

    // With false as the first argument the change is ignored.
    EXPECT_EQ(lock.ClockChanged(false, clock), Outcome::Ignored);
    // The wall clock is set to the snapshot plus elapsed monotonic time: 10:00:00 + 1 s =
    // 10:00:01.
    EXPECT_EQ(lock.ClockChanged(true, clock), Outcome::SetBack);
    ASSERT_EQ(clock.setRequests.size(), 1);
    EXPECT_EQ(clock.setRequests[0], shown.addSecs(1));
    // The notice caused by its own set is recognised, and no second request is made.
    EXPECT_EQ(lock.ClockChanged(true, clock), Outcome::OwnChange);
    EXPECT_EQ(clock.setRequests.size(), 1);

    clock.setFailure = QStringLiteral("Operation not permitted");
    // When the set is refused, the failure is reported by takeFailureToReport only the first time.
    EXPECT_EQ(lock.ClockChanged(true, clock), Outcome::Failed);
    EXPECT_TRUE(lock.takeFailureToReport());
    EXPECT_EQ(lock.ClockChanged(true, clock), Outcome::Failed);
    EXPECT_FALSE(lock.takeFailureToReport()); // said once
}

} // namespace
