/*
 * Builds the vacation and sick time report through one ReportRun, either as an HTML page or as
 * rows of the reportDataVS.DB table. For each employee it writes a head with the list name, an
 * optional SSN and the current vacation and sick balances. It then writes one line per VacSic
 * entry dated inside the requested range, followed by a total of those amounts in the settings'
 * hour format. The run is handed over only when EachEmployee reports completion; otherwise the
 * function returns false.
 */
#include "platform/format.h"
#include "records/employeefields.h"
#include "reports/attendancereports.h"
#include "reports/pagerows.h"
#include "timecard/punchline.h"
#include "timecard/timecard.h"
#include "timecard/timecardengine.h"

namespace kestrum {

namespace {

using pagerows::Cell;

QString esc(const QString& value) { return ReportPage::Escape(value); }

QString twoDigits(int value) { return QString::number(value).rightJustified(2, u'0'); }

// A balance text, hours then two digits of minutes, as "12:05".
QString balanceText(const QString& balance)
{
    const employee::BalanceParts parts = employee::SplitBalance(balance);
    // An empty hours part gives "0", and the minutes are padded, so hours "12" and minutes "5"
    // give "12:05".
    return (parts.hours.isEmpty() ? QStringLiteral("0") : parts.hours) + u':' + parts.minutes.rightJustified(2, u'0');
}

// An amount of hours and minutes as they stand in a line: "08:30", or "08.50" in hundredths.
QString amountText(int hours, int minutes, timecard::HourFormat format)
{
    if (format == timecard::HourFormat::Minutes)
        return twoDigits(hours) + u':' + twoDigits(minutes);
    // Direction 0 turns HHMM into hundredths, rounding up. 8 hours 30 gives "08.50", and 8 hours 1
    // minute gives "08.02".
    return timecard::ConvertHourFormat(0, twoDigits(hours) + twoDigits(minutes));
}

void addPageHead(ReportRun& run, const QString& listName, const QString& ssn, const QString& vacation,
                 const QString& sick)
{
    ReportPage& page = run.Page();
    QStringList headLines;
    // ShowsSsn decides for each value whether the SSN line appears, while both balance lines are
    // always written.
    if (run.ShowsSsn(ssn))
        headLines << esc(ssn);
    headLines << QStringLiteral("Vacation Time = ") + esc(vacation) << QStringLiteral("Sick Time = ") + esc(sick);
    pagerows::OpenEmployeeBlock(page, 4, listName, headLines);
    pagerows::AddColumnHeads(
        page, 4,
        {{"LEFT", "75", "Weekday"}, {"CENTER", "100", "Date"}, {"CENTER", "100", "Type"}, {"RIGHT", "", "Amount"}});
}

} // namespace

bool GenerateVacationSickReport(const ReportRequest& request, ReportContext& context)
{
    ReportRun run(request, context);
    const QString title = QStringLiteral("Vacation/Sick Time Report");
    // HTML output opens a page, otherwise rows go to the table; every later write branches the
    // same way on run.Html().
    if (run.Html())
        run.OpenPage({QStringLiteral("<!--Written by: Kestrum www.kestrum.example --------->"), false, false}, title,
                     true);
    else
        run.OpenTable(QStringLiteral("reportDataVS.DB"), title, false);

    const timecard::HourFormat format = context.settings.HourFormat;
    const QString blank = QStringLiteral(" ");
    const bool done = run.EachEmployee([&](const ReportEntry& entry) {
        const QString ssn = run.Field(QStringLiteral("SSN"));
        const QString vacation = balanceText(run.Field(QStringLiteral("Vacation")));
        const QString sick = balanceText(run.Field(QStringLiteral("Sick")));
        if (run.Html()) {
            addPageHead(run, entry.listName, ssn, vacation, sick);
        } else {
            run.Rows().AppendFirst(entry.listName);
            if (run.ShowsSsn(ssn))
                run.Rows().AppendFirst(ssn);
            run.Rows().AppendFirst(QStringLiteral("Vacation Time: ") + vacation);
            run.Rows().AppendFirst(QStringLiteral("Sick Time: ") + sick);
            run.Rows().AppendFirst(blank);
        }

        int hours = 0;
        int minutes = 0;
        // Entries are read only up to the first empty line, and anything after it is ignored.
        for (const QString& line : TimeCardEngine::SplitLines(run.Field(QStringLiteral("VacSic")))) {
            if (line.isEmpty())
                break;
            // The MMDDYYYY at positions 5 to 12 is rearranged into YYYYMMDD for comparison with
            // the range keys as plain text. For example, a date of "03152024" becomes "20240315".
            const QString compact = line.mid(9, 4) + line.mid(5, 2) + line.mid(7, 2);
            if (compact < request.range.firstKey || compact > request.range.lastKey)
                continue;
            const QString date = punchline::SlashDateOf(line);
            const QString weekday = timecard::WeekdayName(date);
            // Booked lines are lower case; an upper-case "V" is vacation all the same.
            const QString type = line[0].toUpper() == u'V' ? QStringLiteral("Vacation") : QStringLiteral("Sick");
            // Characters 1-2 hold the entry's hours and 3-4 its minutes. Hours and minutes are
            // summed separately and only combined into one figure for the total.
            const int lineHours = format::StrToInt(line.mid(1, 2));
            const int lineMinutes = format::StrToInt(line.mid(3, 2));
            hours += lineHours;
            minutes += lineMinutes;
            const QString amount = amountText(lineHours, lineMinutes, format);
            if (run.Html()) {
                ReportPage& page = run.Page();
                page.Add(pagerows::DataRow());
                page.Add(Cell("LEFT", esc(weekday)));
                page.Add(Cell("CENTER", esc(date)));
                page.Add(Cell("CENTER", type));
                page.Add(Cell("RIGHT", esc(amount)));
                page.Add(QStringLiteral("</TR>"));
            } else {
                run.Rows().Append({weekday, date, type, amount});
            }
        }

        // Surplus minutes carry into hours here. For example, 3:45 plus 2:30 sums to 5 hours 75
        // minutes, which is 375 minutes, shown as "06:15".
        const QString total = timecard::FormatMinutes(hours * 60 + minutes, format);
        if (run.Html()) {
            pagerows::AddEmployeeTotal(run.Page(), 4, "Total Time Used: ", "RIGHT", total);
        } else {
            run.Rows().AppendFirst(blank);
            // The total row leaves the date column empty and puts its label in the type column.
            run.Rows().Append({blank, {}, QStringLiteral("Total"), total});
            run.Rows().AppendFirst(blank);
            run.Rows().AppendFirst(blank);
        }
        return true;
    });
    if (!done)
        return false;
    // Each employee's block stays open: the page ends after the last one.
    run.HandOver(QStringLiteral("vacReport.html"));
    return true;
}

} // namespace kestrum
