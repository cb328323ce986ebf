/*
 * Builds the three per-employee report replies for clients as caret-separated lines, each starting
 * with the report's three-letter tag. Every request first finds the employee by exact passcode,
 * which moves the employee table's current record, and then reads fields from that record. The
 * vacation/sick and payroll replies go through reportReply, which sends the start line first and
 * ends the reply with "BAD" on a fault. The payroll detail runs a PayrollWalk whose callbacks
 * PayrollLines turns into RHD lines. The schedule reply does its own look-up and sends no start
 * line when nobody matches.
 */
#include "netserver/remotereports.h"

#include "clock/mainformstate.h"
#include "netserver/replysink.h"
#include "platform/error.h"
#include "platform/format.h"
#include "records/schedule.h"
#include "reports/payrollwalk.h"
#include "timecard/punchline.h"
#include "timecard/timecard.h"
#include "timecard/timecardengine.h"

namespace kestrum {

namespace {

// Blank rows are the tag followed by a space in every column. The vacation/sick rows have four
// carets, so four fields after the tag.
const QString vsBlank = QStringLiteral("RVS ^ ^ ^ ^");
const QString vsFill = QStringLiteral("^ ^ ^ ^");
// Schedule rows have three carets, so three fields after the tag.
const QString scBlank = QStringLiteral("RSC ^ ^ ^");
const QString scFill = QStringLiteral("^ ^ ^");

// Hours in at least two digits, ":" and two digits of minutes: 08:00.
QString clockAmount(int hours, int minutes)
{
    // clockAmount(8, 5) gives "08:05"; hours of three or more digits stay whole, so 125 and 5 give
    // "125:05".
    return QStringLiteral("%1:%2").arg(hours, 2, 10, QLatin1Char('0')).arg(minutes, 2, 10, QLatin1Char('0'));
}

// A balance text's last two characters are minutes, the rest hours: "1205" shows as 12:05.
QString balanceText(const QString& balance)
{
    // "1205" gives "12" + ":" + "05". For a one-character balance the left count is clamped to 0,
    // so "5" gives ":5".
    return balance.left(std::max<qsizetype>(0, balance.size() - 2)) + QLatin1Char(':') + balance.right(2);
}

// Payroll detail rows have seven carets, so seven fields after the tag.
const QString hdBlank = QStringLiteral("RHD ^ ^ ^ ^ ^ ^ ^");
const QString hdFill = QStringLiteral("^ ^ ^ ^ ^ ^ ^");

QString roundingDirection(const QString& mode)
{
    // Only the codes "0", "1" and "2" have a direction. Any other code gives an empty string, and
    // then no rounding line is sent.
    if (mode == u"0")
        return QStringLiteral("down");
    if (mode == u"1")
        return QStringLiteral("nearest");
    if (mode == u"2")
        return QStringLiteral("up");
    return {};
}

// The payroll walk's rows as reply lines: weekday, date, time, action, breaks, notes, hours and an empty field.
class PayrollLines : public PayrollSink {
public:
    explicit PayrollLines(ReplySink& sink) : sink_(sink) {}

