/*
 * Checks PayrollWalk on its own. One employee's card and vacation/sick lines are walked over a
 * date range; the rows go to a sink, and a summary gives regular, overtime, vacation/sick and
 * total hours, plus gross pay when asked. RecordingSink turns each callback into one line of text,
 * WalkCase holds the inputs with defaults, and run maps a case onto PayrollOptions. The cases
 * table drives one parameterised test, the stop tests cover faulty or unordered lines, and
 * ReportRangeTest checks how a range orders its two dates.
 */
#include "platform/error.h"
#include "qtprint.h"
#include "reports/payrollwalk.h"

#include <QStringList>
#include <cctype>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace kestrum;
using timecard::HourFormat;

namespace {

QString q(const char* text) { return QString::fromUtf8(text); }

// Every row as one line of text, so a case states the whole walk.
class RecordingSink : public PayrollSink {
public:
    QStringList rows;

    // An in-punch with no out-punch in the range is written as "In!" to tell it apart.
    void InRow(const PunchRow& in, bool open) override
    {
        rows.append((open ? q("In! ") : q("In ")) + in.weekday + u' ' + in.date + u' ' + in.time);
    }
    // Both halves of an opening pair go on one line: the in-punch before the range, and the point
    // from which counting starts.
    void OpeningRow(const PunchRow& inPunch, const PunchRow& fromMidnight) override
    {
        rows.append(q("Opening ") + inPunch.weekday + u' ' + inPunch.date + u' ' + inPunch.time + q(" | ") +
                    fromMidnight.weekday + u' ' + fromMidnight.date + u' ' + fromMidnight.time);
    }
    void OutRow(const PunchRow& out, const QString& hours) override
    {
        rows.append(q("Out ") + out.weekday + u' ' + out.date + u' ' + out.time + u' ' + hours);
    }
    // Breaks and notes are put in brackets, so an empty one still shows as "[]".
    void DayRow(const PayrollDay& day) override
    {
        rows.append(q("Day ") + day.weekday + u' ' + day.date + q(" [") + day.breaks + q("] [") + day.notes + q("] ") +
                    day.hours);
    }
};

// The inputs of one walk. Every field but name has a default, so a case sets only what it tests.
// Card and vacation/sick texts hold lines made of a letter, HHMM and MMDDYYYY.
struct WalkCase {
    const char* name;
    const char* card = "";
    const char* vacSic = "";
    const char* from = "01012024"; // MMDDYYYY, as picked
    const char* to = "01072024";
    PayrollVariant variant = PayrollVariant::Detailed;
    // Overtime basis in hours: with 8 the cases get daily overtime, with 40 weekly overtime.
    const char* basis = "8";
    // A step of 0 leaves hours unrounded. The rounding cases use mode "0" to round down, "1" to
    // the nearest step and "2" up.
    int roundStep = 0;
    const char* roundMode = "1";
    HourFormat format = HourFormat::Minutes;
    const char* breakText = nullptr; // break off
    bool grossPay = false;
    const char* wage = "12.00";
    const char* overtimeWage = "18.00";
    // Set to false for cases that test only the totals, so the rows go unchecked.
    bool checkRows = true;
    std::vector<const char*> rows = {};
    const char* summary = "00:00 00:00 00:00 00:00"; // regular, overtime, vacation/sick, total
    const char* pay = "";                            // regular, overtime, vacation/sick, total; "" when none
};

// Builds the options from a case, with break text "0" when the break is off, and walks a fixed
// employee name with the case's card, vacation/sick lines and wages.
PayrollWalk::Result run(const WalkCase& c, RecordingSink& sink)
{
    PayrollOptions options;
    options.variant = c.variant;
    options.range = ReportRange::FromPunchDates(q(c.from), q(c.to));
    options.settings.HourFormat = c.format;
    options.settings.RoundingMinutes = c.roundStep;
    options.settings.RoundingMode = q(c.roundMode);
    options.overtimeBasis = q(c.basis);
    options.breakOn = c.breakText != nullptr;
    options.breakText = c.breakText ? q(c.breakText) : q("0");
    options.grossPay = c.grossPay;
    PayrollWalk walk(options);
    return walk.Run({q("Doe, Jane "), q(c.card), q(c.vacSic), q(c.wage), q(c.overtimeWage)}, sink);
}

QString summaryText(const PayrollSummary& s)
{
    return s.Regular + u' ' + s.Overtime + u' ' + s.VacSick + u' ' + s.Total;
}

QString payText(const PayrollSummary& s)
{
    // No pay block yields "", which matches a case's default pay.
    if (!s.pay)
        return {};
    return s.pay->regular + u' ' + s.pay->overtime + u' ' + s.pay->vacSick + u' ' + s.pay->total;
}

// Monday to Friday of one week, the same shift each day.
std::string weekOfShifts(int firstDay, int days, const char* in, const char* out)
{
    std::string card;
    for (int d = firstDay; d < firstDay + days; ++d) {
        // Pads the day to two digits for January 2024 only: day 8 gives 01082024 and day 12 gives
        // 01122024.
        const std::string date = (d < 10 ? "010" : "01") + std::to_string(d) + "2024";
        card += std::string("i") + in + date + "\no" + out + date + "\n";
    }
    return card;
}

// 45 hours over Monday to Friday of the first week of 2024, which is 5 hours over a 40-hour weekly
// basis.
const std::string fullWeek45 = weekOfShifts(1, 5, "0800", "1700");            // 5 x 9 h
// 38 hours over four days of the second week. With 4 sick hours, twoWeeks totals 87, and the sick
// time stays out of overtime.
const std::string week38 = weekOfShifts(8, 4, "0800", "1730");                // 4 x 9.5 h
// The same 45 hours a week later, so the first week of the range is empty.
const std::string secondWeekOnly45 = weekOfShifts(8, 5, "0800", "1700");      // 5 x 9 h
// The first week has 42 hours. The Sunday night shift counts 8 hours on Monday 01/08 and joins 30
// more to make 38 in the second week, so only 2 hours are overtime.
const std::string overnightIntoNewWeek = weekOfShifts(1, 4, "0800", "1830") + // 4 x 10.5 h
                                         "i220001072024\no060001082024\n" +   // Sun 22:00 - Mon 06:00
                                         weekOfShifts(9, 3, "0800", "1800");  // 3 x 10 h
const std::string twoWeeks = fullWeek45 + week38;
// 32 hours Monday to Thursday and 10 on Friday: 2 hours over the daily 8, which leaves 40 regular.
const std::string dailyForty = weekOfShifts(1, 4, "0800", "1600") + "i080001052024\no180001052024\n";

// Worked examples: hundredths rows show 00.34 and 00.02, yet the total comes from 51 minutes as
// 00.85. Nearest-15 rounding turns 7 minutes into 0 and 8 into 15. A 30-minute break leaves a
// 30-minute day alone and takes a 31-minute day to 00:01. An opening pair counts 8:00 from the 10
// PM in-punch in the detailed walk but 6:00 from midnight in the summary.
const WalkCase cases[] = {
    {.name = "no lines", .rows = {}},
    {.name = "one day",
     .card = "i080001022024\no163001022024\n",
     .rows = {"In Tuesday 01/02/2024 8:00 AM", "Out Tuesday 01/02/2024 4:30 PM 08:30",
              "Day Tuesday 01/02/2024 [] [] 08:30"},
     .summary = "08:00 00:30 00:00 08:30"},
    {.name = "lines outside the range are not walked",
     .card = "i080012312023\no170012312023\ni080001022024\no163001022024\ni080001082024\no170001082024",
     .rows = {"In Tuesday 01/02/2024 8:00 AM", "Out Tuesday 01/02/2024 4:30 PM 08:30",
              "Day Tuesday 01/02/2024 [] [] 08:30"},
     .summary = "08:00 00:30 00:00 08:30"},
    {.name = "a range picked backwards",
     .card = "i080001022024\no163001022024\n",
     .from = "01072024",
     .to = "01012024",
     .rows = {"In Tuesday 01/02/2024 8:00 AM", "Out Tuesday 01/02/2024 4:30 PM 08:30",
              "Day Tuesday 01/02/2024 [] [] 08:30"},
     .summary = "08:00 00:30 00:00 08:30"},
    {.name = "two shifts on one date make one day",
     .card = "i080001022024\no120001022024\ni130001022024\no170001022024\n",
     .rows = {"In Tuesday 01/02/2024 8:00 AM", "Out Tuesday 01/02/2024 12:00 PM 04:00", "In Tuesday 01/02/2024 1:00 PM",
              "Out Tuesday 01/02/2024 5:00 PM 04:00", "Day Tuesday 01/02/2024 [] [] 08:00"},
     .summary = "08:00 00:00 00:00 08:00"},
    {.name = "an overnight pair counts on the day of its out-punch",
     .card = "i080001022024\no120001022024\ni220001022024\no060001032024\n",
     .rows = {"In Tuesday 01/02/2024 8:00 AM", "Out Tuesday 01/02/2024 12:00 PM 04:00",
              "Day Tuesday 01/02/2024 [] [] 04:00", "In Tuesday 01/02/2024 10:00 PM",
              "Out Wednesday 01/03/2024 6:00 AM 08:00", "Day Wednesday 01/03/2024 [] [] 08:00"},
     .summary = "12:00 00:00 00:00 12:00"},
    {.name = "a card across the spring change of daylight-saving time counts clock time",
     .card = "i220003092024\no060003102024\n",
     .from = "03042024",
     .to = "03102024",
     .rows = {"In Saturday 03/09/2024 10:00 PM", "Out Sunday 03/10/2024 6:00 AM 08:00",
              "Day Sunday 03/10/2024 [] [] 08:00"},
     .summary = "08:00 00:00 00:00 08:00"},
    {.name = "an in-punch still open at the end of the range",
     .card = "i080001022024\no120001022024\ni130001022024\n",
     .rows = {"In Tuesday 01/02/2024 8:00 AM", "Out Tuesday 01/02/2024 12:00 PM 04:00",
              "In! Tuesday 01/02/2024 1:00 PM", "Day Tuesday 01/02/2024 [] [] 04:00"},
     .summary = "04:00 00:00 00:00 04:00"},
    {.name = "a single line in the range is walked",
     .card = "i080001022024\n",
     .rows = {"In! Tuesday 01/02/2024 8:00 AM", "Day Tuesday 01/02/2024 [] [] 00:00"}},
    {.name = "a lone out-punch at the start of the range counts from its in-punch",
     .card = "i220012312023\no060001012024\n",
     .rows = {"Opening Sunday 12/31/2023 10:00 PM | Monday 01/01/2024 12:00 AM", "Out Monday 01/01/2024 6:00 AM 08:00",
              "Day Monday 01/01/2024 [] [] 08:00"},
     .summary = "08:00 00:00 00:00 08:00"},
    {.name = "the summary counts an opening out-punch from midnight",
     .card = "i220012312023\no060001012024\ni080001022024\no120001022024\n",
     .variant = PayrollVariant::Summary,
     .rows = {"Opening Monday 01/01/2024 12:00 AM | Monday 01/01/2024 12:00 AM", "Out Monday 01/01/2024 6:00 AM 06:00",
              "Day Monday 01/01/2024 [] [] 06:00", "In Tuesday 01/02/2024 8:00 AM",
              "Out Tuesday 01/02/2024 12:00 PM 04:00", "Day Tuesday 01/02/2024 [] [] 04:00"},
     .summary = "10:00 00:00 00:00 10:00"},
    {.name = "a card that starts with an out-punch counts it from midnight",
     .card = "o060001012024\n",
     .rows = {"Opening Monday 01/01/2024 12:00 AM | Monday 01/01/2024 12:00 AM", "Out Monday 01/01/2024 6:00 AM 06:00",
              "Day Monday 01/01/2024 [] [] 06:00"},
     .summary = "06:00 00:00 00:00 06:00"},
    {.name = "rounding to the nearest 15 minutes, pair by pair",
     .card = "i080001022024\no080701022024\ni080001032024\no080801032024\n",
     .roundStep = 15,
     .roundMode = "1",
     .rows = {"In Tuesday 01/02/2024 8:00 AM", "Out Tuesday 01/02/2024 8:07 AM 00:00",
              "Day Tuesday 01/02/2024 [] [] 00:00", "In Wednesday 01/03/2024 8:00 AM",
              "Out Wednesday 01/03/2024 8:08 AM 00:15", "Day Wednesday 01/03/2024 [] [] 00:15"},
     .summary = "00:15 00:00 00:00 00:15"},
    {.name = "rounding down",
     .card = "i080001022024\no082901022024\n",
     .roundStep = 15,
     .roundMode = "0",
     .checkRows = false,
     .summary = "00:15 00:00 00:00 00:15"},
    {.name = "rounding up",
     .card = "i080001022024\no080101022024\ni090001022024\no090101022024\n",
     .roundStep = 30,
     .roundMode = "2",
     .checkRows = false,
     .summary = "01:00 00:00 00:00 01:00"},
    {.name = "a break applies only to a day longer than the break",
     .card = "i080001022024\no083001022024\ni080001032024\no083101032024\n",
     .breakText = "30",
     .rows = {"In Tuesday 01/02/2024 8:00 AM", "Out Tuesday 01/02/2024 8:30 AM 00:30",
              "Day Tuesday 01/02/2024 [] [] 00:30", "In Wednesday 01/03/2024 8:00 AM",
              "Out Wednesday 01/03/2024 8:31 AM 00:31", "Day Wednesday 01/03/2024 [-30] [] 00:01"},
     .summary = "00:31 00:00 00:00 00:31"},
    {.name = "hundredths of an hour",
     .card = "i080001022024\no082001022024\ni080001032024\no080101032024\ni080001042024\no083001042024\n",
     .format = HourFormat::Hundredths,
     .rows = {"In Tuesday 01/02/2024 8:00 AM", "Out Tuesday 01/02/2024 8:20 AM 00.34",
              "Day Tuesday 01/02/2024 [] [] 00.34", "In Wednesday 01/03/2024 8:00 AM",
              "Out Wednesday 01/03/2024 8:01 AM 00.02", "Day Wednesday 01/03/2024 [] [] 00.02",
              "In Thursday 01/04/2024 8:00 AM", "Out Thursday 01/04/2024 8:30 AM 00.50",
              "Day Thursday 01/04/2024 [] [] 00.50"},
     .summary = "00.85 00.00 00.00 00.85"},
    {.name = "a vacation day without punches gets a filler pair",
     .vacSic = "v080001032024\n",
     .rows = {"In Wednesday 01/03/2024 12:00 AM", "Out Wednesday 01/03/2024 12:00 AM 00:00",
              "Day Wednesday 01/03/2024 [] [+ 8:00 Vac] 08:00"},
     .summary = "00:00 00:00 08:00 08:00"},
    {.name = "filler pairs stand in date order among the punches",
     .card = "i080001022024\no160001022024\ni080001052024\no160001052024\n",
     .vacSic = "s040001032024\nv040001032024\ns020001042024\n",
     .rows = {"In Tuesday 01/02/2024 8:00 AM", "Out Tuesday 01/02/2024 4:00 PM 08:00",
              "Day Tuesday 01/02/2024 [] [] 08:00", "In Wednesday 01/03/2024 12:00 AM",
              "Out Wednesday 01/03/2024 12:00 AM 00:00", "Day Wednesday 01/03/2024 [] [+ 8:00 Vac/Sick] 08:00",
              "In Thursday 01/04/2024 12:00 AM", "Out Thursday 01/04/2024 12:00 AM 00:00",
              "Day Thursday 01/04/2024 [] [+ 2:00 Sick] 02:00", "In Friday 01/05/2024 8:00 AM",
              "Out Friday 01/05/2024 4:00 PM 08:00", "Day Friday 01/05/2024 [] [] 08:00"},
     .summary = "16:00 00:00 10:00 26:00"},
    {.name = "vacation on a date whose only line is an evening in-punch counts once",
     .card = "i220001032024\no060001042024\n",
     .vacSic = "v080001032024\n",
     .rows = {"In Wednesday 01/03/2024 12:00 AM", "Out Wednesday 01/03/2024 12:00 AM 00:00",
              "Day Wednesday 01/03/2024 [] [+ 8:00 Vac] 08:00", "In Wednesday 01/03/2024 10:00 PM",
              "Out Thursday 01/04/2024 6:00 AM 08:00", "Day Thursday 01/04/2024 [] [] 08:00"},
     .summary = "08:00 00:00 08:00 16:00"},
    {.name = "vacation on a worked day adds to that day",
     .card = "i080001022024\no150001022024\n",
     .vacSic = "v020001022024\n",
     .rows = {"In Tuesday 01/02/2024 8:00 AM", "Out Tuesday 01/02/2024 3:00 PM 07:00",
              "Day Tuesday 01/02/2024 [] [+ 2:00 Vac] 09:00"},
     .summary = "07:00 00:00 02:00 09:00"},
    {.name = "daily overtime over 8 worked hours",
     .card = "i080001022024\no170001022024\n",
     .checkRows = false,
     .summary = "08:00 01:00 00:00 09:00"},
    {.name = "detailed: a break on a vacation day stays off the day row",
     .card = "i080001022024\no170001022024\n",
     .vacSic = "v010001022024\n",
     .breakText = "30",
     .rows = {"In Tuesday 01/02/2024 8:00 AM", "Out Tuesday 01/02/2024 5:00 PM 09:00",
              "Day Tuesday 01/02/2024 [] [+ 1:00 Vac] 10:00"},
     .summary = "07:30 01:00 01:00 09:30"},
    {.name = "summary: a break on a vacation day comes off the day",
     .card = "i080001022024\no170001022024\n",
     .vacSic = "v010001022024\n",
     .variant = PayrollVariant::Summary,
     .breakText = "30",
     .rows = {"In Tuesday 01/02/2024 8:00 AM", "Out Tuesday 01/02/2024 5:00 PM 09:00",
              "Day Tuesday 01/02/2024 [-30] [+ 1:00 Vac] 09:30"},
     .summary = "08:00 00:30 01:00 09:30"},
    {.name = "weekly overtime: each week on its own, sick time not overtime",
     .card = twoWeeks.c_str(),
     .vacSic = "s040001122024\n",
     .to = "01142024",
     .basis = "40",
     .checkRows = false,
     .summary = "78:00 05:00 04:00 87:00"},
    {.name = "weekly overtime with an empty first week",
     .card = secondWeekOnly45.c_str(),
     .to = "01142024",
     .basis = "40",
     .checkRows = false,
     .summary = "40:00 05:00 00:00 45:00"},
    {.name = "an overnight pair into a new week does not merge the weeks",
     .card = overnightIntoNewWeek.c_str(),
     .to = "01142024",
     .basis = "40",
     .checkRows = false,
     .summary = "78:00 02:00 00:00 80:00"},
    {.name = "weekly overtime over a range that is not whole weeks",
     .card = fullWeek45.c_str(),
     .to = "01102024",
     .basis = "40",
     .checkRows = false,
     .summary = "45:00 N/A 00:00 45:00"},
    {.name = "gross pay",
     .card = dailyForty.c_str(),
     .grossPay = true,
     .checkRows = false,
     .summary = "40:00 02:00 00:00 42:00",
     .pay = "$ 480.00 $ 36.00 $ 0.00 $ 516.00"},
    {.name = "vacation is paid at the regular wage",
     .card = "i080001022024\no120001022024\n",
     .vacSic = "v080001032024\n",
     .grossPay = true,
     .wage = "10.50",
     .overtimeWage = "15.75",
     .checkRows = false,
     .summary = "04:00 00:00 08:00 12:00",
     .pay = "$ 42.00 $ 0.00 $ 84.00 $ 126.00"},
    {.name = "no gross pay without a wage",
     .card = dailyForty.c_str(),
     .grossPay = true,
     .wage = "0.00",
     .checkRows = false,
     .summary = "40:00 02:00 00:00 42:00"},
    {.name = "remote: pair hours in hours and minutes, days in the chosen format",
     .card = "i080001022024\no163001022024\ni080001032024\no090001032024\n",
     .variant = PayrollVariant::Remote,
     .format = HourFormat::Hundredths,
     .rows = {"In Tuesday 01/02/2024 8:00 AM", "Out Tuesday 01/02/2024 4:30 PM 08:30",
              "Day Tuesday 01/02/2024 [] [] 08.50", "In Wednesday 01/03/2024 8:00 AM",
              "Out Wednesday 01/03/2024 9:00 AM 01:00", "Day Wednesday 01/03/2024 [] [] 01.00"},
     .summary = "09.00 00.50 00.00 09.50"},
    {.name = "remote: no filler pair for the range's last date",
     .card = "i080001022024\no120001022024\n",
     .vacSic = "v080001032024\nv080001072024\n",
     .variant = PayrollVariant::Remote,
     .rows = {"In Tuesday 01/02/2024 8:00 AM", "Out Tuesday 01/02/2024 12:00 PM 04:00",
              "Day Tuesday 01/02/2024 [] [] 04:00", "In Wednesday 01/03/2024 12:00 AM",
              "Out Wednesday 01/03/2024 12:00 AM 00:00", "Day Wednesday 01/03/2024 [] [+ 8:00 Vac] 08:00"},
     .summary = "04:00 00:00 08:00 12:00"},
    {.name = "remote: no filler pairs when the range holds no line",
     .vacSic = "v080001032024\n",
     .variant = PayrollVariant::Remote,
     .rows = {}},
};

// Each WalkCase in cases runs as its own test.
class PayrollWalkCases : public ::testing::TestWithParam<WalkCase> {};

TEST_P(PayrollWalkCases, RowsAndSummary)
{
    const WalkCase& c = GetParam();
    RecordingSink sink;
    const PayrollWalk::Result result = run(c, sink);
    // A stop fails the case and prints the walk's message.
    ASSERT_EQ(result.stop, PayrollWalk::Stop::None) << result.message.toStdString();
    if (c.checkRows) {
        QStringList expected;
        for (const char* row : c.rows)
            expected.append(q(row));
        EXPECT_EQ(sink.rows, expected);
    }
    EXPECT_EQ(summaryText(result.summary), q(c.summary));
    EXPECT_EQ(payText(result.summary), q(c.pay));
}

// gtest test names allow only letters, digits and underscores, so every other character of the
// case name becomes '_'.
INSTANTIATE_TEST_SUITE_P(Walk, PayrollWalkCases, ::testing::ValuesIn(cases), [](const auto& info) {
    std::string name;
    for (const char* p = info.param.name; *p; ++p)
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
});

TEST(PayrollWalkStops, AFaultyLineInTheRangeStopsWithItsMessage)
{
    // A bad line outside the range is never looked at.
    RecordingSink sink;
    const PayrollWalk::Result result =
        run({.name = "", .card = "bad\ni080001022024\no170001022024\ni080001032024\no176001032024\n"}, sink);
    EXPECT_EQ(result.stop, PayrollWalk::Stop::InvalidLine);
    EXPECT_EQ(result.message, q("Report engine found an error in Doe, Jane 's file\nLine [o176001032024] has incorrect "
                                "minute range.  Must be 0000 to 2359\n\nGo to EDIT, ADMINISTRATIVE OPTIONS, MANUAL "
                                "EDIT to fix line."));
    EXPECT_TRUE(sink.rows.isEmpty());
}

TEST(PayrollWalkStops, TheInPunchBeforeAnOpeningOutPunchIsChecked)
{
    RecordingSink sink;
    // This in-punch lies before the range but is read to open the first pair, so its minute 60 is
    // reported.
    const PayrollWalk::Result result = run({.name = "", .card = "i226012312023\no060001012024\n"}, sink);
    EXPECT_EQ(result.stop, PayrollWalk::Stop::InvalidLine);
    EXPECT_TRUE(result.message.contains(q("Line [i226012312023] has incorrect minute range")));
}

TEST(PayrollWalkStops, LinesOutOfOrder)
{
    const char* cards[] = {
        "o120001052024\ni080001022024\n", // the range's last line stands before its first
        "i120001022024\no080001022024\n", // a pair whose out-punch is earlier than its in-punch
    };
    // Every variant gives the same stop and the same message for both cards.
    for (PayrollVariant variant : {PayrollVariant::Detailed, PayrollVariant::Summary, PayrollVariant::Remote}) {
        for (const char* card : cards) {
            RecordingSink sink;
            const PayrollWalk::Result result = run({.name = "", .card = card, .variant = variant}, sink);
            EXPECT_EQ(result.stop, PayrollWalk::Stop::LinesOutOfOrder) << card;
            EXPECT_EQ(result.message, q("Error in file.  Report engine shows a clock in date\nat a later time than a "
                                        "clock out date!"));
        }
    }
}

TEST(PayrollWalkStops, RemoteDoesNotValidateButCannotReadAGarbledLine)
{
    RecordingSink sink;
    // The remote variant skips the line checks but still fails to convert the garbled time,
    // throwing ConvertError.
    EXPECT_THROW(run({.name = "", .card = "i080001022024\nox:0001022024\n", .variant = PayrollVariant::Remote}, sink),
                 ConvertError);
}

TEST(PayrollWalkStops, AWageThatIsNotANumber)
{
    RecordingSink sink;
    // A comma as decimal mark is not read as a number, so gross pay throws.
    EXPECT_THROW(run({.name = "", .card = "i080001022024\no170001022024\n", .grossPay = true, .wage = "12,00"}, sink),
                 ConvertError);
}

TEST(ReportRangeTest, FormsAndOrder)
{
    // Either order, and the MMDDYYYY form as well, gives the same range: keys as YYYYMMDD, texts
    // as MM/DD/YYYY, tails as 0000 followed by the date. Span is 4 from 01/30 to 02/03, counting
    // the days between rather than both ends.
    const ReportRange forwards = ReportRange::FromDates(QDate(2024, 1, 30), QDate(2024, 2, 3));
    const ReportRange backwards = ReportRange::FromDates(QDate(2024, 2, 3), QDate(2024, 1, 30));
    for (const ReportRange& r : {forwards, backwards, ReportRange::FromPunchDates(q("02032024"), q("01302024"))}) {
        EXPECT_EQ(r.firstKey, q("20240130"));
        EXPECT_EQ(r.lastKey, q("20240203"));
        EXPECT_EQ(r.firstText, q("01/30/2024"));
        EXPECT_EQ(r.lastText, q("02/03/2024"));
        EXPECT_EQ(r.FirstTail(), q("000001302024"));
        EXPECT_EQ(r.LastTail(), q("000002032024"));
        EXPECT_EQ(r.Span(), 4);
    }
}

} // namespace
