/*
 * Walks one employee's time card over a report range, pairing each out-punch with the line before
 * it, totalling each day's minutes and sending rows to a PayrollSink. Run loads the card and
 * vacation/sick lines into the engine, finds the range's lines, inserts zero-length filler pairs
 * so each vacation/sick date has a day, checks the lines and walks them. EndDay closes each day,
 * taking the break, adding vacation/sick time and counting daily or weekly overtime in a Totals
 * record. Summarise turns the totals into the summary and optional gross pay. The engine's card is
 * changed in place.
 */
#include "reports/payrollwalk.h"

#include "platform/format.h"
#include "timecard/punchline.h"
#include "timecard/timecard.h"

#include <QSet>

namespace kestrum {

namespace {

using punchline::DateOf;
using punchline::IsIn;
using punchline::SlashDateOf;

// The twelve characters after the action letter: the four time digits and the date.
QString tailOf(const QString& line) { return line.mid(1, 12); }
// Reorders the date characters into the compact form PunchDateToCompact gives, so a card line's
// date compares as text with a mark's key.
QString compactOf(const QString& line) { return line.mid(9, 4) + line.mid(5, 2) + line.mid(7, 2); }

PunchRow rowOf(const QString& line)
{
    const QString date = SlashDateOf(line);
    return {timecard::WeekdayName(date), date, timecard::To12HourClock(line.mid(1, 4))};
}

PunchRow midnightRowOf(const QString& line)
{
    const QString date = SlashDateOf(line);
    return {timecard::WeekdayName(date), date, QStringLiteral("12:00 AM")};
}

// Minutes of a span: hours, then two digits of minutes.
int spanMinutes(const QString& span) { return span.chopped(2).toInt() * 60 + span.right(2).toInt(); }

QString money(float amount) { return QStringLiteral("$ ") + format::FormatFloat(QStringLiteral("###0.00"), amount); }

// Division rounding toward minus infinity, so a negative day count lands in a negative week:
// floorDiv(-1, 7) = -((1 + 6) / 7) = -1.
int floorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

} // namespace

// The base sink ignores every row, so a sink overrides only those it shows.
void PayrollSink::InRow(const PunchRow&, bool) {}
void PayrollSink::OpeningRow(const PunchRow&, const PunchRow&) {}
void PayrollSink::OutRow(const PunchRow&, const QString&) {}
void PayrollSink::DayRow(const PayrollDay&) {}

// Weekly overtime applies only on the "40" basis over one to six whole weeks: a Span of 13 gives
// 14 days and weekly mode; a Span of 9 gives 10 days and not.
bool PayrollOptions::WeeklyMode() const
{
    if (overtimeBasis != u"40")
        return false;
    const int days = range.Span() + 1;
    return days >= 7 && days <= 42 && days % 7 == 0;
}

bool PayrollOptions::OvertimeShown() const { return overtimeBasis != u"40" || WeeklyMode(); }

QString PayrollWalk::OutOfOrderMessage()
{
    return QStringLiteral(
        "Error in file.  Report engine shows a clock in date\nat a later time than a clock out date!");
}

struct PayrollWalk::Totals {
    bool weekly = false;
    int day = 0; // pairs closed on the current day, then its vacation/sick time
    int week = 0;
    int weekVacSick = 0;
    int openWeek = -1; // the week whose days the week counters hold; -1 when they hold none
    int employee = 0;  // pairs and vacation/sick time, without breaks
    int breaks = 0;
    int vacSick = 0;
    int overtime = 0;
};

// A line ends a day when it is the range's last, when it is an out-punch and the next line has
// another date, or when the next line is an in-punch whose following line has another date.
bool PayrollWalk::EndsDay(int cur, int last) const
{
    if (cur == last)
        return true;
    const QString line = engine_.CardLine(cur);
    const QString next = engine_.CardLine(cur + 1);
    if (DateOf(next) != DateOf(line) && !IsIn(line))
        return true;
    // An in-punch next whose out-punch falls on another day: the pair counts on that day, not this one.
    return cur + 2 < engine_.card.size() && IsIn(next) && DateOf(engine_.CardLine(cur + 2)) != DateOf(next);
}

// A day count of 9 gives week 1; a count of -1 gives week -1.
int PayrollWalk::WeekOf(const QString& line) const
{
    return floorDiv(timecard::DaysBetweenPunches(options_.range.FirstTail(), tailOf(line)), 7);
}

void PayrollWalk::InsertFillerPairs(const QString& marks, int first, int& last)
{
    // A date with vacation/sick time needs a day of its own unless a day of the walk already ends on it. A date
    // whose only line is an evening in-punch ends no day (its pair counts on the next), so it gets a filler pair
    // too, placed before its lines so the pair stays whole.
    QSet<QString> dayEnds;
    // With no data in the range no day ends, so every marked date gets a filler pair.
    if (!engine_.NoDataInRange) {
        for (int cur = first; cur <= last; ++cur) {
            if (EndsDay(cur, last))
                dayEnds.insert(DateOf(engine_.CardLine(cur)));
        }
    }
    QStringList& card = engine_.card;
    for (const QString& mark : marks.split(u'*', Qt::SkipEmptyParts)) {
        if (dayEnds.contains(mark))
            continue;
        const QString key = timecard::PunchDateToCompact(mark);
        // The pair goes before the first range line dated on or after the mark, or after the last
        // line when none is.
        int at = last + 1;
        for (int j = first; j <= last; ++j) {
            if (compactOf(engine_.CardLine(j)) >= key) {
                at = j;
                break;
            }
        }
        at = std::min<int>(at, card.size());
        // An in and an out at 0000 on the mark's date: a pair of zero minutes whose day then
        // carries the vacation/sick time.
        card.insert(at, QStringLiteral("i0000") + mark);
        card.insert(at + 1, QStringLiteral("o0000") + mark);
        last += 2;
    }
}

void PayrollWalk::CloseWeek(Totals& totals) const
{
    // 2400 minutes is 40 hours, and the week's vacation/sick time never counts: 2700 in the week
    // with 120 of it gives 180 overtime.
    if (totals.week > 2400) {
        const int overtime = totals.week - 2400 - totals.weekVacSick;
        if (overtime > 0)
            totals.overtime += overtime;
    }
    totals.week = 0;
    totals.weekVacSick = 0;
    totals.openWeek = -1;
}

void PayrollWalk::EndDay(int cur, int last, Totals& totals, PayrollSink& sink)
{
    const QString line = engine_.CardLine(cur);
    const int pairs = totals.day;

    int dayBreak = 0;
    QString breaks;
    // The break is taken only when shorter than the day's pairs, measured before vacation/sick
    // time is added: a 30 minute break on 20 minutes of pairs is not taken.
    if (options_.breakOn && options_.BreakMinutes() < pairs) {
        dayBreak = options_.BreakMinutes();
        totals.breaks += dayBreak;
        breaks = u'-' + options_.breakText;
    }

    int dayVacSick = 0;
    QString notes;
    // The text is hours, a colon, two digits of minutes and a kind letter: "8:00S" gives 480
    // minutes and "+ 8:00 Sick"; a letter other than V or S gives Vac/Sick.
    const QString v = engine_.VacationSickOnDate(tailOf(line));
    if (!v.isEmpty()) {
        const QString amount = v.chopped(1);
        const qsizetype colon = amount.indexOf(u':');
        dayVacSick = amount.left(colon).toInt() * 60 + amount.mid(colon + 1, 2).toInt();
        totals.vacSick += dayVacSick;
        totals.day += dayVacSick;
        const QChar kind = v.back().toUpper();
        notes = QStringLiteral("+ ") + amount +
                (kind == u'V'   ? QStringLiteral(" Vac")
                 : kind == u'S' ? QStringLiteral(" Sick")
                                : QStringLiteral(" Vac/Sick"));
    }

    if (totals.weekly) {
        // A week closes before a day that ends in a later week, so an overnight pair into a new week does not
        // merge the two weeks.
        const int week = WeekOf(line);
        if (totals.openWeek >= 0 && week > totals.openWeek)
            CloseWeek(totals);
        totals.week += totals.day;
        totals.weekVacSick += dayVacSick;
        totals.openWeek = week;
        // The week also closes at the range's last line or when the next line falls in a later
        // week.
        if (cur == last || WeekOf(engine_.CardLine(cur + 1)) > week)
            CloseWeek(totals);
    }
    totals.employee += totals.day;

    int net = totals.day;
    // Outside the summary variant, a day with vacation/sick time keeps the break in its shown net
    // and leaves the breaks column blank.
    if (dayVacSick == 0 || options_.variant == PayrollVariant::Summary)
        net -= dayBreak;
    else
        breaks.clear();
    // Daily overtime on any basis but "40": what the net, less vacation/sick time, exceeds 480
    // minutes by; a net of 600 gives 120.
    if (options_.overtimeBasis != u"40" && net - dayVacSick > 480)
        totals.overtime += net - dayVacSick - 480;

    const PunchRow at = rowOf(line);
    sink.DayRow({at.weekday, at.date, breaks, notes, options_.settings.FormatMinutes(net), net});
    totals.day = 0;
}

// A total of 2640 minutes with 180 overtime and 480 vacation/sick leaves 1980 regular.
PayrollSummary PayrollWalk::Summarise(const Totals& totals, const PayrollEmployee& employee) const
{
    PayrollSummary s;
    s.total = totals.employee - totals.breaks;
    s.overtime = totals.overtime;
    s.vacSick = totals.vacSick;
    s.regular = s.total - s.overtime - s.vacSick;
    const ReportSettings& settings = options_.settings;
    s.Regular = settings.FormatMinutes(s.regular);
    s.VacSick = settings.FormatMinutes(s.vacSick);
    s.Total = settings.FormatMinutes(s.total);
    s.Overtime = options_.OvertimeShown() ? settings.FormatMinutes(s.overtime) : QStringLiteral("N/A");

    // Pay is computed only when asked for and the wage is neither empty nor "0.00".
    if (options_.grossPay && !employee.wage.isEmpty() && employee.wage != u"0.00") {
        // Single precision, as the amounts were always kept: about seven significant digits.
        const float wage = float(format::StrToFloat(employee.wage));
        const float overtimeWage = float(format::StrToFloat(employee.overtimeWage));
        // Per-minute rates: a wage of 15.00 gives 0.25 a minute, so 480 regular minutes pay $
        // 120.00.
        const float rate = float(double(wage) * (1.0 / 60));
        const float overtimeRate = float(double(overtimeWage) * (1.0 / 60));
        const float regular = float(double(s.regular) * rate);
        const float overtime = float(double(s.overtime) * overtimeRate);
        const float vacSick = float(double(s.vacSick) * rate);
        const float total = float(double(regular) + double(overtime) + double(vacSick));
        s.pay = GrossPay{money(regular), money(overtime), money(vacSick), money(total)};
    }
    return s;
}

PayrollWalk::Result PayrollWalk::Run(const PayrollEmployee& employee, PayrollSink& sink)
{
    const PayrollVariant variant = options_.variant;
    const ReportRange& range = options_.range;
    TimeCardEngine& e = engine_;
    // The engine serves every employee, so its flag and marks are reset before the next card is
    // loaded.
    e.NoDataInRange = false;
    e.VacSicDayMarks.clear();
    // The vacation/sick lines as read with the card: the walk never looks at the employee table again.
    e.SetVacSicSource([vacSic = employee.vacSic] { return vacSic; });
    e.LoadCard(employee.data);
    e.DropBlankCardLines();

    const auto outOfOrder = [] { return Result{Stop::LinesOutOfOrder, OutOfOrderMessage(), {}}; };
    int first = e.FindFirstLineInRange(range.firstKey, range.lastKey);
    int last = e.FindLastLineInRange(range.firstKey, range.lastKey);
    if (last < first)
        return outOfOrder();

    if (variant != PayrollVariant::Remote) {
        const QString marks = e.MarkVacationSickDays(range.firstKey, range.LastTail());
        if (!marks.isEmpty()) {
            InsertFillerPairs(marks, first, last);
            // Filler lines give the range data, so the flag is cleared and the range found anew.
            e.NoDataInRange = false;
            first = e.FindFirstLineInRange(range.firstKey, range.lastKey);
            last = e.FindLastLineInRange(range.firstKey, range.lastKey);
            if (last < first)
                return outOfOrder();
        }
        if (!e.NoDataInRange) {
            // Every line the walk uses, the in-punch before an opening out-punch included.
            const bool opening = variant == PayrollVariant::Detailed && first > 0 && !IsIn(e.CardLine(first));
            for (int cur = opening ? first - 1 : first; cur <= last; ++cur) {
                const QString message = TimeCardEngine::PunchLineMessage(e.CardLine(cur), employee.listName);
                if (!message.isEmpty())
                    return {Stop::InvalidLine, message, {}};
            }
        }
    } else if (!e.NoDataInRange) {
        // The remote walk gives the range's last day no filler pair and checks no lines.
        QString marks = e.MarkVacationSickDays(range.firstKey, range.LastTail());
        marks.remove(u'*' + timecard::CompactToPunchDate(range.lastKey));
        InsertFillerPairs(marks, first, last);
    }

    Totals totals;
    totals.weekly = options_.WeeklyMode();
    const timecard::HourFormat pairFormat =
        variant == PayrollVariant::Remote ? timecard::HourFormat::Minutes : options_.settings.HourFormat;
    for (int cur = first; cur <= last && !e.NoDataInRange; ++cur) {
        const QString line = e.CardLine(cur);
        if (IsIn(line)) {
            sink.InRow(rowOf(line), cur == last);
        } else {
            QString from;
            if (cur != first) {
                from = tailOf(e.CardLine(cur - 1));
            } else if (variant == PayrollVariant::Detailed && cur > 0) {
                const QString in = e.CardLine(cur - 1);
                from = tailOf(in);
                sink.OpeningRow(rowOf(in), midnightRowOf(line));
            } else {
                // The pair counts from 12:00 AM of the out-punch's day; a card that starts with an out-punch
                // has no in-punch to count from either.
                from = QStringLiteral("0000") + DateOf(line);
                sink.OpeningRow(midnightRowOf(line), midnightRowOf(line));
            }
            const QString span = timecard::ElapsedBetweenPunches(from, tailOf(line));
            // An out-punch earlier than the line it pairs with stops the walk.
            if (span.startsWith(u'-'))
                return outOfOrder();
            // Each pair is rounded before its minutes are counted, so rounding applies per pair,
            // not per day.
            const int minutes = spanMinutes(options_.settings.Round(span));
            sink.OutRow(rowOf(line), timecard::FormatMinutes(minutes, pairFormat));
            totals.day += minutes;
        }
        if (EndsDay(cur, last))
            EndDay(cur, last, totals, sink);
    }
    return {Stop::None, {}, Summarise(totals, employee)};
}

} // namespace kestrum
