/*
 * Checks the timecard arithmetic, which works on fixed-width digit texts rather than date objects:
 * compact dates YYYYMMDD, punch dates MMDDYYYY, punch tails of HHMM followed by MMDDYYYY,
 * durations of hours and two minute digits, and schedule strings. Each test walks a table of
 * cases, compares the function's result with the expected text and names the case's inputs when it
 * fails. Tests whose results could depend on the C library's zone or locale, or on Qt's default
 * locale, run their checks through underEverySetting, which repeats them under several TZ and
 * LC_ALL values by way of ScopedZoneAndLocale. Malformed or impossible inputs are expected to
 * throw ConvertError. Where the message matters, the test catches the error and compares its text.
 */
#include "timecard/timecard.h"
#include "platform/error.h"

#include <QLocale>
#include <clocale>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <string>

using namespace kestrum;
using namespace kestrum::timecard;

namespace {

// Sets TZ and LC_ALL (and Qt's default locale) for the life of the object and puts them back afterwards.
class ScopedZoneAndLocale {
public:
    // The three old values are read before anything is changed, so the destructor can put them
    // back whatever the new settings were.
    ScopedZoneAndLocale(const char* tz, const char* lcAll, QLocale qtLocale)
        : oldTz_(read("TZ")), oldLcAll_(read("LC_ALL")), oldQtLocale_(QLocale())
    {
        // tzset is needed after setenv because the C library takes TZ into its zone state only
        // then; without it localtime and mktime would keep the old zone.
        setenv("TZ", tz, 1);
        tzset();
        setenv("LC_ALL", lcAll, 1);
        std::setlocale(LC_ALL, ""); // an unknown locale simply leaves "C"; the point is the environment
        QLocale::setDefault(qtLocale);
    }
    ~ScopedZoneAndLocale()
    {
        // A variable that was unset before is unset again rather than left set to an empty value.
        restore("TZ", oldTz_);
        tzset();
        restore("LC_ALL", oldLcAll_);
        // The C locale goes back to "C", the one every C program starts in, and is not read again
        // from the restored LC_ALL.
        std::setlocale(LC_ALL, "C");
        QLocale::setDefault(oldQtLocale_);
    }

private:
    // Keeps an unset variable (nullopt) apart from a set one, which a plain string could not do.
    static std::optional<std::string> read(const char* name)
    {
        const char* value = std::getenv(name);
        return value ? std::optional<std::string>(value) : std::nullopt;
    }
    static void restore(const char* name, const std::optional<std::string>& value)
    {
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
    std::optional<std::string> oldTz_;
    std::optional<std::string> oldLcAll_;
    QLocale oldQtLocale_;
};

// The zones and locales every calendar table is run under as well as the process's own.
struct Setting {
    const char* tz;
    const char* lcAll;
    QLocale::Language language;
    QLocale::Territory territory;
};
// In POSIX TZ syntax JST-9 is nine hours ahead of UTC with no daylight saving, EST5EDT switches on
// dates in the northern hemisphere and the NZ rule switches in the southern, so the same case
// dates fall in different offsets; UTC0 with the C locale is the plainest setting.
const Setting otherSettings[] = {
    {"JST-9", "de_DE.UTF-8", QLocale::German, QLocale::Germany},
    {"EST5EDT,M3.2.0,M11.1.0", "en_GB.UTF-8", QLocale::English, QLocale::UnitedKingdom},
    {"NZST-12NZDT,M9.5.0,M4.1.0/3", "fr_FR.UTF-8", QLocale::French, QLocale::France},
    {"UTC0", "C", QLocale::C, QLocale::AnyTerritory},
};

// The check runs first under the process's own settings, then once for each entry of
// otherSettings. Each run has its own scope, so the previous setting is restored before the next
// one is applied.
void underEverySetting(const std::function<void()>& check)
{
    check();
    for (const Setting& setting : otherSettings) {
        // SCOPED_TRACE adds the zone and locale to any failure reported during this pass.
        SCOPED_TRACE(std::string("TZ=") + setting.tz + " LC_ALL=" + setting.lcAll);
        ScopedZoneAndLocale scoped(setting.tz, setting.lcAll, QLocale(setting.language, setting.territory));
        check();
    }
}

// Reads the literal as UTF-8 into a QString.
QString q(const char* text) { return QString::fromUtf8(text); }

} // namespace

// DaysInMonth takes the year and a two-digit month as texts, and returns 0 instead of throwing for
// a month text it does not accept.
TEST(TimeCardArithmetic, DaysInMonth)
{
    struct Case {
        const char* year;
        const char* month;
        int days;
    };
    const Case cases[] = {
        {"2024", "01", 31},
        {"2024", "02", 29},
        {"2023", "02", 28},
        {"2024", "03", 31},
        {"2024", "04", 30},
        {"2024", "05", 31},
        {"2024", "06", 30},
        {"2024", "07", 31},
        {"2024", "08", 31},
        {"2024", "09", 30},
        {"2024", "10", 31},
        {"2024", "11", 30},
        {"2024", "12", 31},
        // Every fourth year from 1992 to 4996 is a leap year, centuries included.
        {"1992", "02", 29},
        {"1996", "02", 29},
        {"2000", "02", 29},
        {"2100", "02", 29},
        {"2200", "02", 29},
        {"2300", "02", 29},
        {"2500", "02", 29},
        {"4996", "02", 29},
        {"1988", "02", 28},
        {"1900", "02", 28},
        {"5000", "02", 28},
        {"2001", "02", 28},
        {"2102", "02", 28},
        // Only the exact two-digit month texts count.
        {"2024", "2", 0},
        {"2024", "13", 0},
        {"2024", "00", 0},
        {"2024", "", 0},
        {"2024", " 2", 0},
        {"2024", "002", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DaysInMonth(q(c.year), q(c.month)), c.days) << c.year << " " << c.month;
}

// NumberEqualsText compares the text's value with the number. Leading zeros are accepted, while a
// sign, a blank, a letter, an empty text or a value too large for an int never make it equal.
TEST(TimeCardArithmetic, NumberEqualsText)
{
    struct Case {
        int number;
        const char* text;
        bool equal;
    };
    const Case cases[] = {
        {2000, "2000", true},   {2000, "02000", true},
        {2000, "2001", false},  {2000, "200", false},
        {2000, "", false},      {2000, "20a0", false},
        {2000, " 2000", false}, {0, "0", true},
        {2000, "-2000", false}, {2000, "99999999999999999999", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NumberEqualsText(c.number, q(c.text)), c.equal) << c.number << " '" << c.text << "'";
}

// StepDay moves a compact date by one day. Direction 0 goes forward, and every other value in the
// table (1, 7, -1) goes back. Month and year ends roll over, so 20241231 forward gives 20250101.
TEST(TimeCardArithmetic, StepDay)
{
    struct Case {
        int direction;
        const char* date;
        const char* result;
    };
    const Case cases[] = {
        {0, "20240115", "20240116"}, {0, "20240131", "20240201"}, {0, "20241231", "20250101"},
        {0, "20240228", "20240229"}, {0, "20240229", "20240301"}, {0, "20230228", "20230301"},
        {0, "21000228", "21000229"}, {0, "21000229", "21000301"}, {0, "19000228", "19000301"},
        {0, "20240430", "20240501"}, {0, "20240109", "20240110"}, {0, "50000228", "50000301"},
        {1, "20240116", "20240115"}, {1, "20240301", "20240229"}, {1, "20230301", "20230228"},
        {1, "21000301", "21000229"}, {1, "20250101", "20241231"}, {1, "20240501", "20240430"},
        {1, "20240110", "20240109"}, {7, "20240115", "20240114"}, {-1, "20240201", "20240131"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StepDay(c.direction, q(c.date)), q(c.result)) << c.direction << " " << c.date;
}

// Each bad text is one digit short or long, holds a letter, or has month 13, month 00 or day 00.
TEST(TimeCardArithmetic, StepDayRejectsTextThatIsNoCompactDate)
{
    for (const char* bad : {"2024011", "202401155", "2024a115", "20241301", "20240001", "20240100", ""})
        EXPECT_THROW(StepDay(0, q(bad)), ConvertError) << bad;
}

TEST(TimeCardArithmetic, WalkOverManyYearsMatchesTheLeapList)
{
    // Walking forward and back again across the century years gives every date once, in both directions.
    QString cur = QStringLiteral("20991225");
    int days = 0;
    bool sawFeb29 = false;
    while (cur != u"21010105") {
        const QString next = StepDay(0, cur);
        // Each step forward must be undone by a step back, so both directions agree on every date
        // of the walk.
        EXPECT_EQ(StepDay(1, next), cur);
        sawFeb29 = sawFeb29 || next == u"21000229";
        cur = next;
        ++days;
    }
    EXPECT_TRUE(sawFeb29);
    // Seven steps reach 1 Jan 2100, 366 more reach 1 Jan 2101, and four more reach 5 Jan 2101.
    EXPECT_EQ(days, 7 + 366 + 4); // 25 Dec 2099 to 5 Jan 2101, with 2100 counted as a leap year
}

// DaysBetweenPunches reads two punch tails and returns the second date minus the first in whole
// days, so 01/15 to 01/08 gives -7. PunchDatePlusWeek returns the tail's date seven days later,
// with the time set to 0000.
TEST(TimeCardArithmetic, DaysBetweenPunchesAndWeekLater)
{
    underEverySetting([] {
        struct Case {
            const char* a;
            const char* b;
            int days;
        };
        const Case cases[] = {
            {"083001152024", "170001082024", -7},  {"170001082024", "083001152024", 7},
            {"235912312024", "000001012025", 1},   {"000002282024", "000003012024", 2},
            {"000002282023", "000003012023", 1},   {"120003092024", "120003112024", 2}, // across a DST change
            {"120001012024", "120001012025", 366}, {"000001012001", "000001022001", 1},
            {"235901152024", "000001152024", 0},   {"999901152024", "000001162024", 1}, // times are ignored
        };
        for (const Case& c : cases)
            EXPECT_EQ(DaysBetweenPunches(q(c.a), q(c.b)), c.days) << c.a << " " << c.b;

        struct Week {
            const char* tail;
            const char* result;
        };
        // The cases cross a year end, a leap February (02/25/2024 plus a week is 03/03) and a
        // common one (02/25/2023 plus a week is 03/04).
        const Week weeks[] = {
            {"093012282024", "000001042025"}, {"000002252024", "000003032024"}, {"000002252023", "000003042023"},
            {"000001152024", "000001222024"}, {"235910302024", "000011062024"},
        };
        for (const Week& w : weeks)
            EXPECT_EQ(PunchDatePlusWeek(q(w.tail)), q(w.result)) << w.tail;
    });
}

// ElapsedBetweenPunches gives the second punch minus the first as hours and minutes, with at least
// two hour digits and more when needed, and a leading minus when negative. The DST cases expect
// wall-clock differences, so no zone set by underEverySetting may change them.
TEST(TimeCardArithmetic, ElapsedBetweenPunches)
{
    underEverySetting([] {
        struct Case {
            const char* a;
            const char* b;
            const char* elapsed;
        };
        // As a worked number, 2024 to 2124 holds 24 leap days because 2100 has none, so it spans
        // 36524 days, which is 876576 hours, written "87657600".
        const Case cases[] = {
            {"220001152024", "060001162024", "0800"},  // overnight
            {"060001162024", "220001152024", "-0800"}, // exchanged
            {"083001152024", "083001152024", "0000"},  // equal moments have no sign
            {"080001152024", "200501162024", "3605"},  // 36 hours 5 minutes
            {"080001152024", "083001152024", "0030"},     {"080001152024", "090001152024", "0100"},
            {"080001152024", "080101152024", "0001"},     {"080101152024", "080001152024", "-0001"},
            {"235912312024", "000101012025", "0002"},     // year end
            {"120002282024", "120003012024", "4800"},     // over a leap day
            {"120002282023", "120003012023", "2400"},     // no leap day
            {"000001012024", "000001072024", "14400"},    // six days
            {"000001012024", "000001012025", "878400"},   // a leap year
            {"010003102024", "030003102024", "0200"},     // the spring-forward night in the USA
            {"010011032024", "030011032024", "0200"},     // the fall-back night in the USA
            {"013003312024", "033003312024", "0200"},     // the spring-forward night in Europe
            {"000001012024", "000001012124", "87657600"}, // a hundred years
            {"000012312099", "000003012100", "144000"},   // the calendar knows no 29 February 2100
        };
        for (const Case& c : cases) {
            EXPECT_EQ(ElapsedBetweenPunches(q(c.a), q(c.b)), q(c.elapsed)) << c.a << " " << c.b;
            // The absolute form is the same text without its sign, and it must not depend on the
            // order of the two arguments.
            QString absolute = q(c.elapsed);
            if (absolute.startsWith(u'-'))
                absolute.remove(0, 1);
            EXPECT_EQ(AbsoluteElapsedBetweenPunches(q(c.a), q(c.b)), absolute) << c.a << " " << c.b;
            EXPECT_EQ(AbsoluteElapsedBetweenPunches(q(c.b), q(c.a)), absolute) << c.b << " " << c.a;
        }
        // The absence report measures times of day on fixed dates.
        EXPECT_EQ(AbsoluteElapsedBetweenPunches(q("080501012001"), q("080001012001")), q("0005"));
        // 23:00 on 1 Jan to 01:00 on 2 Jan is two hours, because the dates count as well as the
        // times.
        EXPECT_EQ(AbsoluteElapsedBetweenPunches(q("230001012001"), q("010001022001")), q("0200"));
    });
}

// Every impossible punch tail must make each punch function throw, whichever argument position it
// takes.
TEST(TimeCardArithmetic, DatesThatNameNoRealDayThrow)
{
    struct Case {
        const char* tail;
        const char* message;
    };
    // The messages name the text that was converted.
    const Case cases[] = {
        {"083002302024", "'02/30/2024 08:30:00' is not a valid date and time"},
        {"083002292100", "'02/29/2100 08:30:00' is not a valid date and time"},
        {"083013012024", "'13/01/2024 08:30:00' is not a valid date and time"},
        {"083000012024", "'00/01/2024 08:30:00' is not a valid date and time"},
        {"083001002024", "'01/00/2024 08:30:00' is not a valid date and time"},
        {"083001010000", "'01/01/0000 08:30:00' is not a valid date and time"},
        {"08300115202a", "'01/15/202a 08:30:00' is not a valid date and time"},
        {"240001152024", "'01/15/2024 24:00:00' is not a valid date and time"},
        {"086001152024", "'01/15/2024 08:60:00' is not a valid date and time"},
        {"0a3001152024", "'01/15/2024 0a:30:00' is not a valid date and time"},
        {"08300115202", "'01/15/202 08:30:00' is not a valid date and time"},
        {"", "'// ::00' is not a valid date and time"},
    };
    // EXPECT_THROW cannot look at the message, so the call is made in a try block and the caught
    // message is compared, while ADD_FAILURE records a case that threw nothing. The message lays
    // the tail's fields out as month/day/year hour:minute with seconds 00, which is why the empty
    // tail gives "'// ::00'".
    for (const Case& c : cases) {
        try {
            ElapsedBetweenPunches(q(c.tail), q("000001012024"));
            ADD_FAILURE() << "no error for " << c.tail;
        } catch (const ConvertError& e) {
            EXPECT_EQ(e.message(), q(c.message));
        }
        EXPECT_THROW(ElapsedBetweenPunches(q("000001012024"), q(c.tail)), ConvertError) << c.tail;
        EXPECT_THROW(AbsoluteElapsedBetweenPunches(q(c.tail), q("000001012024")), ConvertError) << c.tail;
    }
    // DaysBetweenPunches and PunchDatePlusWeek must reject the same kinds of tail, including one
    // two digits short.
    for (const char* bad : {"083002302024", "083002292100", "083013012024", "08300115202a", "0830011520", ""}) {
        EXPECT_THROW(DaysBetweenPunches(q(bad), q("000001012024")), ConvertError) << bad;
        EXPECT_THROW(DaysBetweenPunches(q("000001012024"), q(bad)), ConvertError) << bad;
        EXPECT_THROW(PunchDatePlusWeek(q(bad)), ConvertError) << bad;
    }
    // PunchDatePlusWeek's message names only the date, with no time.
    try {
        PunchDatePlusWeek(q("000002292100"));
        ADD_FAILURE();
    } catch (const ConvertError& e) {
        EXPECT_EQ(e.message(), q("'02/29/2100' is not a valid date"));
    }
}

// RoundDuration rounds the minutes of a duration to a multiple of step. Mode "0" rounds down, "1"
// to the nearest with a half step going up (0805 by 10 gives 0810), and "2" rounds up. The hours
// carry, so 2359 by 30 gives 2400, and the hour part may have more than two digits, as in 12015.
TEST(TimeCardArithmetic, RoundDuration)
{
    struct Case {
        const char* duration;
        int step;
        const char* down;
        const char* nearest;
        const char* up;
    };
    const Case cases[] = {
        {"0807", 15, "0800", "0800", "0815"},     {"0808", 15, "0800", "0815", "0815"},
        {"0805", 10, "0800", "0810", "0810"},     {"0804", 10, "0800", "0800", "0810"},
        {"0802", 5, "0800", "0800", "0805"},      {"0803", 5, "0800", "0805", "0805"},
        {"0058", 5, "0055", "0100", "0100"},      {"0000", 5, "0000", "0000", "0000"},
        {"0000", 15, "0000", "0000", "0000"},     {"0000", 30, "0000", "0000", "0000"},
        {"0815", 15, "0815", "0815", "0815"},     {"0844", 30, "0830", "0830", "0900"},
        {"0845", 30, "0830", "0900", "0900"},     {"2359", 30, "2330", "2400", "2400"},
        {"12015", 10, "12010", "12020", "12020"}, {"0959", 15, "0945", "1000", "1000"},
        {"0001", 5, "0000", "0000", "0005"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RoundDuration(q(c.duration), c.step, q("0")), q(c.down)) << c.duration << " / " << c.step;
        EXPECT_EQ(RoundDuration(q(c.duration), c.step, q("1")), q(c.nearest)) << c.duration << " / " << c.step;
        EXPECT_EQ(RoundDuration(q(c.duration), c.step, q("2")), q(c.up)) << c.duration << " / " << c.step;
    }
}

TEST(TimeCardArithmetic, RoundDurationOutsideItsRules)
{
    // Nothing to round with: the duration stays as it was.
    EXPECT_EQ(RoundDuration(q("0807"), 0, q("1")), q("0807"));
    EXPECT_EQ(RoundDuration(q("0807"), 15, q("3")), q("0807"));
    EXPECT_EQ(RoundDuration(q("0807"), 15, q("")), q("0807"));
    // A duration that is not hours and minutes in digits is a conversion error, never a made-up number.
    for (const char* bad : {"-0130", "08a7", "", "7", "08:07"})
        EXPECT_THROW(RoundDuration(q(bad), 15, q("1")), ConvertError) << bad;
}

TEST(TimeCardArithmetic, ConvertHourFormat)
{
    struct Case {
        int direction;
        const char* text;
        const char* result;
    };
    const Case cases[] = {
        {0, "0830", "08.50"}, {0, "0815", "08.25"}, {0, "0820", "08.34"}, {0, "0845", "08.75"},
        {0, "0001", "00.02"}, {0, "0059", "00.99"}, {0, "0000", "00.00"}, {0, "12000", "120.00"},
        {0, "0010", "00.17"}, {0, "0003", "00.05"}, {0, "00", ".00"},     {1, "1250", "1230"},
        {1, "0833", "0820"},  {1, "0899", "0860"},  {1, "0801", "0801"},  {1, "0800", "0800"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ConvertHourFormat(c.direction, q(c.text)), q(c.result)) << c.direction << " " << c.text;
    for (const char* bad : {"08a0", "0", "", "08.5"})
        EXPECT_THROW(ConvertHourFormat(0, q(bad)), ConvertError) << bad;
}

// FormatMinutes splits a minute count into hours and minutes and writes a clock form with a colon
// or hundredths with a point. Hundredths round up as in ConvertHourFormat, so 1 minute gives
// 00.02. A negative count keeps its sign in front: -90 gives -01:30 and -01.50.
TEST(TimeCardArithmetic, FormatMinutesInBothHourFormats)
{
    struct Case {
        int minutes;
        const char* clock;
        const char* hundredths;
    };
    const Case cases[] = {
        {0, "00:00", "00.00"},   {59, "00:59", "00.99"},    {45, "00:45", "00.75"},     {60, "01:00", "01.00"},
        {510, "08:30", "08.50"}, {501, "08:21", "08.35"},   {6000, "100:00", "100.00"}, {599, "09:59", "09.99"},
        {1, "00:01", "00.02"},   {-90, "-01:30", "-01.50"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatMinutes(c.minutes, HourFormat::Minutes), q(c.clock)) << c.minutes;
        EXPECT_EQ(FormatMinutes(c.minutes, HourFormat::Hundredths), q(c.hundredths)) << c.minutes;
    }
}

// To12HourClock maps hour 00 to 12 AM and hour 12 to 12 PM, and drops the leading zero of other
// hours. Any text that is not four digits forming a valid time throws, with a message quoting the
// input.
TEST(TimeCardArithmetic, To12HourClock)
{
    struct Case {
        const char* time;
        const char* text;
    };
    const Case cases[] = {
        {"0000", "12:00 AM"}, {"0005", "12:05 AM"}, {"0100", "1:00 AM"},  {"0805", "8:05 AM"},
        {"0930", "9:30 AM"},  {"1159", "11:59 AM"}, {"1200", "12:00 PM"}, {"1230", "12:30 PM"},
        {"1300", "1:00 PM"},  {"1345", "1:45 PM"},  {"2200", "10:00 PM"}, {"2359", "11:59 PM"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(To12HourClock(q(c.time)), q(c.text)) << c.time;
    for (const char* bad : {"2400", "0860", "NNNN", "8:05", "805", "08050", ""}) {
        try {
            To12HourClock(q(bad));
            ADD_FAILURE() << "no error for " << bad;
        } catch (const ConvertError& e) {
            EXPECT_EQ(e.message(), u'\'' + q(bad) + q("' is not a valid time"));
        }
    }
}

// WeekdayName takes MM/DD/YYYY with a two-digit month and day, and must return English names under
// every zone and locale, the German and French ones included.
TEST(TimeCardArithmetic, WeekdayNameUnderAnyZoneAndLocale)
{
    underEverySetting([] {
        struct Case {
            const char* date;
            const char* name;
        };
        const Case cases[] = {
            {"01/15/2024", "Monday"},    {"01/16/2024", "Tuesday"},  {"01/17/2024", "Wednesday"},
            {"01/18/2024", "Thursday"},  {"01/19/2024", "Friday"},   {"01/20/2024", "Saturday"},
            {"01/21/2024", "Sunday"},    {"02/29/2024", "Thursday"}, {"12/31/2024", "Tuesday"},
            {"01/01/2025", "Wednesday"}, {"03/10/2024", "Sunday"},   {"11/03/2024", "Sunday"},
            {"01/01/2001", "Monday"},    {"03/01/2100", "Monday"},   {"02/28/2100", "Sunday"},
            {"12/13/2024", "Friday"}, // day 13 is never read as a month
        };
        for (const Case& c : cases)
            EXPECT_EQ(WeekdayName(q(c.date)), q(c.name)) << c.date;
        for (const char* bad : {"02/29/2100", "02/30/2024", "13/01/2024", "2024-01-15", "1/15/2024", "01.15.2024"}) {
            try {
                WeekdayName(q(bad));
                ADD_FAILURE() << "no error for " << bad;
            } catch (const ConvertError& e) {
                EXPECT_EQ(e.message(), u'\'' + q(bad) + q("' is not a valid date"));
            }
        }
    });
}

// ScheduleColumn returns a 1-based column into the schedule string. Each day's block is ten
// characters, a letter and then HHMM-HHMM, so day n counted from Monday as 0 starts at 2 + 10n and
// ends at 7 + 10n; Friday gives 42 and 47.
TEST(TimeCardArithmetic, ScheduleColumn)
{
    // Schedule string of the blocks "M0800-1700", "T0900-1800", ...: each column points at a time.
    const QString schedule = q("M0800-1700T0900-1800W1000-1900H1100-2000F1200-2100SNNNN-NNNNU0600-1400");
    struct Case {
        const char* day;
        int start;
        int end;
        const char* startTime;
        const char* endTime;
    };
    const Case cases[] = {
        {"Monday", 2, 7, "0800", "1700"},      {"Tuesday", 12, 17, "0900", "1800"},
        {"Wednesday", 22, 27, "1000", "1900"}, {"Thursday", 32, 37, "1100", "2000"},
        {"Friday", 42, 47, "1200", "2100"},    {"Saturday", 52, 57, "NNNN", "NNNN"},
        {"Sunday", 62, 67, "0600", "1400"},
    };
    for (const Case& c : cases) {
        // Only "i" selects the start time; every other mode, "I" and the empty text included,
        // selects the end.
        EXPECT_EQ(ScheduleColumn(q(c.day), q("i")), c.start) << c.day;
        EXPECT_EQ(ScheduleColumn(q(c.day), q("o")), c.end) << c.day;
        EXPECT_EQ(ScheduleColumn(q(c.day), q("I")), c.end) << c.day; // only a lower-case "i" is the start
        EXPECT_EQ(ScheduleColumn(q(c.day), q("")), c.end) << c.day;
        // mid counts from 0, hence the minus one when checking that each column lands on the
        // block's times.
        EXPECT_EQ(schedule.mid(c.start - 1, 4), q(c.startTime));
        EXPECT_EQ(schedule.mid(c.end - 1, 4), q(c.endTime));
    }
    // Day names must match exactly, capitalised and in full; any other name gives 0.
    EXPECT_EQ(ScheduleColumn(q("monday"), q("i")), 0);
    EXPECT_EQ(ScheduleColumn(q("Mon"), q("i")), 0);
}

// Conversions between compact and punch dates only rearrange digits, so 21000229 survives the
// round trip although CivilDate rejects 02292100.
TEST(TimeCardArithmetic, DateTextForms)
{
    EXPECT_EQ(CompactToPunchDate(q("20240115")), q("01152024"));
    EXPECT_EQ(PunchDateToCompact(q("01152024")), q("20240115"));
    EXPECT_EQ(PunchDateToCompact(CompactToPunchDate(q("21000229"))), q("21000229"));

    EXPECT_EQ(CivilDate(u"02292024"), QDate(2024, 2, 29));
    for (const char* bad : {"02292100", "13012024", "01002024", "01010000", "0101202a", "0101202", ""})
        EXPECT_FALSE(CivilDate(q(bad)).isValid()) << bad;
    // PunchDate pads the year to four digits, so year 987 gives 0987.
    EXPECT_EQ(PunchDate(QDate(2024, 1, 5)), q("01052024"));
    EXPECT_EQ(PunchDate(QDate(987, 12, 31)), q("12310987"));
}
