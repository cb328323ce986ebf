/*
 * Builds the overtime report by running the summary payroll walk for each employee with a sink
 * that drops the punch and day rows, so only each summary is used. The page form gets a heading of
 * rounding line and column heads, one row per employee, then the company total with its note. The
 * table form gets one row per employee, a blank row and a total row. The company total adds each
 * employee's overtime minutes and is formatted once at the end. Nothing is handed over when an
 * employee's walk stops.
 */
#include "reports/attendancereports.h"
#include "reports/pagerows.h"
#include "reports/payrollreports.h"

namespace kestrum {

namespace {

QString esc(const QString& value) { return ReportPage::Escape(value); }

// Cell openings shared by the name and SSN columns of the heading and of every row.
const QLatin1String wideCell(R"(<TD ALIGN="LEFT" VALIGN="TOP" WIDTH="200">)");
const QLatin1String arial(R"(<FONT FACE="ARIAL" COLOR="#000000" SIZE="2">)");

void addPageHeading(ReportRun& run)
{
    ReportPage& page = run.Page();
    const ReportSettings& settings = run.Context().settings;
    // The rounding line appears only while rounding is on, naming the request's caption and the
    // rounding minutes.
    if (settings.RoundingOn()) {
        page.Add(QStringLiteral(R"(<TR BGCOLOR="FFFFFF" HEIGHT="15"><TD ALIGN="CENTER" COLSPAN="3">)"));
        page.Add(QStringLiteral(R"(<FONT COLOR="#000000" SIZE="3">* All hours )") + esc(run.Request().roundingCaption) +
                 u' ' + QString::number(settings.RoundingMinutes) + QStringLiteral(" mins</FONT></TD></TR>"));
    }
    page.Add(QStringLiteral(R"(<TR HEIGHT="30"><TD COLSPAN="3">&nbsp;</TD></TR>)"));
    page.Add(QStringLiteral("<TR>") + wideCell + arial + QStringLiteral("<B>Name</B></FONT></TD>"));
    page.Add(wideCell + arial + QStringLiteral("<B>SSN</B></FONT></TD>"));
    page.Add(QStringLiteral(R"(<TD ALIGN="RIGHT" VALIGN="TOP">)") + arial +
             QStringLiteral("<B>Overtime</B></FONT></TD></TR>"));
    // The rule ends the heading's table; the employee rows go into a new table 60% wide.
    page.Add(QStringLiteral(R"(<TR HEIGHT="25"><TD COLSPAN="3"><HR COLOR="#000000"></TD></TR></TABLE></CENTER>)"));
    page.Add(QStringLiteral("<CENTER>"));
    page.Add(QStringLiteral(
        R"(<TABLE WIDTH="60%" BORDER="0" BORDERCOLOR="#000000"CELLPADDING="0" CELLSPACING="0" VALIGN="TOP">)"));
    page.Add(QStringLiteral(R"(<TR HEIGHT="15"><TD></TD></TR>)"));
}

void addPageRow(ReportPage& page, const QString& listName, const QString& ssn, const QString& overtime)
{
    page.Add(QStringLiteral(R"(<TR BGCOLOR="#FFFFFF" VALIGN="TOP">)"));
    page.Add(wideCell + arial + esc(listName) + QStringLiteral("</FONT></TD>"));
    // An SSN that is not to be shown arrives empty and leaves the cell blank.
    page.Add(ssn.isEmpty() ? wideCell + QStringLiteral("</TD>")
                           : wideCell + arial + esc(ssn) + QStringLiteral("</FONT></TD>"));
    page.Add(QStringLiteral(R"(<TD ALIGN="RIGHT"><FONT FACE="Tahoma" COLOR="#000000" SIZE="2"><B>)") + esc(overtime) +
             QStringLiteral("</B></FONT></TD></TR>"));
    page.Add(QStringLiteral(R"(<TR HEIGHT="100%"><TD COLSPAN="3"></TD></TR>)"));
}

} // namespace

bool GenerateOvertimeReport(const ReportRequest& request, ReportContext& context)
{
    // The overtime of the summary payroll walk: a pair that opens the range counts from 12:00 AM of its day, and
    // vacation/sick time never becomes overtime.
    PayrollOptions options = PayrollOptionsFor(PayrollVariant::Summary, request, context);
    // Without gross pay the walk computes no pay amounts, which this report has no column for.
    options.grossPay = false;
    PayrollWalk walk(options);

    ReportRun run(request, context);
    const QString title = QStringLiteral("Overtime Report");
    if (run.Html()) {
        run.OpenPage({QStringLiteral("<!--Written by: Kestrum -Orlanex, Inc.--------->"), true, true}, title, false);
        addPageHeading(run);
    } else {
        run.OpenTable(QStringLiteral("reportDataOT.DB"), title, true);
    }

    // The base sink's row methods do nothing, so the walk's punch and day rows are dropped here.
    PayrollSink noRows;
    int company = 0;
    const bool done = run.EachEmployee([&](const ReportEntry& entry) {
        const QString ssn = run.Field(QStringLiteral("SSN"));
        const PayrollEmployee employee{
            entry.listName, run.Field(QStringLiteral("Data")), run.Field(QStringLiteral("VacSic")), {}, {}};
        const PayrollWalk::Result result = walk.Run(employee, noRows);
        // A stopped walk shows its message through run.Stop, whose result ends the loop over
        // employees.
        if (result.stop != PayrollWalk::Stop::None)
            return run.Stop(result.message);
        const QString shownSsn = run.ShowsSsn(ssn) ? ssn : QString();
        if (run.Html())
            addPageRow(run.Page(), entry.listName, shownSsn, result.summary.Overtime);
        else
            run.Rows().Append({entry.listName, shownSsn, result.summary.Overtime});
        // The minutes are added even when the shown overtime is N/A.
        company += result.summary.overtime;
        return true;
    });
    if (!done)
        return false;

    const QString total = context.settings.FormatMinutes(company);
    if (run.Html()) {
        ReportPage& page = run.Page();
        page.Add(pagerows::Gap());
        page.Add(QStringLiteral(R"(<TR><TD COLSPAN="3"><HR COLOR="#000000"></TD></TR></TABLE></CENTER>)"));
        // The note about whole weeks appears only when overtime could not be shown.
        pagerows::AddCompanyTotal(page, "Total Company Overtime", total, !options.OvertimeShown());
    } else {
        // A blank row, then the total row with its label in the SSN column and its value in the
        // overtime column.
        run.Rows().AppendFirst(QStringLiteral(" "));
        run.Rows().Append({{}, QStringLiteral("Total"), total});
    }
    run.HandOver(QStringLiteral("otReport.html"));
    return true;
}

} // namespace kestrum
