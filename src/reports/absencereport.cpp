/*
 * Writes the Absence Report: for each employee in the run it compares the card's punches in the
 * report range with the weekly schedule and lists late clock-ins and early clock-outs with the
 * minutes missed, then an employee total, and a company total at the end. Rows go into an HTML
 * page or into a table of plain rows, as run.Html() decides. findAbsences does the comparison and
 * can stop the whole run with a punch-line message, which GenerateAbsenceReport hands to run.Stop.
 */
#include "records/schedule.h"
#include "reports/attendancereports.h"
#include "reports/pagerows.h"
#include "timecard/punchline.h"
#include "timecard/timecard.h"
#include "timecard/timecardengine.h"

#include <QList>
#include <optional>

namespace kestrum {

namespace {

using pagerows::Cell;
using punchline::DateOf;
using punchline::IsIn;
using punchline::SlashDateOf;

QString esc(const QString& value) { return ReportPage::Escape(value); }

// Spans between times of day are measured on two fixed dates.
const QString firstDay = QStringLiteral("01012001");
// Putting an end time on the following date measures a span that crosses midnight.
const QString nextDay = QStringLiteral("01022001");

// Reads the span as hours followed by two digits of minutes, so "0130" gives 1 * 60 + 30 = 90.
int minutesBetween(const QString& tailA, const QString& tailB)
{
    const QString span = timecard::AbsoluteElapsedBetweenPunches(tailA, tailB);
    return span.chopped(2).toInt() * 60 + span.right(2).toInt();
}

// The scheduled shift of a weekday; none on a day off, and none on any day of a schedule that is not a
// well-formed schedule string (an employee without a schedule has an empty one).
std::optional<schedule::Day> shiftOn(const std::optional<schedule::Week>& week, const QString& weekday)
{
    // The loop condition tests week, so a schedule that did not parse gives no shift on any day.
    for (int day = 0; week && day < schedule::DayCount; ++day) {
        if (schedule::DayName(day) == weekday && (*week)[day].Works())
            return (*week)[day];
    }
    return std::nullopt;
}

struct Absence {
    QString weekday;
    QString date;   // MM/DD/YYYY
    QString action; // "In" or "Out"
    QString scheduled;
    QString actual;
    int minutes = 0;
};

struct Absences {
    QString stop; // the message when the run must stop
    QList<Absence> rows;
};

// The late clock-ins and early clock-outs of a card from its line `first` to its line `last`.
Absences findAbsences(const TimeCardEngine& card, int first, int last, const std::optional<schedule::Week>& schedule,
                      const QString& listName)
{
    // A card with nothing in the range gives no rows and no stop message.
    if (card.NoDataInRange)
        return {};

    Absences found;
    QString lastInDate;
    for (int k = first; k <= last; ++k) {
        const QString line = card.CardLine(k);
        // Every line in the range is checked, and the first one with a message stops the search at
        // once.
        found.stop = TimeCardEngine::PunchLineMessage(line, listName);
        if (!found.stop.isEmpty())
            return found;
        // The time of day is the HHMM at characters 1 to 4.
        const QString time = line.mid(1, 4);
        const QString date = DateOf(line);

        if (IsIn(line)) {
            // Only the first in-punch of a date counts; one after a break is never late.
            const QString weekday = timecard::WeekdayName(SlashDateOf(line));
            const std::optional<schedule::Day> shift = shiftOn(schedule, weekday);
            if (!shift || date == lastInDate)
                continue;
            lastInDate = date;
            // Fixed four-digit HHMM texts compare in time order: start "0800", in "0812" gives a
            // 12-minute late row.
            if (time > shift->start) {
                found.rows.append({weekday, SlashDateOf(line), QStringLiteral("In"),
                                   timecard::To12HourClock(shift->start), timecard::To12HourClock(time),
                                   minutesBetween(shift->start + firstDay, time + firstDay)});
            }
            continue;
        }

        // Only the last out-punch of a date counts, looking past the range too.
        if (DateOf(card.CardLine(k + 1)) == date)
            continue;
        // The shift is the one its in-punch began, the day before for a night shift; an out-punch with no
        // in-punch before it on the card has no shift to compare with.
        int in = k - 1;
        while (in >= 0 && !IsIn(card.CardLine(in)))
            --in;
        if (in < 0)
            continue;
        // An in-punch before the range was not checked by the loop, so its line is checked here
        // before it is used.
        if (in < first) {
            found.stop = TimeCardEngine::PunchLineMessage(card.CardLine(in), listName);
            if (!found.stop.isEmpty())
                return found;
        }
        const QString weekday = timecard::WeekdayName(SlashDateOf(card.CardLine(in)));
        const std::optional<schedule::Day> shift = shiftOn(schedule, weekday);
        if (!shift)
            continue;
        // With a 2200 to 0600 shift, an out at 0500 is 60 minutes early; an out at 2330 after a
        // line of the same date left before midnight, 2330 to 0600 the next day, 390 minutes.
        const bool overnight = shift->start > shift->end;
        const bool sameDayAsBefore = k > 0 && DateOf(card.CardLine(k - 1)) == date;
        int minutes = 0;
        if (time < shift->end)
            minutes = minutesBetween(shift->end + firstDay, time + firstDay);
        else if (time > shift->end && overnight && sameDayAsBefore)
            minutes = minutesBetween(time + firstDay, shift->end + nextDay); // left before midnight
        else
            continue;
        found.rows.append({weekday, SlashDateOf(line), QStringLiteral("Out"), timecard::To12HourClock(shift->end),
                           timecard::To12HourClock(time), minutes});
    }
    return found;
}

void addPageHead(ReportRun& run, const QString& listName, const QString& ssn)
{
    ReportPage& page = run.Page();
    // Seven columns; the SSN cell is passed only when the run shows SSNs.
    pagerows::OpenEmployeeBlock(page, 7, listName, run.ShowsSsn(ssn) ? QStringList{esc(ssn)} : QStringList());
    pagerows::AddColumnHeads(page, 7,
                             {{"LEFT", "75", "Weekday"},
                              {"CENTER", "100", "Date"},
                              {"CENTER", "50", "Action"},
                              {"CENTER", "100", "Scheduled Time"},
                              {"CENTER", "100", "Actual Time"},
                              {"CENTER", "125", "Notes"},
                              {"CENTER", "50", "Hours"}});
}

void addPageRow(ReportPage& page, const Absence& row, const QString& amount)
{
    page.Add(pagerows::DataRow());
    page.Add(Cell("LEFT", esc(row.weekday)));
    page.Add(Cell("CENTER", esc(row.date)));
    page.Add(Cell("CENTER", QStringLiteral("<i>") + row.action + QStringLiteral("</i>")));
    page.Add(Cell("CENTER", esc(row.scheduled)));
    page.Add(Cell("CENTER", QStringLiteral("<b>") + esc(row.actual) + QStringLiteral("</b>")));
    // The Notes column is always left empty.
    page.Add(Cell("CENTER", {}));
    page.Add(Cell("CENTER", esc(amount)));
    page.Add(QStringLiteral("</TR>"));
}

} // namespace

bool GenerateAbsenceReport(const ReportRequest& request, ReportContext& context)
{
    ReportRun run(request, context);
    const QString title = QStringLiteral("Absence Report");
    if (run.Html())
        run.OpenPage({QStringLiteral("<!--Written by: Kestrum -Orlanex, Inc.--------->"), true, false}, title, true);
    else
        run.OpenTable(QStringLiteral("reportDataAB.DB"), title, false);

    const ReportSettings& settings = context.settings;
    const QString blank = QStringLiteral(" ");
    int company = 0;
    const bool done = run.EachEmployee([&](const ReportEntry& entry) {
        const QString ssn = run.Field(QStringLiteral("SSN"));
        TimeCardEngine card;
        int first = 0;
        int last = 0;
        // OpenRangeWindow fills the card and the range's line bounds; false ends the whole run.
        if (!run.OpenRangeWindow(card, first, last))
            return false;
        const Absences absences =
            findAbsences(card, first, last, schedule::Parse(run.Field(QStringLiteral("Schedule"))), entry.listName);
        if (!absences.stop.isEmpty())
            return run.Stop(absences.stop);

        if (run.Html()) {
            addPageHead(run, entry.listName, ssn);
        } else {
            run.Rows().AppendFirst(entry.listName);
            if (run.ShowsSsn(ssn))
                run.Rows().AppendFirst(ssn);
            run.Rows().AppendFirst(blank);
        }
        // Minutes are summed as whole numbers and formatted only for display, for each row and
        // once for the total.
        int minutes = 0;
        for (const Absence& row : absences.rows) {
            const QString amount = settings.FormatMinutes(row.minutes);
            if (run.Html())
                addPageRow(run.Page(), row, amount);
            else
                run.Rows().Append({row.weekday, row.date, row.action, row.scheduled, row.actual, {}, amount});
            minutes += row.minutes;
        }
        const QString total = settings.FormatMinutes(minutes);
        if (run.Html()) {
            pagerows::AddEmployeeTotal(run.Page(), 7, "Total Absence: ", "CENTER", total);
        } else {
            run.Rows().AppendFirst(blank);
            run.Rows().Append({blank, {}, {}, {}, {}, QStringLiteral("Total"), total});
            run.Rows().AppendFirst(blank);
            run.Rows().AppendFirst(blank);
        }
        company += minutes;
        return true;
    });
    // A stopped run returns without a company total or a hand-over.
    if (!done)
        return false;

    const QString total = settings.FormatMinutes(company);
    if (run.Html()) {
        ReportPage& page = run.Page();
        page.Add(QStringLiteral("</TABLE></CENTER>"));
        page.Add(
            QStringLiteral(R"(<TABLE WIDTH="100%" BORDER="0"><TR BGCOLOR="FFFFFF" HEIGHT="35"><TD ALIGN="CENTER">)"));
        page.Add(QStringLiteral(R"(<FONT COLOR="#000000" SIZE="3"><B>Total Company Absence = )") + esc(total) +
                 QStringLiteral("</B></FONT></TD></TR></TABLE>"));
        page.Add(QStringLiteral("</BODY>"));
        page.Add(QStringLiteral("</HTML>"));
    } else {
        run.Rows().Append({blank, {}, {}, {}, {}, QStringLiteral("Total Company"), total});
    }
    // Both output kinds end with the hand-over under this file name.
    run.HandOver(QStringLiteral("absenceReport.html"));
    return true;
}

} // namespace kestrum
