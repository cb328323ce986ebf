/*
 * Tests ClockDispatcher against a real employee table in a temporary installation. Each test
 * appends rows with add, sends single messages with send, and compares the bytes a RecordingSink
 * gathered with replies built by wire. The dispatcher answers reports from RemoteReports, which
 * reads the same MainFormState table. It hands punches to a lambda that counts them and calls
 * Punch, and exceptions to a lambda that keeps their text. card reads a row's Data back, so a test
 * can see which punches were committed; the manual clock, started at 17:04:09 on 14 December 2026,
 * makes reply times and card lines exact.
 */
#include "clock/mainformstate.h"
#include "clock/punch.h"
#include "netserver/clockdispatcher.h"
#include "netserver/remotereports.h"
#include "platform/systemclock.h"
#include "tempinstallation.h"
#include "wire.h"

#include <QFile>
#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace kestrum;
using kestrum::testing::RecordingSink;
using kestrum::testing::wire;

namespace {

// Field values for one row; tests give only the leading fields, so {"Ann Lee", "1234"} leaves Data
// and VacSic empty, SSN "--", Vacation and Sick "000" and the schedule "OFF".
struct Employee {
    const char* name;
    const char* passcode;
    const char* data = "";
    const char* ssn = "--";
    const char* vacation = "000";
    const char* sick = "000";
    const char* vacSic = "";
    const char* schedule = "";
    const char* schOn = "OFF";
};

// Members are built in declaration order: the installation exists before the constructor points
// the table at it, and the dispatcher comes last, so its lambdas capture state, punches and errors
// already built.
class Dispatcher : public ::testing::Test {
protected:
    // Every report heading shows the company name set here, "Acme Tools".
    Dispatcher()
    {
        state.employees.SetFileName(tablePath());
        state.employees.Open(Table::OpenMode::Exclusive);
        state.CompanyName = QStringLiteral("Acme Tools");
    }
    // The same file is reopened with raw sqlite3 in AnErrorEndsOnlyItsOwnMessage.
    QString tablePath() const { return install.employeesDir() + QStringLiteral("/trkddx.db"); }

    // Every Employee field is set on a fresh row before Post; only Name goes through UTF-8, so
    // "Zoë" keeps its letter, while the other fields are Latin-1.
    void add(const Employee& e)
    {
        Table& t = state.employees;
        t.Append();
        t.SetFieldByName(QStringLiteral("Name"), QString::fromUtf8(e.name));
        t.SetFieldByName(QStringLiteral("Passcode"), QLatin1String(e.passcode));
        t.SetFieldByName(QStringLiteral("Data"), QLatin1String(e.data));
        t.SetFieldByName(QStringLiteral("SSN"), QLatin1String(e.ssn));
        t.SetFieldByName(QStringLiteral("Vacation"), QLatin1String(e.vacation));
        t.SetFieldByName(QStringLiteral("Sick"), QLatin1String(e.sick));
        t.SetFieldByName(QStringLiteral("VacSic"), QLatin1String(e.vacSic));
        t.SetFieldByName(QStringLiteral("Schedule"), QLatin1String(e.schedule));
        t.SetFieldByName(QStringLiteral("SchOn"), QLatin1String(e.schOn));
        t.Post();
    }
    // Finds the row whose Passcode matches exactly and returns its Data, the card lines a punch
    // appends to; a failed look-up counts as a test failure.
    QString card(const char* passcode)
    {
        EXPECT_TRUE(state.employees.Locate(QStringLiteral("Passcode"), QLatin1String(passcode), Table::Match::Exact));
        return state.employees.FieldByName(QStringLiteral("Data"));
    }

    // Returns every byte the dispatcher wrote for one message, so an empty result means no reply
    // at all; the peer address is what the passcode throttle counts misses by.
    QByteArray send(const QByteArray& message, const char* peer = "127.0.0.1")
    {
        RecordingSink sink;
        dispatcher.Dispatch(message, QLatin1String(peer), sink);
        return sink.bytes;
    }

