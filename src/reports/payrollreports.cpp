#include "reports/payrollreports.h"

#include "reports/payrollwalk.h"

#include <optional>

namespace kestrum {

namespace {

QString esc(const QString& value) { return ReportPage::Escape(value); }

const QLatin1String cellEnd("</FONT></TD>");
const QLatin1String
    spacer(R"(<TR BGCOLOR="#FFFFFF" HEIGHT="7"><TD COLSPAN="7" ALIGN="CENTER" VALIGN="LEFT">&nbsp</TD></TR>)");
const QLatin1String rule(
    R"(<TR BGCOLOR="#FFFFFF" HEIGHT="5"><TD COLSPAN="7" ALIGN="CENTER" VALIGN="LEFT"><HR COLOR="BLACK"></TD></TR>)");
const QLatin1String employeeTable(
    R"(<TABLE WIDTH="600" BORDER="0" BORDERCOLOR="#FFFFFF"CELLPADDING="0" CELLSPACING="1" VALIGN="TOP">)");
const QLatin1String gap(R"(<TR HEIGHT="25"><TD></TD></TR>)");
const QLatin1String rowStart(R"(<TR HEIGHT="15" BGCOLOR="#FFFFFF">)");

// A data cell: align is LEFT, CENTER or RIGHT; the face ARIAL or TIMES NEW ROMAN.
QString cell(const char* align, const QString& value, const QString& colour = QStringLiteral("#000000"),
             const char* face = "ARIAL")
{
    return QLatin1String(R"(<TD ALIGN=")") + QLatin1String(align) + QLatin1String(R"(" VALIGN="CENTER"><FONT FACE=")") +
           QLatin1String(face) + QLatin1String(R"(" COLOR=")") + colour + QLatin1String(R"(" SIZE="2">)") + value +
           cellEnd;
}

QString bold(const QString& value) { return QStringLiteral("<B>") + value + QStringLiteral("</B>"); }

struct ColumnHead {
    const char* align;
    const char* width;
    const char* caption;
};

// The row of column heads, then the spacer row.
void addColumnHeads(ReportPage& page, std::initializer_list<ColumnHead> heads)
{
    page.Add(QStringLiteral(R"(<TR HEIGHT="15" BGCOLOR="#FFFFFF" VALIGN="TOP">)"));
    for (const ColumnHead& head : heads) {
        page.Add(QLatin1String(R"(<TD ALIGN=")") + QLatin1String(head.align) + QLatin1String(R"(" WIDTH=")") +
                 QLatin1String(head.width) + QLatin1String(R"("><FONT FACE="ARIAL" COLOR="#000000" SIZE="2">)") +
                 (*head.caption ? bold(QLatin1String(head.caption)) : QString()) + cellEnd);
    }
    page.Add(QStringLiteral("</TR>"));
    page.Add(spacer);
}

QString tahoma(const QString& value, const char* open = R"(<TD ALIGN="RIGHT">)")
{
    return QLatin1String(open) + QLatin1String(R"(<FONT FACE="Tahoma" COLOR="#000000" SIZE="2">)") + value + cellEnd;
}

const PageHeadStyle payrollHead{QStringLiteral("<!--Written by: Kestrum -Orlanex, Inc.--------->"), true, false};

// Writes one report's rows as the walk produces them, and what comes before and after each employee.
class PayrollWriter : public PayrollSink {
public:
    explicit PayrollWriter(ReportRun& run) : run_(run) {}
    virtual void Open() = 0;
    virtual void EmployeeHead(const QString& /*listName*/, const QString& /*ssn*/) {}
    virtual void EmployeeSummary(const QString& listName, const QString& ssn, const PayrollSummary& summary,
                                 const QString& wage, const QString& overtimeWage) = 0;
    virtual void End(const QString& companyTotal, bool overtimeNote) = 0;

protected:
    // The head of a payroll page; its table ends with the range line, or with the rounding line.
    void OpenPayrollPage(const QString& title)
    {
        const ReportSettings& settings = run_.Context().settings;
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
        page.Add(QStringLiteral("</TABLE></CENTER>"));
        page.Add(QStringLiteral(R"(<TABLE WIDTH="100%" BORDER="0">)"));
        if (overtimeNote) {
            page.Add(QStringLiteral(R"(<TR BGCOLOR="FFFFFF" HEIGHT="15"><TD ALIGN="CENTER">)"));
            page.Add(QStringLiteral(R"(<FONT COLOR="#000000" SIZE="3"><i>(Overtime can not be displayed unless )"
                                    R"(reporting in weekly increments.)</i></FONT></TD></TR>)"));
        }
        page.Add(QStringLiteral(R"(<TR BGCOLOR="FFFFFF" HEIGHT="35"><TD ALIGN="CENTER"><FONT COLOR="#000000" )"
                                R"(SIZE="3"><B>Total Company Hours = )") +
                 esc(companyTotal) + QStringLiteral("</B></FONT></TD></TR></TABLE>"));
        page.Add(QStringLiteral("</BODY>"));
        page.Add(QStringLiteral("</HTML>"));
    }

    ReportRun& run_;
};

class DetailedPage : public PayrollWriter {
public:
    using PayrollWriter::PayrollWriter;

    void Open() override { OpenPayrollPage(QStringLiteral("Payroll Report")); }

    void EmployeeHead(const QString& listName, const QString& ssn) override
    {
        ReportPage& page = run_.Page();
        page.Add(QStringLiteral("<CENTER>"));
        page.Add(employeeTable);
        page.Add(gap);
        page.Add(QStringLiteral(R"(<TR BGCOLOR="#FFFFFF" HEIGHT="15">)"));
        page.Add(QStringLiteral(R"(<TD COLSPAN="7" ALIGN="LEFT" VALIGN="TOP"><FONT FACE="ARIAL" COLOR="#000000" )"
                                R"(SIZE="2"><B>)") +
                 esc(listName) + QStringLiteral("</B></FONT></TD>"));
        page.Add(QStringLiteral("</TR>"));
        if (run_.ShowsSsn(ssn)) {
            page.Add(QStringLiteral(R"(<TR BGCOLOR="#FFFFFF" HEIGHT="15"><TD COLSPAN="7" ALIGN="LEFT" VALIGN="TOP">)"
                                    R"(<FONT FACE="ARIAL" COLOR="#000000" SIZE="2"><B>)") +
                     esc(ssn) + QStringLiteral("</B></FONT></TD></TR>"));
        }
        page.Add(rule);
        addColumnHeads(page, {{"LEFT", "75", "Weekday"},
                              {"CENTER", "100", "Date"},
                              {"CENTER", "100", "Time"},
                              {"CENTER", "50", "Action"},
                              {"CENTER", "100", "Breaks"},
                              {"CENTER", "100", "Notes"},
                              {"RIGHT", "75", "Hours"}});
    }

    void InRow(const PunchRow& in, bool open) override
    {
        punchRow(in, QStringLiteral("<i>In</i>"), std::nullopt,
                 open ? QStringLiteral("#FF0000") : QStringLiteral("#000000"));
    }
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
        page.Add(rowStart);
        page.Add(cell("LEFT", bold(esc(day.weekday))));
        page.Add(cell("CENTER", bold(esc(day.date))));
        page.Add(cell("CENTER", {}));
        page.Add(cell("CENTER", QStringLiteral("<B>Total</B>")));
        page.Add(cell("CENTER", esc(day.breaks), QStringLiteral("#000000"), "TIMES NEW ROMAN"));
        page.Add(cell("CENTER", esc(day.notes)));
        page.Add(cell("RIGHT", bold(esc(day.hours))));
        page.Add(QStringLiteral("</TR>"));
        page.Add(spacer);
    }

    void EmployeeSummary(const QString&, const QString&, const PayrollSummary& s, const QString& wage,
                         const QString& overtimeWage) override
    {
        ReportPage& page = run_.Page();
        const QLatin1String summaryRow(R"(<TR BGCOLOR="#FFFFFF" VALIGN="BOTTOM">)");
        if (s.pay) {
            page.Add(summaryRow);
            page.Add(QStringLiteral(R"(<TD COLSPAN="7" ALIGN="RIGHT"><TABLE WIDTH="375">)"));
            page.Add(summaryRow + QStringLiteral(R"(<TD ALIGN="RIGHT"></TD>)"));
            page.Add(tahoma(QStringLiteral("Hours")));
            page.Add(tahoma(QStringLiteral("Rate")));
            page.Add(tahoma(QStringLiteral("Gross Pay")));
            page.Add(summaryRow +
                     QStringLiteral(R"(<TD ALIGN="RIGHT" COLSPAN="4"><HR WIDTH="100%" COLOR="#000000"></TD></TR>)"));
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
            page.Add(QStringLiteral(R"(<TR HEIGHT="25" BGCOLOR="#FFFFFF" VALIGN="BOTTOM">)") +
                     tahoma(QStringLiteral("<B>Total:</B>")));
            page.Add(tahoma({}));
            page.Add(tahoma({}));
            page.Add(tahoma(QStringLiteral("<b>") + esc(s.pay->total) + QStringLiteral("</b>")) +
                     QStringLiteral("</TR>"));
            page.Add(QStringLiteral("</TABLE>"));
        } else {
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
            page.Add(tahoma(bold(esc(s.Total)), R"(<TD ALIGN="RIGHT" COLSPAN="2">)") + QStringLiteral("</TR>"));
        }
        page.Add(gap);
        page.Add(rule);
    }

    void End(const QString& companyTotal, bool overtimeNote) override { EndPayrollPage(companyTotal, overtimeNote); }

private:
    // An in row (no hours) or an out row.
    void punchRow(const PunchRow& punch, const QString& action, const std::optional<QString>& hours,
                  const QString& colour)
    {
        ReportPage& page = run_.Page();
        page.Add(rowStart);
        page.Add(cell("LEFT", esc(punch.weekday), colour));
        page.Add(cell("CENTER", esc(punch.date), colour));
        page.Add(cell("CENTER", esc(punch.time), colour));
        page.Add(cell("CENTER", action, colour));
        page.Add(hours ? cell("CENTER", {}, colour, "TIMES NEW ROMAN") : cell("CENTER", {}, colour));
        page.Add(cell("CENTER", {}, colour));
        page.Add(cell("RIGHT", hours ? esc(*hours) : QString(), colour));
        page.Add(QStringLiteral("</TR>"));
    }
};

class DetailedTable : public PayrollWriter {
public:
    using PayrollWriter::PayrollWriter;

    void Open() override { run_.OpenTable(QStringLiteral("reportData.DB"), QStringLiteral("Payroll Report"), true); }

    void EmployeeHead(const QString& listName, const QString& ssn) override
    {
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
        blank();
        blank();
    }
    void End(const QString& companyTotal, bool) override
    {
        run_.Rows().Append({{}, {}, {}, {}, {}, QStringLiteral("Total Company"), companyTotal});
    }

private:
    void blank() { run_.Rows().AppendFirst(QStringLiteral(" ")); }
};

class SummaryPage : public PayrollWriter {
public:
    using PayrollWriter::PayrollWriter;

    void Open() override
    {
        OpenPayrollPage(QStringLiteral("Summary Payroll Report"));
        ReportPage& page = run_.Page();
        page.Add(QStringLiteral("<CENTER>"));
        page.Add(employeeTable);
        page.Add(gap);
        addColumnHeads(page, {{"LEFT", "150", "Name"},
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
        line(esc(listName), run_.ShowsSsn(ssn) ? esc(ssn) : QString(), s.VacSick, s.Overtime, s.Regular, s.Total);
        if (s.pay)
            line({}, {}, s.pay->vacSick, s.pay->overtime, s.pay->regular, s.pay->total);
        run_.Page().Add(spacer);
    }

    void End(const QString& companyTotal, bool overtimeNote) override { EndPayrollPage(companyTotal, overtimeNote); }

private:
    void line(const QString& name, const QString& ssn, const QString& vacSick, const QString& overtime,
              const QString& regular, const QString& total)
    {
        ReportPage& page = run_.Page();
        page.Add(rowStart);
        page.Add(cell("LEFT", name));
        page.Add(cell("CENTER", ssn));
        page.Add(cell("CENTER", esc(vacSick)));
        page.Add(cell("CENTER", esc(overtime)));
        page.Add(cell("CENTER", esc(regular)));
        page.Add(cell("CENTER", {}));
        page.Add(cell("RIGHT", bold(esc(total))));
        page.Add(QStringLiteral("</TR>"));
    }
};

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

bool runPayroll(ReportRun& run, PayrollVariant variant, PayrollWriter& writer, const QString& pageFileName)
{
    const ReportRequest& request = run.Request();
    ReportContext& context = run.Context();
    PayrollOptions options;
    options.variant = variant;
    options.range = request.range;
    options.settings = context.settings;
    options.overtimeBasis = context.overtimeBasis;
    options.breakOn = request.breakOn;
    options.breakText = request.breakText.isEmpty() ? QStringLiteral("0") : request.breakText;
    options.grossPay = request.grossPay;
    PayrollWalk walk(options);

    writer.Open();
    int company = 0;
    for (int i = 0; i < request.entries.size(); ++i) {
        const ReportEntry& entry = request.entries[i];
        if (!run.LookUp(entry))
            return false;
        const PayrollEmployee employee{entry.listName, run.Field(QStringLiteral("Data")),
                                       run.Field(QStringLiteral("VacSic")), run.Field(QStringLiteral("Wage")),
                                       run.Field(QStringLiteral("OWage"))};
        const QString ssn = run.Field(QStringLiteral("SSN"));
        writer.EmployeeHead(entry.listName, ssn);
        const PayrollWalk::Result result = walk.Run(employee, writer);
        if (result.stop != PayrollWalk::Stop::None)
            return run.Stop(result.message);
        writer.EmployeeSummary(entry.listName, ssn, result.summary, employee.wage, employee.overtimeWage);
        company += result.summary.total;
        run.EmployeeDone(i + 1);
    }
    writer.End(context.settings.FormatMinutes(company), !options.OvertimeShown());
    run.HandOver(pageFileName);
    return true;
}

} // namespace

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
