/*
 * Writes the detailed and summary payroll reports, each as an HTML page or as rows of a report
 * table. runPayroll runs the payroll walk once per employee and drives a PayrollWriter in a fixed
 * order: Open once, then for each employee EmployeeHead, the walk's punch and day rows and
 * EmployeeSummary, then End with the company total and HandOver. The page writers add markup to
 * the run's page; the table writers append rows to the run's table. A stop in any employee's walk
 * ends the report before End, so nothing is handed over.
 */
#include "reports/payrollreports.h"

#include "reports/pagerows.h"
#include "reports/payrollwalk.h"

#include <optional>

namespace kestrum {

namespace {

QString esc(const QString& value) { return ReportPage::Escape(value); }

using pagerows::Bold;
using pagerows::Cell;
using pagerows::DataRow;
using pagerows::EmployeeTable;
using pagerows::Gap;
using pagerows::Rule;
using pagerows::Spacer;

// A right-aligned Tahoma cell; open replaces the cell's opening tag, as the hour lines do to set
// column spans.
QString tahoma(const QString& value, const char* open = R"(<TD ALIGN="RIGHT">)")
{
    return QLatin1String(open) + QLatin1String(R"(<FONT FACE="Tahoma" COLOR="#000000" SIZE="2">)") + value +
           QStringLiteral("</FONT></TD>");
}

const PageHeadStyle payrollHead{QStringLiteral("<!--Written by: Kestrum -Orlanex, Inc.--------->"), true, false};

// Writes one report's rows as the walk produces them, and what comes before and after each employee.
class PayrollWriter : public PayrollSink {
public:
    // The writer keeps a reference to the run, so it must not outlive it; every method adds to the
    // run's page or table.
    explicit PayrollWriter(ReportRun& run) : run_(run) {}
    // Called once, before the first employee, to open the page or table.
    virtual void Open() = 0;
    // Called before each employee's walk; only the detailed writers show anything here.
    virtual void EmployeeHead(const QString& /*listName*/, const QString& /*ssn*/) {}
    // Called after a walk that did not stop, with the summary and the wage texts as read from the
    // record.
    virtual void EmployeeSummary(const QString& listName, const QString& ssn, const PayrollSummary& summary,
                                 const QString& wage, const QString& overtimeWage) = 0;
    // Called once after every employee, with the formatted company total and whether the
    // whole-weeks note is due.
    virtual void End(const QString& companyTotal, bool overtimeNote) = 0;

protected:
    // The head of a payroll page; its table ends with the range line, or with the rounding line.
    void OpenPayrollPage(const QString& title)
    {
        const ReportSettings& settings = run_.Context().settings;
        // The head ends its table after the range line only when no rounding line follows;
        // otherwise the rounding row below ends it.
        run_.OpenPage(payrollHead, title, !settings.RoundingOn());
        if (settings.RoundingOn()) {
            ReportPage& page = run_.Page();
            page.Add(QStringLiteral(R"(<TR BGCOLOR="FFFFFF" HEIGHT="15"><TD ALIGN="CENTER">)"));
            page.Add(QStringLiteral(R"(<FONT COLOR="#000000" SIZE="3">* All hours )") +
                     esc(run_.Request().roundingCaption) + u' ' + QString::number(settings.RoundingMinutes) +
                     QStringLiteral(" mins</FONT></TD></TR></TABLE>"));
        }
    }

    void EndPayrollPage(const QString& companyTotal, bool overtimeNote)
    {
        ReportPage& page = run_.Page();
        // Closes the table the last rows went into before the company total's own table.
        page.Add(QStringLiteral("</TABLE></CENTER>"));
        pagerows::AddCompanyTotal(page, "Total Company Hours", companyTotal, overtimeNote);
    }

    ReportRun& run_;
};

// The detailed page: a block of seven columns per employee, with a row per punch, a total row per
// day and the summary at the foot.
class DetailedPage : public PayrollWriter {
public:
    using PayrollWriter::PayrollWriter;

    void Open() override { OpenPayrollPage(QStringLiteral("Payroll Report")); }

    void EmployeeHead(const QString& listName, const QString& ssn) override
    {
        ReportPage& page = run_.Page();
        // The SSN is escaped here because OpenEmployeeBlock puts head lines in as markup; without
        // a shown SSN the block has only the name row.
        pagerows::OpenEmployeeBlock(page, 7, listName, run_.ShowsSsn(ssn) ? QStringList{esc(ssn)} : QStringList());
        // The seven heads match the seven cells of every punch, day and summary row.
        pagerows::AddColumnHeads(page, 7,
                                 {{"LEFT", "75", "Weekday"},
                                  {"CENTER", "100", "Date"},
                                  {"CENTER", "100", "Time"},
                                  {"CENTER", "50", "Action"},
                                  {"CENTER", "100", "Breaks"},
                                  {"CENTER", "100", "Notes"},
                                  {"RIGHT", "75", "Hours"}});
    }

    void InRow(const PunchRow& in, bool open) override
    {
        // An in-punch that is the last line of the range has no out-punch, and is shown in red.
        punchRow(in, QStringLiteral("<i>In</i>"), std::nullopt,
                 open ? QStringLiteral("#FF0000") : QStringLiteral("#000000"));
    }
    // The page shows the in-punch the opening pair is counted from, which may lie before the
    // range; DetailedTable shows 12:00 AM of the out-punch's day instead.
    void OpeningRow(const PunchRow& inPunch, const PunchRow&) override
    {
        punchRow(inPunch, QStringLiteral("<i>In</i>"), std::nullopt, QStringLiteral("#000000"));
    }
    void OutRow(const PunchRow& out, const QString& hours) override
    {
        punchRow(out, QStringLiteral("<i>Out</i>"), hours, QStringLiteral("#000000"));
    }
    void DayRow(const PayrollDay& day) override
    {
        ReportPage& page = run_.Page();
        page.Add(DataRow());
        page.Add(Cell("LEFT", Bold(esc(day.weekday))));
        page.Add(Cell("CENTER", Bold(esc(day.date))));
        page.Add(Cell("CENTER", {}));
        page.Add(Cell("CENTER", QStringLiteral("<B>Total</B>")));
        page.Add(Cell("CENTER", esc(day.breaks), QStringLiteral("#000000"), "TIMES NEW ROMAN"));
        page.Add(Cell("CENTER", esc(day.notes)));
        page.Add(Cell("RIGHT", Bold(esc(day.hours))));
        page.Add(QStringLiteral("</TR>"));
        page.Add(Spacer(7));
    }

    // With gross pay, a nested table of hours, rate and pay per kind; without it, three hour lines
    // and the period total. Either way the block ends with a gap and the rule.
    void EmployeeSummary(const QString&, const QString&, const PayrollSummary& s, const QString& wage,
                         const QString& overtimeWage) override
    {
        ReportPage& page = run_.Page();
        const QLatin1String summaryRow(R"(<TR BGCOLOR="#FFFFFF" VALIGN="BOTTOM">)");
        if (s.pay) {
            page.Add(summaryRow);
            // The pay table sits in one cell spanning all seven columns, right-aligned and 375
            // wide.
            page.Add(QStringLiteral(R"(<TD COLSPAN="7" ALIGN="RIGHT"><TABLE WIDTH="375">)"));
            page.Add(summaryRow + QStringLiteral(R"(<TD ALIGN="RIGHT"></TD>)"));
            page.Add(tahoma(QStringLiteral("Hours")));
            page.Add(tahoma(QStringLiteral("Rate")));
            page.Add(tahoma(QStringLiteral("Gross Pay")));
            page.Add(summaryRow +
                     QStringLiteral(R"(<TD ALIGN="RIGHT" COLSPAN="4"><HR WIDTH="100%" COLOR="#000000"></TD></TR>)"));
            // The references bind to the summary's strings and the wage arguments, which outlive
            // the loop; vacation/sick time is paid at the regular wage, as Summarise computes it.
            const struct {
                const char* label;
                const QString& hours;
                const QString& rate;
                const QString& pay;
            } lines[] = {{"Regular:", s.Regular, wage, s.pay->regular},
                         {"Overtime:", s.Overtime, overtimeWage, s.pay->overtime},
                         {"Vac/Sick:", s.VacSick, wage, s.pay->vacSick}};
            for (const auto& line : lines) {
                page.Add(summaryRow + tahoma(QLatin1String(line.label)));
                page.Add(tahoma(esc(line.hours)));
                page.Add(tahoma(QStringLiteral("$ ") + esc(line.rate)));
                page.Add(tahoma(esc(line.pay)) + QStringLiteral("</TR>"));
            }
            // The total row leaves the hours and rate cells empty.
            page.Add(QStringLiteral(R"(<TR HEIGHT="25" BGCOLOR="#FFFFFF" VALIGN="BOTTOM">)") +
                     tahoma(QStringLiteral("<B>Total:</B>")));
            page.Add(tahoma({}));
            page.Add(tahoma({}));
            page.Add(tahoma(QStringLiteral("<b>") + esc(s.pay->total) + QStringLiteral("</b>")) +
                     QStringLiteral("</TR>"));
            page.Add(QStringLiteral("</TABLE>"));
        } else {
            // Each line's label spans five columns and its hours two, filling the seven.
            const struct {
                const char* label;
                const QString& hours;
            } lines[] = {
                {"Regular Hours: ", s.Regular}, {"Overtime Hours: ", s.Overtime}, {"Vac/Sick Hours: ", s.VacSick}};
            for (const auto& line : lines) {
                page.Add(summaryRow + tahoma(QLatin1String(line.label), R"(<TD COLSPAN="5" ALIGN="RIGHT">)"));
                page.Add(tahoma(esc(line.hours), R"(<TD ALIGN="RIGHT" COLSPAN="2">)") + QStringLiteral("</TR>"));
            }
            page.Add(QStringLiteral(R"(<TR HEIGHT="25" BGCOLOR="#FFFFFF" VALIGN="BOTTOM">)") +
                     tahoma(QStringLiteral("<B>Total Pay Period: </B>"), R"(<TD COLSPAN="5" ALIGN="RIGHT">)"));
            page.Add(tahoma(Bold(esc(s.Total)), R"(<TD ALIGN="RIGHT" COLSPAN="2">)") + QStringLiteral("</TR>"));
        }
        page.Add(Gap());
        page.Add(Rule(7));
    }

    void End(const QString& companyTotal, bool overtimeNote) override { EndPayrollPage(companyTotal, overtimeNote); }

private:
    // An in row (no hours) or an out row.
    void punchRow(const PunchRow& punch, const QString& action, const std::optional<QString>& hours,
                  const QString& colour)
    {
        // In rows pass no hours and leave the last cell empty; out rows put the pair's hours
        // there.
        ReportPage& page = run_.Page();
        page.Add(DataRow());
        page.Add(Cell("LEFT", esc(punch.weekday), colour));
        page.Add(Cell("CENTER", esc(punch.date), colour));
        page.Add(Cell("CENTER", esc(punch.time), colour));
        page.Add(Cell("CENTER", action, colour));
        // The breaks cell is empty either way; only its face differs between out and in rows.
        page.Add(hours ? Cell("CENTER", {}, colour, "TIMES NEW ROMAN") : Cell("CENTER", {}, colour));
        page.Add(Cell("CENTER", {}, colour));
        page.Add(Cell("RIGHT", hours ? esc(*hours) : QString(), colour));
        page.Add(QStringLiteral("</TR>"));
    }
};

// The detailed table: rows in the column order weekday, date, time, action, breaks, notes, hours,
// with blank rows between days and employees.
class DetailedTable : public PayrollWriter {
public:
    using PayrollWriter::PayrollWriter;

    void Open() override { run_.OpenTable(QStringLiteral("reportData.DB"), QStringLiteral("Payroll Report"), true); }

    void EmployeeHead(const QString& listName, const QString& ssn) override
    {
        // The name and, when shown, the SSN each get a row of their own, then a blank row.
        run_.Rows().AppendFirst(listName);
        if (run_.ShowsSsn(ssn))
            run_.Rows().AppendFirst(ssn);
        blank();
    }
    void InRow(const PunchRow& in, bool) override
    {
        run_.Rows().Append({in.weekday, in.date, in.time, QStringLiteral("In")});
    }
    void OpeningRow(const PunchRow&, const PunchRow& fromMidnight) override
    {
        // The table's opening in row is 12:00 AM of the out-punch's day even when the pair was
        // counted from an earlier in-punch.
        run_.Rows().Append({fromMidnight.weekday, fromMidnight.date, fromMidnight.time, QStringLiteral("In")});
    }
    void OutRow(const PunchRow& out, const QString& hours) override
    {
        run_.Rows().Append({out.weekday, out.date, out.time, QStringLiteral("Out"), {}, {}, hours});
    }
    void DayRow(const PayrollDay& day) override
    {
        run_.Rows().Append({day.weekday, day.date, {}, QStringLiteral("Total"), day.breaks, day.notes, day.hours});
        blank();
    }
    // Four rows: Regular, Overtime, Vac/Sick and Total. With pay the label moves to the breaks
    // column so hours and pay take the last two; without it the label takes the notes column and
    // the hours the last.
    void EmployeeSummary(const QString&, const QString&, const PayrollSummary& s, const QString&,
                         const QString&) override
    {
        blank();
        const QString labels[] = {QStringLiteral("Regular"), QStringLiteral("Overtime"), QStringLiteral("Vac/Sick"),
                                  QStringLiteral("Total")};
        const QString hours[] = {s.Regular, s.Overtime, s.VacSick, s.Total};
        for (int i = 0; i < 4; ++i) {
            if (s.pay) {
                const QString pay[] = {s.pay->regular, s.pay->overtime, s.pay->vacSick, s.pay->total};
                run_.Rows().Append({{}, {}, {}, {}, labels[i], hours[i], pay[i]});
            } else {
                run_.Rows().Append({{}, {}, {}, {}, {}, labels[i], hours[i]});
            }
        }
        // Two blank rows end the employee.
        blank();
        blank();
    }
    void End(const QString& companyTotal, bool) override
    {
        run_.Rows().Append({{}, {}, {}, {}, {}, QStringLiteral("Total Company"), companyTotal});
    }

private:
    // A row holding a single blank in its first column.
    void blank() { run_.Rows().AppendFirst(QStringLiteral(" ")); }
};

// The summary page: every employee in one table, opened by Open and closed by End, with a line of
// hours and under it a line of pay.
class SummaryPage : public PayrollWriter {
public:
    using PayrollWriter::PayrollWriter;

    void Open() override
    {
        OpenPayrollPage(QStringLiteral("Summary Payroll Report"));
        ReportPage& page = run_.Page();
        page.Add(QStringLiteral("<CENTER>"));
        page.Add(EmployeeTable());
        page.Add(Gap());
        // The sixth column has no head and a width of *, as a filler.
        pagerows::AddColumnHeads(page, 7,
                                 {{"LEFT", "150", "Name"},
                                  {"CENTER", "100", "SSN"},
                                  {"CENTER", "125", "Vacation/Sick"},
                                  {"CENTER", "75", "Overtime"},
                                  {"CENTER", "75", "Regular"},
                                  {"CENTER", "*", ""},
                                  {"RIGHT", "75", "Total"}});
    }

    void EmployeeSummary(const QString& listName, const QString& ssn, const PayrollSummary& s, const QString&,
                         const QString&) override
    {
        // Name and SSN are escaped here because line puts them in as given; the hours are escaped
        // inside line.
        line(esc(listName), run_.ShowsSsn(ssn) ? esc(ssn) : QString(), s.VacSick, s.Overtime, s.Regular, s.Total);
        if (s.pay)
            line({}, {}, s.pay->vacSick, s.pay->overtime, s.pay->regular, s.pay->total);
        run_.Page().Add(Spacer(7));
    }

    void End(const QString& companyTotal, bool overtimeNote) override { EndPayrollPage(companyTotal, overtimeNote); }

private:
    void line(const QString& name, const QString& ssn, const QString& vacSick, const QString& overtime,
              const QString& regular, const QString& total)
    {
        ReportPage& page = run_.Page();
        page.Add(DataRow());
        page.Add(Cell("LEFT", name));
        page.Add(Cell("CENTER", ssn));
        page.Add(Cell("CENTER", esc(vacSick)));
        page.Add(Cell("CENTER", esc(overtime)));
        page.Add(Cell("CENTER", esc(regular)));
        page.Add(Cell("CENTER", {}));
        page.Add(Cell("RIGHT", Bold(esc(total))));
        page.Add(QStringLiteral("</TR>"));
    }
};

// The summary table: one row per employee in the page's column order, a pay row under it when pay
// was computed, and a blank row after.
class SummaryTable : public PayrollWriter {
public:
    using PayrollWriter::PayrollWriter;

    void Open() override
    {
        run_.OpenTable(QStringLiteral("reportDataS.DB"), QStringLiteral("Summary Payroll Report"), true);
    }
    void EmployeeSummary(const QString& listName, const QString& ssn, const PayrollSummary& s, const QString&,
                         const QString&) override
    {
        run_.Rows().Append(
            {listName, run_.ShowsSsn(ssn) ? ssn : QString(), s.VacSick, s.Overtime, s.Regular, {}, s.Total});
        if (s.pay)
            run_.Rows().Append({{}, {}, s.pay->vacSick, s.pay->overtime, s.pay->regular, {}, s.pay->total});
        run_.Rows().AppendFirst(QStringLiteral(" "));
    }
    void End(const QString& companyTotal, bool) override
    {
        run_.Rows().Append({{}, {}, {}, {}, {}, QStringLiteral("Total Company"), companyTotal});
    }
};

// One walk object serves every employee; its Run resets the engine's state for each.
bool runPayroll(ReportRun& run, PayrollVariant variant, PayrollWriter& writer, const QString& pageFileName)
{
    const PayrollOptions options = PayrollOptionsFor(variant, run.Request(), run.Context());
    PayrollWalk walk(options);

    writer.Open();
    int company = 0;
    const bool done = run.EachEmployee([&](const ReportEntry& entry) {
        const PayrollEmployee employee{entry.listName, run.Field(QStringLiteral("Data")),
                                       run.Field(QStringLiteral("VacSic")), run.Field(QStringLiteral("Wage")),
                                       run.Field(QStringLiteral("OWage"))};
        const QString ssn = run.Field(QStringLiteral("SSN"));
        // The head comes first so the walk's punch and day rows land under it.
        writer.EmployeeHead(entry.listName, ssn);
        const PayrollWalk::Result result = walk.Run(employee, writer);
        if (result.stop != PayrollWalk::Stop::None)
            return run.Stop(result.message);
        writer.EmployeeSummary(entry.listName, ssn, result.summary, employee.wage, employee.overtimeWage);
        // The company total adds each employee's total minutes, breaks already taken off.
        company += result.summary.total;
        return true;
    });
    if (!done)
        return false;
    // The note is due when the basis is "40" but the range is not whole weeks.
    writer.End(run.Context().settings.FormatMinutes(company), !options.OvertimeShown());
    run.HandOver(pageFileName);
    return true;
}

} // namespace

PayrollOptions PayrollOptionsFor(PayrollVariant variant, const ReportRequest& request, const ReportContext& context)
{
    PayrollOptions options;
    options.variant = variant;
    options.range = request.range;
    options.settings = context.settings;
    options.overtimeBasis = context.overtimeBasis;
    options.breakOn = request.breakOn;
    // An empty break text becomes "0", so the day's breaks column never shows a bare minus sign.
    options.breakText = request.breakText.isEmpty() ? QStringLiteral("0") : request.breakText;
    options.grossPay = request.grossPay;
    return options;
}

// Both forms hand over Report.html; the table form's writer opens reportData.DB.
bool GeneratePayrollReport(const ReportRequest& request, ReportContext& context)
{
    ReportRun run(request, context);
    if (run.Html()) {
        DetailedPage writer(run);
        return runPayroll(run, PayrollVariant::Detailed, writer, QStringLiteral("Report.html"));
    }
    DetailedTable writer(run);
    return runPayroll(run, PayrollVariant::Detailed, writer, QStringLiteral("Report.html"));
}

// Outside the detailed variant, an opening out-punch counts from 12:00 AM of its own day.
bool GenerateSummaryPayrollReport(const ReportRequest& request, ReportContext& context)
{
    ReportRun run(request, context);
    if (run.Html()) {
        SummaryPage writer(run);
        return runPayroll(run, PayrollVariant::Summary, writer, QStringLiteral("Report.html"));
    }
    SummaryTable writer(run);
    return runPayroll(run, PayrollVariant::Summary, writer, QStringLiteral("Report.html"));
}

} // namespace kestrum