    kestrum::testing::TempInstallation install;
    // advanceSeconds moves this clock so that throttle misses age; the expected card lines carry
    // its 17:04 on 12/14/2026.
    ManualClock clock{QDateTime(QDate(2026, 12, 14), QTime(17, 4, 9))};
    MainFormState state;
    RemoteReports reports{state};
    QStringList errors;
    // Counts the messages that reached the punch look-up, which tells refused passcodes apart from
    // looked-up ones.
    int punches = 0;
    // The punch lambda turns Punch's result into reply text with RemotePunchReply; the error
    // lambda keeps what() of each exception the dispatcher reports instead of replying.
    ClockDispatcher dispatcher{reports,
                               [this](const QString& passcode) {
                                   ++punches;
                                   return RemotePunchReply(Punch(state.employees, passcode, SystemClock::Now()));
                               },
                               [this](const std::exception& error) { errors << QString::fromUtf8(error.what()); }};
};

TEST_F(Dispatcher, ShortRequestsGetTheirExactReplies)
{
    // Zoë's card already ends with an in line, so her first punch is an out: it replies with a
    // leading "2" and adds "o170412142026", and the second replies "1" and adds "i170412142026",
    // both read as 5:04pm.
    add({"Zoë Lee", "1234", "i080012142026\r\n"});
    add({"Longer Code", "12345"});
    // An empty reply means the dispatcher must write nothing for that message.
    struct Case {
        QByteArray message;
        QByteArray reply;
    } cases[] = {
        {"GETVERSION", wire({"KDSK"})},
        {"_GETTIME", wire({"45:04pm#"})},
        {"PASSCODE1234", wire({"25:04pm#Zoë Lee"})},
        {"PASSCODE1234", wire({"15:04pm#Zoë Lee"})},
        {"PASSCODE9999", wire({"55:04pm#"})},
        {"PASSCODEabcd", wire({"55:04pm#"})},
        {"PASSCODE123 ", wire({"55:04pm#"})},
        {"PASSCODE12345", ""},
        {"PASSCODE123", ""},
        {"getversion", ""},
        {"GETVERSION ", ""},
        {"", ""},
        {"RHDGETVERSION", wire({"RHDSTART", "BAD"})},
        {"RSC12", wire({"BAD"})},
        {"RSC9999", wire({"BAD"})},
        {"RVS9999", wire({"RVSSTART", "BAD"})},
    };
    // All cases come from one address and run in order, so the two punches for 1234 land in
    // sequence on the card.
    for (const Case& c : cases)
        EXPECT_EQ(send(c.message, "127.0.0.2"), c.reply) << c.message.constData();
    EXPECT_EQ(card("1234"), QStringLiteral("i080012142026\r\no170412142026\r\ni170412142026\r\n"));
    // "PASSCODE12345" has a fifth character, so it gets no reply and the five-digit row's card
    // stays empty.
    EXPECT_EQ(card("12345"), QString()) << "a prefix of a longer passcode punches nobody";
    // Only 1234 twice and 9999 once reached the lambda; "abcd" and "123 " got the refusal "5"
    // without a look-up.
    EXPECT_EQ(punches, 3) << "only four digits reach the look-up";
}

TEST_F(Dispatcher, WrongPasscodesFromOneAddressAreThrottledForAMinute)
{
    // Ann's card starts empty, so a punch that gets through replies with a leading "1" and adds an
    // in line.
    add({"Ann Lee", "1234"});
    // Five misses of any kind within a minute.
    for (const QByteArray miss : {"PASSCODE9999", "RSC0000", "PASSCODEabcd", "RVS1111", "RSC12"})
        EXPECT_NE(send(miss), QByteArray());
    // One second later the five misses all still lie within the minute.
    clock.advanceSeconds(1);
    EXPECT_EQ(send("PASSCODE1234"), wire({"55:04pm#"})) << "the right passcode is not even looked up now";
    EXPECT_EQ(send("RSC1234"), wire({"BAD"}));
    EXPECT_EQ(send("PASSCODE1234", "127.0.0.2"), wire({"15:04pm#Ann Lee"})) << "other addresses are not held up";
    EXPECT_EQ(send("GETVERSION"), wire({"KDSK"})) << "requests without a passcode still work";
    EXPECT_EQ(card("1234"), QStringLiteral("i170412142026\r\n"));

    // This is sixty seconds after the misses, when the block ends, since each miss stops counting
    // a full minute after it. The clock now reads 17:05:09, and the punch is Ann's out, hence
    // "25:05pm".
    clock.advanceSeconds(59);
    EXPECT_EQ(send("PASSCODE1234"), wire({"25:05pm#Ann Lee"})) << "a minute later";

    // Misses further apart than a minute's five never add up.
    for (int i = 0; i < 8; ++i) {
        EXPECT_TRUE(send("PASSCODE9999", "127.0.0.3").startsWith('5')) << i;
        clock.advanceSeconds(15);
    }
    // Eight steps of 15 s add 120 s, moving 17:05:09 to 17:07:09, and after the earlier out this
    // punch is an in.
    EXPECT_EQ(send("PASSCODE1234", "127.0.0.3"), wire({"15:07pm#Ann Lee"}));
}

TEST_F(Dispatcher, AnErrorEndsOnlyItsOwnMessage)
{
    // This card has no trailing CRLF, and it must come back unchanged after the refused punch.
    add({"Ann Lee", "1234", "i080012142026"});
    // Only Monday's part of a schedule is present, and the expected reply below stops after
    // Monday's line with neither DONE nor BAD.
    add({"Short Schedule", "2222", "", "--", "000", "000", "", "M0800-1700", "ON"});
    // The table is closed so that sqlite3 can open the same file and add the trigger, then
    // reopened as before.
    state.employees.Close();
    {
        // A write the database refuses, as a full disk would.
        sqlite3* db = nullptr;
        // The trigger aborts every UPDATE on the data table with the message "disk full".
        sqlite3_open(QFile::encodeName(tablePath()).constData(), &db);
        sqlite3_exec(db, "CREATE TRIGGER refuse BEFORE UPDATE ON data BEGIN SELECT RAISE(ABORT, 'disk full'); END",
                     nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    state.employees.Open(Table::OpenMode::Exclusive);

    // The refused write is reported through the error lambda, not to the client.
    EXPECT_EQ(send("PASSCODE1234"), QByteArray()) << "no reply for a punch that was not committed";
    // The report, which only reads, still goes out after the failed punch.
    EXPECT_EQ(send("RSC2222"), wire({"RSCSTART", "RSC ^ ^ ^", "RSCShort Schedule^ ^ ^", "RSCMonday^8:00am^5:00pm^"}));
    EXPECT_EQ(send("GETVERSION"), wire({"KDSK"}));
    // These three messages are expected to raise exactly two errors, and the first carries the
    // trigger's message.
    ASSERT_EQ(errors.size(), 2);
    EXPECT_TRUE(errors[0].contains(QLatin1String("disk full"))) << errors[0].toStdString();
    EXPECT_EQ(card("1234"), QStringLiteral("i080012142026"));
}

TEST_F(Dispatcher, TheVacationSickRecord)
{
    // Sick "1205" is shown as 12:05, and a Vacation of "4000" as 40:00. Entries are a letter, HHMM
    // and MMDDYYYY, so v0800 is 8:00 of vacation and s0045 is 0:45 of sick. The capital V also
    // counts as sick, and the empty line drops the 01/08 entry, so the total is 8:00 + 0:45 + 0:45
    // = 9:30.
    add({"Ann Lee", "1234", "", "123-45-6789", "000", "1205",
         // Listed whatever their date, up to the first empty line; only a lower-case "v" is vacation.
         "v080001052026\r\ns004501062026\r\nV004502022026\r\n\r\nv080001082026\r\n"});
    // With SSN "--" the RVS reply carries no SSN line; "030" shows as 0:30.
    add({"No Entries", "2345", "", "--", "4000", "030"});
    add({"Bad Amount", "3456", "", "--", "000", "000", "v080001052026\r\nvxx0001062026\r\n"});

    // The dates arrive last first, as 01/10 then 01/01, and the heading shows them in order, from
    // 01/01/2026 to 01/10/2026.
    EXPECT_EQ(send("RVS12340110202601012026"), wire({"RVSSTART",
                                                     "RVS ^ ^ ^ ^",
                                                     "RVSAcme Tools^ ^ ^ ^",
                                                     "RVSVacation/Sick Time Report^ ^ ^ ^",
                                                     "RVS[ 01/01/2026 to 01/10/2026 ]^ ^ ^ ^",
                                                     "RVS ^ ^ ^ ^",
                                                     "RVS ^ ^ ^ ^",
                                                     "RVSAnn Lee^ ^ ^ ^",
                                                     "RVS123-45-6789^ ^ ^ ^",
                                                     "RVSVacation Time: 0:00^ ^ ^ ^",
                                                     "RVSSick Time: 12:05^ ^ ^ ^",
                                                     "RVS ^ ^ ^ ^",
                                                     "RVSMonday^01/05/2026^Vacation^08:00^",
                                                     "RVSTuesday^01/06/2026^Sick^00:45^",
                                                     "RVSMonday^02/02/2026^Sick^00:45^",
                                                     "RVS ^ ^ ^ ^",
                                                     "RVS ^ ^Total^09:30^",
                                                     "RVS ^ ^ ^ ^",
                                                     "RVS ^ ^ ^ ^",
                                                     "RVSX_________________________^Date^__________^ ^",
                                                     "RVSDONE"}));

    // With no entries, the list is empty and the total is 00:00.
    EXPECT_EQ(send("RVS23451201202512312025"),
              wire({"RVSSTART", "RVS ^ ^ ^ ^", "RVSAcme Tools^ ^ ^ ^", "RVSVacation/Sick Time Report^ ^ ^ ^",
                    "RVS[ 12/01/2025 to 12/31/2025 ]^ ^ ^ ^", "RVS ^ ^ ^ ^", "RVS ^ ^ ^ ^", "RVSNo Entries^ ^ ^ ^",
                    "RVSVacation Time: 40:00^ ^ ^ ^", "RVSSick Time: 0:30^ ^ ^ ^", "RVS ^ ^ ^ ^", "RVS ^ ^ ^ ^",
                    "RVS ^ ^Total^00:00^", "RVS ^ ^ ^ ^", "RVS ^ ^ ^ ^",
                    "RVSX_________________________^Date^__________^ ^", "RVSDONE"}));

    // An RVS request is RVS, four passcode characters and two MMDDYYYY dates; anything else gets
    // RVSSTART then BAD.
    const QByteArray bad = wire({"RVSSTART", "BAD"});
    EXPECT_EQ(send("RVS1234"), bad) << "no dates";
    EXPECT_EQ(send("RVS123401012026"), bad) << "one date";
    EXPECT_EQ(send("RVS12340101202602302026"), bad) << "no such day";
    EXPECT_EQ(send("RVS1234010120260101202x"), bad) << "not a number";
    // From 01/01/2024 to 01/01/2025 is 367 days counting both ends, because 2024 has 366 days.
    EXPECT_EQ(send("RVS12340101202401012025"), bad) << "367 days";
    EXPECT_TRUE(send("RVS12340101202412312024").endsWith(wire({"RVSDONE"}))) << "a leap year's 366 days";

    // The second entry's amount "xx00" cannot be read: the first entry is sent, then BAD ends the
    // reply.
    const QByteArray badAmount = send("RVS34560101202601312026");
    EXPECT_TRUE(badAmount.endsWith(wire({"RVSMonday^01/05/2026^Vacation^08:00^", "BAD"}))) << badAmount.constData();
    EXPECT_TRUE(errors.isEmpty()) << "a fault in the data is the client's BAD, not the server's error";
}

TEST_F(Dispatcher, TheSchedule)
{
    // Days run M T W H F S U, each HHMM-HHMM, and NNNN marks no time. H shows as Thursday and U as
    // Sunday; Sunday 1200-0030 shows as 12:00pm to 12:30am.
    add({"Ann Lee", "1234", "", "--", "000", "000", "",
         "M0800-1700T0900-1730W0800-1700H0800-1700F0800-1200SNNNN-NNNNU1200-0030", "ON"});
    // With SchOn "OFF" the stored schedule is ignored and " No Schedule" is sent.
    add({"Off Schedule", "2345", "", "--", "000", "000", "",
         "M0800-1700T0900-1730W0800-1700H0800-1700F0800-1200SNNNN-NNNNU1200-0030", "OFF"});
    // A day with only one of its two times shows as Off for both.
    add({"Half Day", "3456", "", "--", "000", "000", "",
         "M0800-NNNNTNNNN-1730WNNNN-NNNNHNNNN-NNNNFNNNN-NNNNSNNNN-NNNNUNNNN-NNNN", "ON"});

    EXPECT_EQ(send("RSC1234"),
              wire({"RSCSTART", "RSC ^ ^ ^", "RSCAnn Lee^ ^ ^", "RSCMonday^8:00am^5:00pm^", "RSCTuesday^9:00am^5:30pm^",
                    "RSCWednesday^8:00am^5:00pm^", "RSCThursday^8:00am^5:00pm^", "RSCFriday^8:00am^12:00pm^",
                    "RSCSaturday^Off^Off^", "RSCSunday^12:00pm^12:30am^", "RSCDONE"}));
    EXPECT_EQ(send("RSC2345"),
              wire({"RSCSTART", "RSC ^ ^ ^", "RSCOff Schedule^ ^ ^", "RSC No Schedule^ ^ ^", "RSCDONE"}));
    EXPECT_TRUE(send("RSC3456").startsWith(
        wire({"RSCSTART", "RSC ^ ^ ^", "RSCHalf Day^ ^ ^", "RSCMonday^Off^Off^", "RSCTuesday^Off^Off^"})));
}

TEST_F(Dispatcher, ThePayrollDetail)
{
    // Sunday night's shift ends Monday morning; Wednesday is a vacation day without punches; Friday's vacation
    // falls on the range's last date.
    add({"Ann Lee", "1234", "i220001042026\r\no060001052026\r\ni080001062026\r\no163701062026\r\n", "--", "000", "000",
         "v080001072026\r\nv040001092026\r\n"});
    // With a basis of "8", overtime is counted by the day: Tuesday's 8:37 gives 8:00 regular and
    // 0:37 overtime, and Monday's 6:00 is all regular, so regular is 14:00.
    state.OvertimeBasis = QStringLiteral("8");
    const QByteArray heading =
        wire({"RHDSTART", "RHD ^ ^ ^ ^ ^ ^ ^", "RHDAcme Tools^ ^ ^ ^ ^ ^ ^", "RHDPayroll Report Detail^ ^ ^ ^ ^ ^ ^",
              "RHD[ 01/05/2026 to 01/09/2026 ]^ ^ ^ ^ ^ ^ ^"});
    const QByteArray employee = wire({"RHD ^ ^ ^ ^ ^ ^ ^", "RHD ^ ^ ^ ^ ^ ^ ^", "RHDAnn Lee ^ ^ ^ ^ ^ ^ ^",
                                      "RHD-- ^ ^ ^ ^ ^ ^ ^", "RHD ^ ^ ^ ^ ^ ^ ^"});
    const QByteArray signature = wire({"RHD ^ ^ ^ ^ ^ ^ ^", "RHD ^ ^ ^ ^ ^ ^ ^",
                                       "RHDX_________________________^Date^__________^ ^ ^ ^ ^", "RHDDONE"});

    // The Sunday shift is shown from 12:00 AM on Monday, the range's first day, to its 6:00 AM
    // out. Wednesday's vacation shows as a 12:00 AM In/Out pair with "+ 8:00 Vac". The Vac/Sick
    // total of 08:00 is Wednesday's alone, since Friday's 4:00 adds neither a row nor time.
    const QByteArray plain = send("RHD12340105202601092026");
    EXPECT_EQ(plain,
              heading + employee +
                  wire({"RHDMonday^01/05/2026^12:00 AM^In^ ^ ^ ^", "RHDMonday^01/05/2026^6:00 AM^Out^ ^ ^06:00^",
                        "RHDMonday^01/05/2026^ ^Total^^^06:00^", "RHD ^ ^ ^ ^ ^ ^ ^",
                        "RHDTuesday^01/06/2026^8:00 AM^In^ ^ ^ ^", "RHDTuesday^01/06/2026^4:37 PM^Out^ ^ ^08:37^",
                        "RHDTuesday^01/06/2026^ ^Total^^^08:37^", "RHD ^ ^ ^ ^ ^ ^ ^",
                        "RHDWednesday^01/07/2026^12:00 AM^In^ ^ ^ ^", "RHDWednesday^01/07/2026^12:00 AM^Out^ ^ ^00:00^",
                        "RHDWednesday^01/07/2026^ ^Total^^+ 8:00 Vac^08:00^", "RHD ^ ^ ^ ^ ^ ^ ^", "RHD ^ ^ ^ ^ ^ ^ ^",
                        "RHD^ ^ ^ ^ ^Regular^14:00^", "RHD^ ^ ^ ^ ^Overtime^00:37^", "RHD^ ^ ^ ^ ^Vac/Sick^08:00^",
                        "RHD^ ^ ^ ^ ^Total^22:37^"}) +
                  signature);
    // With the dates given last first, the reply is the same byte for byte.
    EXPECT_EQ(send("RHD12340109202601052026"), plain) << "a range given backwards";

    // Rounded to the nearest 15 minutes pair by pair; after the report dialog chose "12.50" the days and the
    // summary follow it, the pairs stay in hours and minutes.
    state.Reporting.HourFormat = timecard::HourFormat::Hundredths;
    state.RoundingMinutes = 15;
    state.RoundingMode = QStringLiteral("1");
    EXPECT_EQ(send("RHD12340105202601092026"),
              heading + wire({"RHD* Rounded nearest 15 mins^ ^ ^ ^ ^ ^ ^"}) + employee +
                  wire({"RHDMonday^01/05/2026^12:00 AM^In^ ^ ^ ^", "RHDMonday^01/05/2026^6:00 AM^Out^ ^ ^06:00^",
                        "RHDMonday^01/05/2026^ ^Total^^^06.00^", "RHD ^ ^ ^ ^ ^ ^ ^",
                        "RHDTuesday^01/06/2026^8:00 AM^In^ ^ ^ ^", "RHDTuesday^01/06/2026^4:37 PM^Out^ ^ ^08:30^",
                        "RHDTuesday^01/06/2026^ ^Total^^^08.50^", "RHD ^ ^ ^ ^ ^ ^ ^",
                        "RHDWednesday^01/07/2026^12:00 AM^In^ ^ ^ ^", "RHDWednesday^01/07/2026^12:00 AM^Out^ ^ ^00:00^",
                        "RHDWednesday^01/07/2026^ ^Total^^+ 8:00 Vac^08.00^", "RHD ^ ^ ^ ^ ^ ^ ^", "RHD ^ ^ ^ ^ ^ ^ ^",
                        "RHD^ ^ ^ ^ ^Regular^14.00^", "RHD^ ^ ^ ^ ^Overtime^00.50^", "RHD^ ^ ^ ^ ^Vac/Sick^08.00^",
                        "RHD^ ^ ^ ^ ^Total^22.50^"}) +
                  signature);
}

TEST_F(Dispatcher, APayrollDetailWithoutRowsOrWithAFault)
{
    // Ann's only punches are in January, so a February range lists no rows, and her SSN line shows
    // the stored number.
    add({"Ann Lee", "1234", "i080001052026\r\no170001052026\r\n", "123-45-6789"});
    add({"Bad Time", "2345", "i080001052026\r\no08x501052026\r\n"});
    add({"Out Of Order", "3456", "i080001062026\r\no170001052026\r\n"});
    // With a basis of "40" over a 10-day range, the overtime line reads N/A.
    state.OvertimeBasis = QStringLiteral("40");

    EXPECT_EQ(
        send("RHD12340201202602102026"),
        wire({"RHDSTART", "RHD ^ ^ ^ ^ ^ ^ ^", "RHDAcme Tools^ ^ ^ ^ ^ ^ ^", "RHDPayroll Report Detail^ ^ ^ ^ ^ ^ ^",
              "RHD[ 02/01/2026 to 02/10/2026 ]^ ^ ^ ^ ^ ^ ^", "RHD ^ ^ ^ ^ ^ ^ ^", "RHD ^ ^ ^ ^ ^ ^ ^",
              "RHDAnn Lee ^ ^ ^ ^ ^ ^ ^", "RHD123-45-6789 ^ ^ ^ ^ ^ ^ ^", "RHD ^ ^ ^ ^ ^ ^ ^", "RHD ^ ^ ^ ^ ^ ^ ^",
              "RHD^ ^ ^ ^ ^Regular^00:00^", "RHD^ ^ ^ ^ ^Overtime^N/A^", "RHD^ ^ ^ ^ ^Vac/Sick^00:00^",
              "RHD^ ^ ^ ^ ^Total^00:00^", "RHD ^ ^ ^ ^ ^ ^ ^", "RHD ^ ^ ^ ^ ^ ^ ^",
              "RHDX_________________________^Date^__________^ ^ ^ ^ ^", "RHDDONE"}))
        << "no card line in a 10-day range, weekly overtime";

    const QByteArray bad = wire({"RHDSTART", "BAD"});
    EXPECT_EQ(send("RHD1234"), bad) << "no dates";
    EXPECT_EQ(send("RHD123401052026"), bad) << "one date";
    EXPECT_EQ(send("RHD12340231202601052026"), bad) << "no such day";
    // From 01/01/2024 to 01/01/2025 is 367 days, one over the limit.
    EXPECT_EQ(send("RHD12340101202401012025"), bad) << "367 days";
    EXPECT_TRUE(send("RHD12340101202412312024").endsWith(wire({"RHDDONE"}))) << "a leap year's 366 days";

    // The out line "o08x5..." cannot be read: the In row before it is sent, then BAD.
    EXPECT_TRUE(send("RHD23450105202601052026")
                    .endsWith(wire({"RHD ^ ^ ^ ^ ^ ^ ^", "RHDMonday^01/05/2026^8:00 AM^In^ ^ ^ ^", "BAD"})))
        << "a line that cannot be read";
    // The in on 01/06 precedes the out on 01/05 on the card: BAD follows the employee heading
    // before any row.
    EXPECT_TRUE(
        send("RHD34560105202601062026")
            .endsWith(wire({"RHDOut Of Order ^ ^ ^ ^ ^ ^ ^", "RHD-- ^ ^ ^ ^ ^ ^ ^", "RHD ^ ^ ^ ^ ^ ^ ^", "BAD"})))
        << "lines out of order";
    // Faults in card data end the client's reply with BAD and never reach the error lambda.
    EXPECT_TRUE(errors.isEmpty());
}

} // namespace