    // The flag is ignored. In rows leave the breaks, notes and hours columns blank.
    void InRow(const PunchRow& in, bool) override { punch(in, QStringLiteral("^In^ ^ ^ ^")); }
    void OpeningRow(const PunchRow&, const PunchRow& fromMidnight) override
    {
        // Only the fromMidnight row is printed, as an In line; the first row passed is not shown.
        punch(fromMidnight, QStringLiteral("^In^ ^ ^ ^"));
    }
    void OutRow(const PunchRow& out, const QString& hours) override
    {
        // The hours go in the hours column; the breaks and notes columns stay blank.
        punch(out, QStringLiteral("^Out^ ^ ^") + hours + u'^');
    }
    void DayRow(const PayrollDay& day) override
    {
        // Each day's total line is followed by a blank row, which separates one day from the next.
        sink_.Send(QStringLiteral("RHD") + day.weekday + u'^' + day.date + QStringLiteral("^ ^Total^") + day.breaks +
                   u'^' + day.notes + u'^' + day.hours + u'^');
        sink_.Send(hdBlank);
    }

private:
    void punch(const PunchRow& row, const QString& rest)
    {
        sink_.Send(QStringLiteral("RHD") + row.weekday + u'^' + row.date + u'^' + row.time + rest);
    }
    ReplySink& sink_;
};

// Ends a reply at a fault: a fault in the data is the client's "BAD"; anything else is also the program's
// to report.
template <class Body> void replyOrBad(ReplySink& sink, Body&& body)
{
    // A ConvertError ends the reply with "BAD" and is swallowed. Any other exception also sends
    // "BAD" and is then rethrown, so the client sees an ended reply and the caller still gets the
    // error.
    try {
        body();
    } catch (const ConvertError&) {
        sink.Send(QStringLiteral("BAD"));
    } catch (...) {
        sink.Send(QStringLiteral("BAD"));
        throw;
    }
}

// Sends the reply's first line, finds the employee and builds the rest; false when nobody has the passcode.
template <class Body>
bool reportReply(ReplySink& sink, Table& table, const QString& start, const QString& passcode, Body&& body)
{
    // The start line goes out before the look-up, so an unknown passcode gives the start line and
    // then "BAD".
    sink.Send(start);
    bool found = false;
    replyOrBad(sink, [&] {
        // The look-up is inside replyOrBad, so an error thrown by the table still ends the reply
        // with "BAD".
        found = table.Locate(QStringLiteral("Passcode"), passcode, Table::Match::Exact);
        if (found)
            body();
        else
            sink.Send(QStringLiteral("BAD"));
    });
    // found stays true when the body later ends the reply with "BAD" for a data fault. It is false
    // only when no record matched or the look-up itself threw.
    return found;
}

} // namespace

ReportRange RequestRange(const QString& firstDate, const QString& lastDate)
{
    // Both dates are checked before a range is built from them.
    if (!timecard::CivilDate(firstDate).isValid() || !timecard::CivilDate(lastDate).isValid())
        throw ConvertError(QStringLiteral("Not a date: ") + firstDate + QStringLiteral(", ") + lastDate);
    const ReportRange range = ReportRange::FromPunchDates(firstDate, lastDate);
    // Span counts the days between the ends, so 1 is added to include both. A Span of 365 gives
    // 366 days and is allowed; a Span of 366 gives 367 and throws.
    if (range.Span() + 1 > RemoteReports::MaxRangeDays)
        throw ConvertError(QStringLiteral("Range too long: ") + range.firstText + QStringLiteral(" to ") +
                           range.lastText);
    return range;
}

bool RemoteReports::SendVacationSickReport(ReplySink& sink, const QString& passcode, const QString& firstDate,
                                           const QString& lastDate)
{
    Table& table = state_.employees;
    return reportReply(sink, table, QStringLiteral("RVSSTART"), passcode, [&] {
        const QStringList entries = TimeCardEngine::SplitLines(table.FieldByName(QStringLiteral("VacSic")));
        const QString name = table.FieldByName(QStringLiteral("Name"));
        const QString ssn = table.FieldByName(QStringLiteral("SSN"));
        const QString vacation = balanceText(table.FieldByName(QStringLiteral("Vacation")));
        const QString sick = balanceText(table.FieldByName(QStringLiteral("Sick")));
        // The range is checked only after the employee's fields are read. A bad range therefore
        // gives "RVSSTART" then "BAD", with no header rows.
        const ReportRange range = RequestRange(firstDate, lastDate);

        sink.Send(vsBlank);
        sink.Send(QStringLiteral("RVS") + state_.CompanyName + vsFill);
        sink.Send(QStringLiteral("RVSVacation/Sick Time Report") + vsFill);
        sink.Send(QStringLiteral("RVS[ ") + range.firstText + QStringLiteral(" to ") + range.lastText +
                  QStringLiteral(" ]") + vsFill);
        sink.Send(vsBlank);
        sink.Send(vsBlank);
        sink.Send(QStringLiteral("RVS") + name + vsFill);
        // An SSN of "--" leaves out the SSN row entirely.
        if (ssn != QLatin1String("--"))
            sink.Send(QStringLiteral("RVS") + ssn + vsFill);
        sink.Send(QStringLiteral("RVSVacation Time: ") + vacation + vsFill);
        sink.Send(QStringLiteral("RVSSick Time: ") + sick + vsFill);
        sink.Send(vsBlank);

        // Every entry up to the first empty line, whatever its date: the range only heads the page.
        int hourTotal = 0;
        int minuteTotal = 0;
        for (const QString& line : entries) {
            if (line.isEmpty())
                break;
            // Each entry is laid out by position: character 0 is the kind, 1–2 the hours, 3–4 the
            // minutes, 5–6 the month, 7–8 the day and 9–12 the year. So an entry starting "v0830"
            // is 8 hours 30 minutes of vacation.
            const QString date = line.mid(5, 2) + u'/' + line.mid(7, 2) + u'/' + line.mid(9, 4);
            const QString weekday = timecard::WeekdayName(date);
            const int hours = format::StrToInt(line.mid(1, 2));
            const int minutes = format::StrToInt(line.mid(3, 2));
            hourTotal += hours;
            minuteTotal += minutes;
            const QString kind =
                line.startsWith(QLatin1Char('v')) ? QStringLiteral("Vacation") : QStringLiteral("Sick");
            sink.Send(QStringLiteral("RVS") + weekday + QLatin1Char('^') + date + QLatin1Char('^') + kind +
                      QLatin1Char('^') + clockAmount(hours, minutes) + QStringLiteral("^"));
        }
        // Minutes are summed separately and carried over here. Hours 3 and minutes 90 give 270,
        // then 4:30. A total of 59 or less means there are no whole hours, so nothing changes.
        const int total = hourTotal * 60 + minuteTotal;
        if (total > 59) {
            hourTotal = total / 60;
            minuteTotal = total % 60;
        }
        sink.Send(vsBlank);
        sink.Send(QStringLiteral("RVS ^ ^Total^") + clockAmount(hourTotal, minuteTotal) + QStringLiteral("^"));
        sink.Send(vsBlank);
        sink.Send(vsBlank);
        sink.Send(QStringLiteral("RVSX_________________________^Date^__________^ ^"));
        sink.Send(QStringLiteral("RVSDONE"));
    });
}

bool RemoteReports::SendPayrollDetail(ReplySink& sink, const QString& passcode, const QString& firstDate,
                                      const QString& lastDate)
{
    Table& table = state_.employees;
    return reportReply(sink, table, QStringLiteral("RHDSTART"), passcode, [&] {
        PayrollEmployee employee;
        employee.data = table.FieldByName(QStringLiteral("Data"));
        employee.vacSic = table.FieldByName(QStringLiteral("VacSic"));
        const QString name = table.FieldByName(QStringLiteral("Name"));
        const QString ssn = table.FieldByName(QStringLiteral("SSN"));
        PayrollOptions options;
        // The Remote variant is passed to the walk as its option; this file does not show what the
        // walk does with it.
        options.variant = PayrollVariant::Remote;
        options.range = RequestRange(firstDate, lastDate);
        options.settings = state_.Reporting;
        options.overtimeBasis = state_.OvertimeBasis;

        sink.Send(hdBlank);
        sink.Send(QStringLiteral("RHD") + state_.CompanyName + hdFill);
        sink.Send(QStringLiteral("RHDPayroll Report Detail") + hdFill);
        sink.Send(QStringLiteral("RHD[ ") + options.range.firstText + QStringLiteral(" to ") + options.range.lastText +
                  QStringLiteral(" ]") + hdFill);
        // The rounding row is sent only when the rounding minutes are positive and the mode is one
        // of the three known codes.
        if (const QString direction = roundingDirection(state_.RoundingMode);
            state_.RoundingMinutes > 0 && !direction.isEmpty())
            sink.Send(QStringLiteral("RHD* Rounded ") + direction + u' ' + QString::number(state_.RoundingMinutes) +
                      QStringLiteral(" mins") + hdFill);
        sink.Send(hdBlank);
        sink.Send(hdBlank);
        sink.Send(QStringLiteral("RHD") + name + u' ' + hdFill);
        sink.Send(QStringLiteral("RHD") + ssn + u' ' + hdFill);
        sink.Send(hdBlank);

        PayrollLines lines(sink);
        PayrollWalk walk(options);
        const PayrollWalk::Result result = walk.Run(employee, lines);
        // Rows already sent stay sent. If the walk stopped early, "BAD" follows them and the
        // totals and DONE line are skipped, yet the method still returns true.
        if (result.stop != PayrollWalk::Stop::None) {
            sink.Send(QStringLiteral("BAD"));
            return;
        }
        const PayrollSummary& summary = result.summary;
        sink.Send(hdBlank);
        sink.Send(QStringLiteral("RHD^ ^ ^ ^ ^Regular^") + summary.Regular + u'^');
        sink.Send(QStringLiteral("RHD^ ^ ^ ^ ^Overtime^") + summary.Overtime + u'^');
        sink.Send(QStringLiteral("RHD^ ^ ^ ^ ^Vac/Sick^") + summary.VacSick + u'^');
        sink.Send(QStringLiteral("RHD^ ^ ^ ^ ^Total^") + summary.Total + u'^');
        sink.Send(hdBlank);
        sink.Send(hdBlank);
        sink.Send(QStringLiteral("RHDX_________________________^Date^__________^ ^ ^ ^ ^"));
        sink.Send(QStringLiteral("RHDDONE"));
    });
}

bool RemoteReports::SendSchedule(ReplySink& sink, const QString& passcode)
{
    Table& table = state_.employees;
    // Unlike the other two reports, a miss here sends only "BAD" with no start line. An error from
    // the look-up is not caught here, so no "BAD" is sent for it.
    if (!table.Locate(QStringLiteral("Passcode"), passcode, Table::Match::Exact)) {
        sink.Send(QStringLiteral("BAD"));
        return false;
    }
    const QString times = table.FieldByName(QStringLiteral("Schedule"));
    const QString name = table.FieldByName(QStringLiteral("Name"));
    const QString scheduleOn = table.FieldByName(QStringLiteral("SchOn"));

    sink.Send(QStringLiteral("RSCSTART"));
    sink.Send(scBlank);
    sink.Send(QStringLiteral("RSC") + name + scFill);
    // Only the exact text "ON" shows the times; any other value gives the "No Schedule" row.
    if (scheduleOn == QLatin1String("ON")) {
        // Each day's block: its letter, the start HHMM, "-" and the end HHMM.
        for (int day = 0; day < schedule::DayCount; ++day) {
            // Day d's block begins at d × BlockLength. Its start time is the four characters after
            // the day letter, and its end time is the four after the "-".
            const QString start = times.mid(day * schedule::BlockLength + 1, 4);
            const QString end = times.mid(day * schedule::BlockLength + 6, 4);
            // If either end is "NNNN", the day shows as Off in both columns.
            if (start == u"NNNN" || end == u"NNNN")
                sink.Send(QStringLiteral("RSC") + schedule::DayName(day) + QStringLiteral("^Off^Off^"));
            else
                sink.Send(QStringLiteral("RSC") + schedule::DayName(day) + u'^' + punchline::FormatTime12(start) +
                          u'^' + punchline::FormatTime12(end) + u'^');
        }
    } else {
        sink.Send(QStringLiteral("RSC No Schedule") + scFill);
    }
    sink.Send(QStringLiteral("RSCDONE"));
    return true;
}

} // namespace kestrum
