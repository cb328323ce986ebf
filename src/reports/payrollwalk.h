#pragma once

#include "reports/reportrange.h"
#include "timecard/reportsettings.h"
#include "timecard/timecardengine.h"

#include <QString>
#include <optional>

// The payroll walk turns one employee's time card into payroll figures over a date range: it pairs in- and
// out-punches, rounds the pairs, closes days and weeks, takes off the daily break, adds vacation/sick time and
// works out overtime and gross pay. It produces the rows through a PayrollSink and returns the employee's
// summary; the caller looks the employee up, writes the rows and keeps the company total.
//
// Choosing the variant (PayrollOptions::variant):
//   Detailed  the detailed payroll report. An out-punch that opens the range counts from its own in-punch, the
//             line before the range. A day with vacation/sick time shows no break and keeps it in its hours
//             (the break still counts in the employee's break total).
//   Summary   the summary payroll report. An out-punch that opens the range counts from 12:00 AM of its own
//             day. The break comes off every day it applies to, vacation/sick days included.
//   Remote    the clock server's payroll detail. Counts the opening out-punch as Summary does. The caller gives
//             no break and no gross pay. Lines are not validated: one that cannot be read throws ConvertError.
//             Pair hours are always hours and minutes (08:30); day and summary hours follow the settings' hour
//             format. Vacation/sick days without punches get filler pairs only when the range holds card
//             lines, never for the range's last date, and the range is not searched again after them.
// Detailed and Summary validate every line they use and stop at the first bad one with its message.
// In every variant a range that holds a single card line is walked, and a pair whose out-punch is earlier than
// its in-punch stops the walk as lines out of order.
namespace kestrum {

enum class PayrollVariant { Detailed, Summary, Remote };

// A punch as the rows show it.
struct PunchRow {
    QString weekday; // "Monday"
    QString date;    // MM/DD/YYYY
    QString time;    // "8:05 AM"
};

// The end of a day: the weekday and date of the line that ends it.
struct PayrollDay {
    QString weekday;
    QString date;
    QString breaks; // "-30", or empty when no break came off
    QString notes;  // "+ 8:00 Vac", "+ 4:00 Sick", "+ 9:00 Vac/Sick" or empty
    QString hours;  // in the hour format of the settings
    int minutes = 0;
};

// Receives the rows in the order the walk produces them; each does nothing unless overridden.
class PayrollSink {
public:
    virtual ~PayrollSink() = default;
    // An in-punch; `open` when no later line of the range closes it.
    virtual void InRow(const PunchRow& in, bool open);
    // Comes before the out row of a pair whose in-punch lies before the range. `inPunch` is that in-punch as it
    // is (the detailed page shows it; for the other variants, and when the card has no line before, it is the
    // same as `fromMidnight`); `fromMidnight` is the out-punch's weekday and date at "12:00 AM".
    virtual void OpeningRow(const PunchRow& inPunch, const PunchRow& fromMidnight);
    // An out-punch with the hours of its pair.
    virtual void OutRow(const PunchRow& out, const QString& hours);
    virtual void DayRow(const PayrollDay& day);
};

// Amounts as "$ " + the amount with two decimals.
struct GrossPay {
    QString regular;
    QString overtime;
    QString vacSick;
    QString total;
};

struct PayrollSummary {
    // Minutes. total is after breaks; regular = total - overtime - vacSick.
    int regular = 0;
    int overtime = 0;
    int vacSick = 0;
    int total = 0;
    // The same in the settings' hour format; Overtime is "N/A" when weekly overtime cannot be shown.
    QString Regular;
    QString Overtime;
    QString VacSick;
    QString Total;
    std::optional<GrossPay> pay; // when gross pay was asked for and the employee has a wage
};

// What the walk reads of one employee.
struct PayrollEmployee {
    QString listName; // as the report lists it; named in a line's fault message
    QString data;     // the time card
    QString vacSic;   // the vacation/sick lines
    QString wage;
    QString overtimeWage;
};

struct PayrollOptions {
    PayrollVariant variant = PayrollVariant::Detailed;
    ReportRange range;
    ReportSettings settings;                     // hour format and rounding
    QString overtimeBasis = QStringLiteral("8"); // "40": weekly over 40 hours; otherwise daily over 8 hours
    bool breakOn = false;
    QString breakText = QStringLiteral("0"); // the minutes as typed (digits); the day row shows "-" + this
    bool grossPay = false;

    int BreakMinutes() const { return breakText.toInt(); }
    // Weekly overtime over a range of 7, 14, 21, 28, 35 or 42 days.
    bool WeeklyMode() const;
    // False when the basis is weekly but the range is not whole weeks: overtime shows as "N/A".
    bool OvertimeShown() const;
};

class PayrollWalk {
public:
    enum class Stop { None, LinesOutOfOrder, InvalidLine };
    struct Result {
        Stop stop = Stop::None;
        QString message; // what to tell the user when the walk stopped
        PayrollSummary summary;
    };

    static QString OutOfOrderMessage();

    explicit PayrollWalk(PayrollOptions options) : options_(std::move(options)) {}

    // Walks one employee. A stop returns at once with its message; rows already sent stay sent. A wage that is
    // not a number while gross pay is worked out throws ConvertError, as does any unreadable line of the
    // Remote variant.
    Result Run(const PayrollEmployee& employee, PayrollSink& sink);

private:
    struct Totals;

    bool EndsDay(int cur, int last) const;
    int WeekOf(const QString& line) const;
    void InsertFillerPairs(const QString& marks, int first, int& last);
    void EndDay(int cur, int last, Totals& totals, PayrollSink& sink);
    void CloseWeek(Totals& totals) const;
    PayrollSummary Summarise(const Totals& totals, const PayrollEmployee& employee) const;

    PayrollOptions options_;
    TimeCardEngine engine_;
};

} // namespace kestrum
